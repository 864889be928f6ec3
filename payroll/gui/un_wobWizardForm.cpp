/*
 * Runs the wizard page widget that the wizard's window drives through LoadInformation,
 * SaveInformation, CheckBack, CheckNext and DetermineResultIndex, each of which passes the call to
 * the optional handler fields and falls back to a default when none is set. Show and hide events
 * report to the step given by SetWizardItem, and focus reports to OnSetFocus. A registry of
 * factories, keyed by upper-cased class name, creates pages by the class name a step carries.
 */
#include "un_wobWizardForm.h"

#include "SlotGuard.h"
#include "SysUtils.h"
#include "un_wobWizard.h"

#include <map>
#include <string>

namespace {

// Case-insensitive, as class names are.
std::map<std::string, TfrmWizardFormFactory>& WizardForms()
{
    // A function-local static is built on its first call, so registrations made while other units
    // initialize find the map ready.
    static std::map<std::string, TfrmWizardFormFactory> forms;
    return forms;
}

}  // namespace

TfrmWizardForm::TfrmWizardForm(QWidget* Parent) : QWidget(Parent)
{
    // Closing a page deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
}

TfrmWizardForm::~TfrmWizardForm() = default;

void TfrmWizardForm::SetWizardItem(TwobWizardItem* Item)
{
    FItem = Item;
}

void TfrmWizardForm::LoadInformation()
{
    if (OnLoadInformation)
        OnLoadInformation(this);
    if (AfterLoadInformation)
        AfterLoadInformation(this);
}

void TfrmWizardForm::SaveInformation()
{
    if (OnSaveInformation)
        OnSaveInformation(this);
}

bool TfrmWizardForm::CheckBack()
{
    // The move is allowed unless the handler clears the flag; with no handler it is always
    // allowed.
    bool allow = true;
    if (OnCheckBack)
        OnCheckBack(this, allow);
    return allow;
}

bool TfrmWizardForm::CheckNext()
{
    bool allow = true;
    if (OnCheckNext)
        OnCheckNext(this, allow);
    return allow;
}

int TfrmWizardForm::DetermineResultIndex()
{
    // The handler starts from the stored index and may change it, and the result is kept. With no
    // handler, the last value (0 at first) is returned.
    int index = ResultIndex;
    if (OnDetermineResultIndex)
        OnDetermineResultIndex(this, index);
    ResultIndex = index;
    return index;
}

void TfrmWizardForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // FItem is null until SetWizardItem is called. The step's handler receives the owning wizard
    // and the step.
    if (FItem && FItem->OnShow)
        gui::Guarded([this] { FItem->OnShow(FItem->OwningWizard(), FItem); })();
}

void TfrmWizardForm::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    if (FItem && FItem->OnHide)
        gui::Guarded([this] { FItem->OnHide(FItem->OwningWizard(), FItem); })();
}

void TfrmWizardForm::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    if (OnSetFocus)
        gui::Guarded([this] { OnSetFocus(this); })();
}

void RegisterWizardForm(const std::string& ClassName, TfrmWizardFormFactory Factory)
{
    // Upper-casing the name gives the case-insensitive lookup. Registering a name twice replaces
    // the first factory.
    WizardForms()[rtl::UpperCase(ClassName)] = std::move(Factory);
}

void UnregisterWizardForm(const std::string& ClassName)
{
    WizardForms().erase(rtl::UpperCase(ClassName));
}

TfrmWizardForm* CreateWizardForm(const std::string& ClassName, QWidget* Parent)
{
    auto it = WizardForms().find(rtl::UpperCase(ClassName));
    return it == WizardForms().end() ? nullptr : it->second(Parent);
}
