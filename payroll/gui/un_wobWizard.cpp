/*
 * Keeps a wizard's tree of steps and the state of a run. Each step owns its Children collection
 * and three HTML texts, and each collection knows either its wizard (the top level) or its parent
 * step, so OwningWizard walks upwards to find the wizard. Setters of a step report through Changed
 * to the wizard's OnItemChanged. The wizard owns the running window and points at the current step
 * and the preferences. Notification clears the preferences and every step's nested-wizard pointer
 * when that component is freed.
 */
#include "un_wobWizard.h"

#include "ClassBuilder.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "un_kelPreferences.h"
#include "un_wobHtml.h"

#include <algorithm>

// Registers ten properties by name, each read and written through the same member.
RTL_IMPLEMENT_CLASS(TwobWizard, rtl::TComponent,
    .Property("Title", &TwobWizard::Title, &TwobWizard::Title)
    .Property("NextCaption", &TwobWizard::NextCaption, &TwobWizard::NextCaption)
    .Property("BackCaption", &TwobWizard::BackCaption, &TwobWizard::BackCaption)
    .Property("CancelCaption", &TwobWizard::CancelCaption, &TwobWizard::CancelCaption)
    .Property("FinishCaption", &TwobWizard::FinishCaption, &TwobWizard::FinishCaption)
    .Property("RestartCaption", &TwobWizard::RestartCaption, &TwobWizard::RestartCaption)
    .Property("HelpHint", &TwobWizard::HelpHint, &TwobWizard::HelpHint)
    .Property("ConfirmCancelText", &TwobWizard::ConfirmCancelText, &TwobWizard::ConfirmCancelText)
    .Property("Height", &TwobWizard::Height, &TwobWizard::Height)
    .Property("Width", &TwobWizard::Width, &TwobWizard::Width))

namespace {

// clBtnFace, the system colour of button faces.
constexpr int32_t ClBtnFace = static_cast<int32_t>(0x8000000F);

// A non-numeric ID counts as 0, so it never raises the highest ID.
int32_t IdValue(const std::string& Id)
{
    int32_t value = 0;
    return rtl::TryStrToInt(Id, value) ? value : 0;
}

// Depth first over the whole subtree: IDs "3", "x" and a child "7" give 7, and NextItemId then
// answers 8.
int32_t HighestId(const TwobWizardItems* Items)
{
    int32_t highest = 0;
    for (int32_t i = 0; i < Items->Count(); ++i) {
        const TwobWizardItem* item = Items->Items(i);
        highest = std::max({highest, IdValue(item->ID()), HighestId(item->Children())});
    }
    return highest;
}

void ClearWizardReferences(TwobWizardItems* Items, const rtl::TComponent* Wizard)
{
    for (int32_t i = 0; i < Items->Count(); ++i) {
        TwobWizardItem* item = Items->Items(i);
        // Cleared through SetWizard, so each cleared step also goes through Changed.
        if (item->Wizard() == Wizard)
            item->SetWizard(nullptr);
        ClearWizardReferences(item->Children(), Wizard);
    }
}

}  // namespace

// ---------------------------------------------------------------- steps

TwobWizardItem::TwobWizardItem(TwobWizardItems* Collection)
    : FCollection(Collection),
      FChildren(std::make_unique<TwobWizardItems>(nullptr, this)),
      FHelpDescription(std::make_unique<TwobHtml>()),
      FWizardRunText(std::make_unique<TwobHtml>()),
      FHtmlDescription(std::make_unique<TwobHtml>())
{
}

TwobWizardItem::~TwobWizardItem() = default;

TwobWizardItem* TwobWizardItem::ParentItem() const
{
    // A step made with no collection (as Assign's temporary copies) has no parent.
    return FCollection ? FCollection->ParentItem() : nullptr;
}

