/*
 * Implements illness cases. A case owns an ordered set of course items and a reduction. Its start,
 * end, percentage and recovery state are all read off the first or last course item, and Includes
 * builds a period from start to end. Cases order by employee, then by stretch through
 * CompareIllnessStretches, then by ID, and the relational methods store the published properties
 * plus the course and reduced-day sets as one-to-many relations.
 */
#include "un_Illness.h"

#include "ClassBuilder.h"
#include "kelDateSupport.h"
#include "kelDateTime.h"
#include "kelIterator.h"
#include "kelSets.h"
#include "un_IllnessCourse.h"
#include "un_IllnessReduction.h"
#include "un_Person.h"
#include "un_PersonProfession.h"
#include "un_PersonnelRelations.h"

const rtl::EnumInfo& rtl::EnumTraits<TIllnessType>::Info()
{
    // The names follow the enum values 0, 1 and 2, so a name's position is its value.
    static const rtl::EnumInfo info{"TIllnessType", {"itNormal", "itPregnant", "itCompanyAccident"}};
    return info;
}

RTL_IMPLEMENT_CLASS(TIllnessItem, TkelOrderedItem,
    .Property("ID", &TIllnessItem::GetID, &TIllnessItem::SetID)
    .Property("IllnessType", &TIllnessItem::GetIllnessType, &TIllnessItem::SetIllnessType)
    .Property("CaseNr", &TIllnessItem::GetCaseNr, &TIllnessItem::SetCaseNr)
    .Property("Percentage", &TIllnessItem::GetPercentage, nullptr))

namespace {

constexpr const char* CourseName = "Course";
constexpr const char* ReductedDaysName = "ReductedDays";

// Fetches element Index of the course as a course item; callers check first that the course is not
// empty.
TIllnessCourseItem* CourseElement(TkelOrderedSet* Course, int32_t Index)
{
    return rtl::As<TIllnessCourseItem>(Course->GetElement(Index));
}

}  // namespace

// Both the course and the reduction exist from construction on, so the getters below dereference
// them without a check.
TIllnessItem::TIllnessItem() : FCourse(new TkelOrderedSet()), FReduction(new TIllnessReduction()) {}
TIllnessItem::~TIllnessItem() = default;

TkelDateTime* TIllnessItem::GetStartDate() const
{
    return FCourse->IsEmpty() ? nullptr : CourseElement(FCourse.Get(), 0)->GetLowerBound();
}

TIllnessCourseItem* TIllnessItem::GetLastCourseItem() const
{
    // The last item sits at index size minus 1, for instance 2 in a three-item course; the empty
    // check keeps the index from becoming -1.
    return FCourse->IsEmpty() ? nullptr : CourseElement(FCourse.Get(), FCourse->GetSize() - 1);
}

TkelDateTime* TIllnessItem::GetEndDate() const
{
    TIllnessCourseItem* last = GetLastCourseItem();
    // For a recovery, the course item's end date is its lower bound.
    return last ? last->GetEndDate() : nullptr;
}

double TIllnessItem::GetPercentage() const
{
    TIllnessCourseItem* last = GetLastCourseItem();
    return last ? last->GetPercentage() : 0;
}

bool TIllnessItem::IsRecovered() const
{
    TIllnessCourseItem* last = GetLastCourseItem();
    return last && last->IsRecovery();
}

bool TIllnessItem::Includes(TkelDateTime* Moment) const
{
    if (!Moment || FCourse->IsEmpty())
        return false;
    // The end date is nil while the last course item is open, and CreatePeriod receives it as it
    // is; the period is owned here and freed on return.
    rtl::Owned<TkelDateTimePeriod> period(TkelDateTimeSupport::CreatePeriod(GetStartDate(), GetEndDate()));
    return period->Includes(Moment, true, true, false);
}

TkelCompare TIllnessItem::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TIllnessItem*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TIllnessItem expected.");
    // The employee is compared first, so in a set mixing employees each one's cases lie together.
    TkelCompare result = ComparePersons(FEmployee, other->FEmployee);
    if (result != cmpEqual)
        return result;
    // Stretches go in as (start, end, recovered). An open case whose start lies strictly inside a
    // closed one compares equal to it unless either is recovered, and then only the ID step below
    // tells the two apart.
    result = CompareIllnessStretches({GetStartDate(), GetEndDate(), IsRecovered()},
                                     {other->GetStartDate(), other->GetEndDate(), other->IsRecovered()});
    if (result != cmpEqual)
        return result;
    // Cases whose stretches overlap are still two cases: an employee's set
    // holds both, in the order of their ids.
    if (FID == other->FID)
        return cmpEqual;
    // For IDs 4 and 7, the case with 4 comes first; equal IDs make the cases equal, and a set
    // keeps only one.
    return FID < other->FID ? cmpSmaller : cmpGreater;
}

void TIllnessItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineOneToManyRelation(CourseName, &TIllnessCourseItem::StaticClass());
    Writer->DefineOneToManyRelation(ReductedDaysName, &TIllnessReductedDay::StaticClass());
}

void TIllnessItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // Course items are written from the course set and reduced days from the reduction, each under
    // its own relation name.
    PersonnelRelations::WriteMany<TIllnessCourseItem>(Writer, CourseName, FCourse.Get());
    PersonnelRelations::WriteMany<TIllnessReductedDay>(Writer, ReductedDaysName, FReduction->GetReductedDays());
}

void TIllnessItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    // The course is read into the existing reference through PersonnelRelations.
    PersonnelRelations::ReadMany<TIllnessCourseItem>(Reader, CourseName, FCourse);
    // A fresh reduction receives the days read and then replaces the old one, so no reduced days
    // from an earlier state remain; the read set itself is owned here and freed on return.
    rtl::Owned<TIllnessReduction> reduction(new TIllnessReduction());
    rtl::Owned<TkelOrderedSet> days(
        PersonnelRelations::ReadMany(Reader, ReductedDaysName, TIllnessReductedDay::StaticClass()));
    reduction->GetReductedDays()->Assign(days.Get());
    FReduction.Reset(reduction.Release());
}
