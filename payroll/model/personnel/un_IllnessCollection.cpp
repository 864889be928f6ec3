/*
 * Holds an employee's illness cases in an ordered set, ties each added case to the employee, and
 * unties those cases when the collection is destroyed.
 */
#include "un_IllnessCollection.h"

#include "ClassBuilder.h"
#include "kelIterator.h"
#include "un_Illness.h"

RTL_IMPLEMENT_CLASS(TIllnessCollection, rtl::TObject)

TIllnessCollection::TIllnessCollection(TPerson* Employee) : FEmployee(Employee), FItems(new TkelOrderedSet()) {}

TIllnessCollection::~TIllnessCollection()
{
    // A collection without an employee set no employee on its cases, so it has none to clear.
    if (!FEmployee)
        return;
    // Cases that live on elsewhere must not name an employee that is gone.
    rtl::Owned<TkelIterator> it(FItems->Iterator());
    while (it->HasNext())
        if (auto* item = dynamic_cast<TIllnessItem*>(it->Next()); item && item->GetEmployee() == FEmployee)
            item->SetEmployee(nullptr);
}

bool TIllnessCollection::Add(TIllnessItem* Item)
{
    // The employee is set before adding because the set orders cases by employee first; if the set
    // refuses the case, the former employee is restored.
    TPerson* former = Item->GetEmployee();
    Item->SetEmployee(FEmployee);
    if (FItems->Add(Item))
        return true;
    Item->SetEmployee(former);
    return false;
}

TkelIterator* TIllnessCollection::Iterator() const
{
    return FItems->Iterator();
}