TwobWizard* TwobWizardItem::OwningWizard() const
{
    // At each level the collection's wizard wins over the one Assign recorded; a step without
    // either defers to its parent.
    for (const TwobWizardItem* item = this; item; item = item->ParentItem()) {
        if (item->FCollection && item->FCollection->Wizard())
            return item->FCollection->Wizard();
        if (item->FAssignedWizard)
            return item->FAssignedWizard;
    }
    return nullptr;
}

void TwobWizardItem::Changed()
{
    TwobWizard* wizard = OwningWizard();
    if (wizard && wizard->OnItemChanged)
        wizard->OnItemChanged(this);
}

void TwobWizardItem::SetName(const std::string& Value)
{
    FName = Value;
    Changed();
}

void TwobWizardItem::SetForm(const std::string& Value)
{
    // An empty value is always accepted, so Form can be cleared while Wizard is set; a refusal
    // skips Changed.
    if (!Value.empty() && FWizard) {
        rtl::ShowInformation(
            "The Form property can not be set when the Wizard property is set.\r\n\r\n"
            "The Form property will be unchanged.");
        return;
    }
    FForm = Value;
    Changed();
}

void TwobWizardItem::SetWizard(TwobWizard* Value)
{
    // Nil is always accepted, so the nested wizard can be cleared while Form is set.
    if (Value && !FForm.empty()) {
        rtl::ShowInformation(
            "The Wizard property can not be set when the Form property is set.\r\n\r\n"
            "The Wizard property will be unchanged.");
        return;
    }
    FWizard = Value;
    // The tree's wizard forgets the reference when the nested wizard goes.
    if (TwobWizard* owner = OwningWizard(); owner && Value && Value != owner)
        Value->FreeNotification(owner);
    Changed();
}

void TwobWizardItem::SetChildren(const TwobWizardItems* Value)
{
    // Assigning the own collection would clear the source before copying it, so it is a no-op.
    if (Value == FChildren.get())
        return;
    FChildren->Clear();
    // Nil just leaves the children empty.
    if (Value)
        for (int32_t i = 0; i < Value->Count(); ++i)
            FChildren->Add()->Assign(*Value->Items(i));
    Changed();
}

void TwobWizardItem::SetHelpDescription(const TwobHtml& Value)
{
    FHelpDescription->Assign(Value);
    Changed();
}

void TwobWizardItem::SetWizardRunText(const TwobHtml& Value)
{
    FWizardRunText->Assign(Value);
    Changed();
}

void TwobWizardItem::SetHtmlDescription(const TwobHtml& Value)
{
    // Copies Value without going through Changed.
    FHtmlDescription->Assign(Value);
}

void TwobWizardItem::Assign(const TwobWizardItem& Source)
{
    // Guards self-assignment. ID and WizardRunText are not touched.
    if (&Source == this)
        return;
    // Copies of the source's children first, as the tree is now: the source may
    // be an ancestor of this step, which changes while it is copied.
    std::vector<std::unique_ptr<TwobWizardItem>> copies;
    for (int32_t i = 0; i < Source.FChildren->Count(); ++i) {
        auto copy = std::make_unique<TwobWizardItem>(nullptr);
        copy->Assign(*Source.FChildren->Items(i));
        copies.push_back(std::move(copy));
    }
    FName = Source.FName;
    FForm = Source.FForm;
    // Written directly, so SetWizard's refusal and message do not apply and no free notification
    // is registered.
    FWizard = Source.FWizard;
    // Lets a step with no collection, such as a temporary copy, still find the source's wizard
    // through OwningWizard.
    FAssignedWizard = Source.OwningWizard();
    DefaultAllowNext = Source.DefaultAllowNext;
    OnBack = Source.OnBack;
    OnNext = Source.OnNext;
    OnShow = Source.OnShow;
    OnHide = Source.OnHide;
    FHelpDescription->Assign(*Source.FHelpDescription);
    FHtmlDescription->Assign(*Source.FHtmlDescription);
    // Appended after any children this step already has.
    for (const auto& copy : copies)
        FChildren->Add()->Assign(*copy);
    Changed();
}

// ---------------------------------------------------------------- step collections

