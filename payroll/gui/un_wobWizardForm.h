// The page of a wizard step: a widget that shows one TwobWizardItem, loads its
// information when it is shown by the wizard's window and saves it when the
// user moves on. Showing the page tells the step's OnShow, hiding it OnHide;
// a closed page is deleted.
//
// The page knows its step by address: steps belong to the wizard, whose
// window (and with it every page) is closed before the steps go.
#pragma once

#include <QWidget>

#include <functional>

class TwobWizardItem;
class TfrmWizardForm;

using TwobWizardDetermineResultIndexEvent = std::function<void(TfrmWizardForm* Form, int& Index)>;
using TwobWizardInformationEvent = std::function<void(TfrmWizardForm* Form)>;
using TwobWizardCheckEvent = std::function<void(TfrmWizardForm* Form, bool& Allow)>;

class TfrmWizardForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWizardForm(QWidget* Parent = nullptr);
    ~TfrmWizardForm() override;

    int ResultIndex = 0;
    TwobWizardDetermineResultIndexEvent OnDetermineResultIndex;
    TwobWizardInformationEvent OnLoadInformation;
    TwobWizardInformationEvent AfterLoadInformation;
    TwobWizardInformationEvent OnSaveInformation;
    TwobWizardCheckEvent OnCheckBack;
    TwobWizardCheckEvent OnCheckNext;
    std::function<void(TfrmWizardForm* Form)> OnSetFocus;

    // The step the page shows.
    virtual void SetWizardItem(TwobWizardItem* Item);
    TwobWizardItem* WizardItem() const { return FItem; }

    // What the wizard's window calls: load (OnLoadInformation, then
    // AfterLoadInformation), save, ask whether Back or Next may go, and which
    // step follows (ResultIndex, as OnDetermineResultIndex decides).
    void LoadInformation();
    void SaveInformation();
    bool CheckBack();
    bool CheckNext();
    int DetermineResultIndex();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    TwobWizardItem* FItem = nullptr;
};

// The page classes by name (the step's Form): a page unit registers its class.
using TfrmWizardFormFactory = std::function<TfrmWizardForm*(QWidget* Parent)>;
void RegisterWizardForm(const std::string& ClassName, TfrmWizardFormFactory Factory);
void UnregisterWizardForm(const std::string& ClassName);
// A new page of that class; nil for a name that is not registered.
TfrmWizardForm* CreateWizardForm(const std::string& ClassName, QWidget* Parent = nullptr);