TwobWizardItems::TwobWizardItems(TwobWizard* Wizard, TwobWizardItem* ParentItem)
    : FWizard(Wizard), FParentItem(ParentItem)
{
}

TwobWizardItems::~TwobWizardItems() = default;

TwobWizardItem* TwobWizardItems::Add()
{
    // The step is made with this collection before OwningWizard is asked, so the walk can reach
    // the wizard; outside design mode the ID stays unset.
    FItems.push_back(std::make_unique<TwobWizardItem>(this));
    TwobWizardItem* item = FItems.back().get();
    TwobWizard* wizard = item->OwningWizard();
    if (wizard && wizard->Designing())
        item->SetID(rtl::IntToStr(wizard->NextItemId()));
    return item;
}

void TwobWizardItems::Delete(int32_t Index)
{
    // at throws for an index out of range before anything changes.
    TwobWizard* wizard = FItems.at(static_cast<size_t>(Index))->OwningWizard();
    // The wizard forgets the step before it is freed, so CurrentItem never points at a deleted
    // step.
    if (wizard && wizard->CurrentItem() == FItems[static_cast<size_t>(Index)].get())
        wizard->SetCurrentItem(nullptr);
    FItems.erase(FItems.begin() + Index);
}

// ---------------------------------------------------------------- the wizard

TwobWizard::TwobWizard(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      Color(ClBtnFace),
      ButtonHoverColor(ClBtnFace),
      LeftPanelColor(ClBtnFace),
      TopPanelColor(ClBtnFace),
      FItems(std::make_unique<TwobWizardItems>(this))
{
}

TwobWizard::~TwobWizard() = default;

void TwobWizard::BeforeDestruction()
{
    // The window is closed and freed first, then the current step is dropped before the steps it
    // points into are freed.
    if (FMainWindow) {
        FMainWindow->CloseWindow();
        FMainWindow.reset();
    }
    FCurrentItem = nullptr;
    FItems->Clear();
    rtl::TComponent::BeforeDestruction();
}

void TwobWizard::SetName(const std::string& NewName)
{
    rtl::TComponent::SetName(NewName);
    // Only while Title is still empty, so later renames leave the title alone.
    if (Title.empty())
        Title = NewName;
}

int32_t TwobWizard::NextItemId() const
{
    return HighestId(FItems.get()) + 1;
}

void TwobWizard::SetMainWindow(std::unique_ptr<TwobWizardMainWindow> Window)
{
    FMainWindow = std::move(Window);
}

void TwobWizard::SetAllowNext(bool Value)
{
    // Without a window or a current step nothing is enabled.
    if (!FMainWindow || !FCurrentItem)
        return;
    if (FCurrentItem->Children()->Count() > 0)
        FMainWindow->SetNextEnabled(Value);
    else
        FMainWindow->SetFinishEnabled(Value);
}

void TwobWizard::SetLeftPictureResourceString(const std::string& Value)
{
    FLeftPictureResourceString = Value;
    // A non-empty resource string turns the flag on; any other value turns it off.
    FLeftPictureUseResource = !Value.empty();
}

void TwobWizard::SetTopPictureResourceString(const std::string& Value)
{
    FTopPictureResourceString = Value;
    FTopPictureUseResource = !Value.empty();
}

void TwobWizard::SetPreferences(TkelPreferences* Value)
{
    // The same value returns early, so the free notification is not registered twice.
    if (Value == FPreferences)
        return;
    // The old component is unregistered so its freeing no longer reaches this wizard.
    if (FPreferences)
        FPreferences->RemoveFreeNotification(this);
    FPreferences = Value;
    if (FPreferences)
        FPreferences->FreeNotification(this);
}

void TwobWizard::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    // Only removals of other components matter here.
    if (Operation != rtl::opRemove || AComponent == this)
        return;
    if (AComponent == FPreferences)
        FPreferences = nullptr;
    // Every step in the tree whose nested wizard is the freed component loses it.
    ClearWizardReferences(FItems.get(), AComponent);
}
