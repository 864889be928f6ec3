// The base form of the payroll library's forms: the same start-up for every
// form (translation, menu hotkeys, toolbar tidying, the grid colour style), the
// same behaviour on activation (the Dutch number format, the "Ins" shortcut
// that belongs to the active form only), hooks for descendants, sub-forms
// built by class name inside panels and tab pages, and the detail
// synchronisation of embedded forms.
//
// Creation order (make forms with CreateForm<T>): the constructor builds the
// widgets; then FormCreate (a descendant's own start-up, after the base's),
// the session, the lists and the grid style; then TidyToolbars and
// AfterConstructionHook. Destroying a form with DestroyForm runs FormDestroy
// (BeforeFormDestroy first) before the widgets go.
#pragma once

#include "KvMessages.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QTabWidget;
class QToolBar;
class QMenuBar;
class IkelTranslator;
class TKVSession;
class TwobDBGrid;

namespace db {
class TDataSet;
class TDataSource;
}  // namespace db
namespace rtl {
class TComponent;
}


// ---------------------------------------------------------------- toolbar tidying

// The separator looks of a toolbar: a line, or blank room.
enum TSeparatorStyle { ssOffice2003, ssBlank };

// One child of a toolbar as TidyToolbarSeparators sees it.
struct TToolbarItem {
    int Left = 0;
    bool Visible = true;
    bool Separator = false;
    TSeparatorStyle Style = ssOffice2003;
};

// The items' visibility after tidying (in the items' own order): items are
// taken in order of Left; a separator before the first or after the last
// visible control is hidden; of two adjacent visible separators one goes (the
// second when it is blank, else the first); between two visible controls with
// no visible separator between them a hidden separator is shown again (the
// first line separator, else the last separator found).
std::vector<bool> TidyToolbarSeparators(const std::vector<TToolbarItem>& Items);

// The name of the dynamic property that gives a toolbar separator action its
// style (a TSeparatorStyle value; a line when absent).
constexpr const char* SeparatorStyleProperty = "separatorStyle";
// The name of the dynamic property that binds a toolbar to a menu bar (a
// QObject*): SyncToolbarMenus rebuilds the toolbar's menu buttons from it.
constexpr const char* ToolbarMenuProperty = "menu";
// The name of the dynamic property that turns a menu bar's hotkey rethinking
// off (RethinkMenuHotkeys reassigns the hotkeys of the menu bars without it).
constexpr const char* AutoHotkeysProperty = "autoHotkeys";

// Gives every item of one menu level a hotkey ("&" before a letter) that no
// other item of the level has: a hotkey that is unique stays, the others move
// to the first letter of their text not yet taken. Texts without a free letter
// lose their hotkey.
std::vector<std::string> RethinkHotkeys(const std::vector<std::string>& Captions);

// ---------------------------------------------------------------- the base form

class TFrmKorVane;
using TActiveControlChangeEvent = std::function<void(QObject* Sender, QWidget* ActiveControl)>;
// Makes a form of a registered class with Owner as its owner (Qt parent).
using TFormFactory = std::function<TFrmKorVane*(QWidget* Owner)>;

class TFrmKorVane : public QDialog {
    Q_OBJECT
public:
    explicit TFrmKorVane(QWidget* Owner = nullptr);
    ~TFrmKorVane() override;

    // Runs the start-up steps after the constructor (CreateForm calls it).
    void Construct();

    // ---- hooks and virtual operations
    virtual void FormShow() {}
    virtual void SetIntegerValue(int32_t Value) { FIntegerValue = Value; }
    int32_t IntegerValue() const { return FIntegerValue; }
    virtual int32_t GetPeriodFrom() { return FPeriodFrom; }
    virtual int32_t GetPeriodUntil() { return FPeriodUntil; }
    virtual void SetPeriodFrom(int32_t Value) { FPeriodFrom = Value; }
    virtual void SetPeriodUntil(int32_t Value) { FPeriodUntil = Value; }
    // Stores the name and applies it to the form's grids.
    virtual void SetGridStyle(const std::string& StyleName);
    // The default translator; nil when none is set.
    virtual IkelTranslator* GetTranslator();
    // The process-wide thousand separator "." and decimal separator ",".
    virtual void SetNumberFormat();
    virtual void BeforeFormDestroy() {}
    virtual void AfterConstructionHook() {}
    // Rebuilds the buttons of every toolbar bound to a menu bar.
    virtual void SyncToolbarMenus();
    // Reassigns the hotkeys of every menu bar that asks for it.
    virtual void RethinkMenuHotkeys();
    virtual void TidyToolbarSeparators(QToolBar* ToolBar);
    // Tidies every toolbar; a toolbar without a visible child is hidden.
    virtual void TidyToolbars();
    virtual void OutputReport(bool /*Print*/) {}
    virtual void Insertrecord() {}
    virtual void Deleterecord() {}
    virtual void Saverecord() {}
    virtual void Editrecord() {}
    // Lets the user pick a style; OK stores it. The grids are styled again either way.
    virtual void ChooseGridStyle();
    virtual void CloseForm() { close(); }
    virtual void ApplyGridStyles();
    // The style the user picks; on Cancel the current one. Nothing is stored.
    virtual void PickGridStyle(std::string& StyleName);
    // Grid options of a selection grid (multi-select, inverted, auto-search, no
    // editing) and of an editing grid (the reverse).
    virtual void SetGridMultiSelect(TwobDBGrid* Grid);
    virtual void SetGridEditing(TwobDBGrid* Grid);
    // A selection filter of this form asks to open (Close false) or close the
    // selection panel of the filter named FilterCaption; nothing in the base.
    virtual void SelectionPanelRequest(bool /*Close*/, const std::string& /*FilterCaption*/) {}

    // ---- form events
    virtual void FormCreate();
    virtual void FormActivate();
    virtual void FormDeactivate();
    virtual void FormDestroy();

    // ---- views built by class name
    // The form of the registered class ClassName, owned by this form, re-bound to
    // DataModule's data sources, embedded without border filling this form, the
    // panel or a new tab page ("tbs" + FormName, captioned by the translated
    // FormCaption, or FormName when that is empty). Nil for a class that is not
    // registered and when building fails (the half-built form is freed).
    TFrmKorVane* CreateView(const std::string& ClassName, const std::string& FormCaption, rtl::TComponent* DataModule);
    TFrmKorVane* CreateViewinPanel(const std::string& ClassName, QWidget* Panel, const std::string& FormCaption,
                                   rtl::TComponent* DataModule);
    TFrmKorVane* CreateViewinTabsheet(const std::string& ClassName, QTabWidget* PageControl,
                                      const std::string& FormName, rtl::TComponent* DataModule,
                                      const std::string& FormCaption = "");

    // Runs the actions named after EventKind ("actBeforeScroll", ...) of every
    // embedded base form, enabled ones only, with Sender as SyncSender().
    void SyncDetail(db::TDataSet* Sender, TKvEventKind EventKind);
    // The dataset of the SyncDetail call that runs; nil otherwise.
    db::TDataSet* SyncSender() const { return FSyncSender; }
    // There is no script language: every stored script for the edit options is
    // reported as a failure and none runs.
    void LoadSubForms();

    // ---- state
    const std::string& GridStyleName() const { return FGridStyleName; }
    const std::string& FormClassName() const { return FFormClassName; }
    // The session current when the form was made; nil when none was or it is gone.
    TKVSession* Session() const;
    // Class names of open forms (sorted, without duplicates); the main form's list is the one used.
    std::vector<std::string>& OpenForms() { return FOpenForms; }
    std::vector<QPointer<QObject>>* DetailList() const { return FDetailList.get(); }
    const QList<QPointer<QAction>>& DisabledInsActions() const { return FDisabledInsActions; }
    TActiveControlChangeEvent OnActiveControlChange;

    // Shows the form modally through the modal runner; answers QDialog's result.
    int ShowModal();
    // Asked before the form closes with a result (OK, Cancel, the window's
    // close button): false keeps the form open. An exception it raises is
    // shown through the message seam and keeps the form open too.
    std::function<bool(int Result)> OnCloseQuery;
    void done(int Result) override;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    // Disables the enabled actions with the shortcut "Ins" (an embedded form's
    // lose the shortcut too) and keeps them for the next activation.
    void DisableInsActions();
    // Takes the form's class name off the open-form lists.
    void ForgetOpenForm();
    TFrmKorVane* BuildView(const std::string& ClassName, QWidget* Container, rtl::TComponent* DataModule);

    std::vector<std::string> FOpenForms;
    std::string FGridStyleName;
    int32_t FIntegerValue = 0;
    // Holds the session by a free notification.
    class TSessionWatch* FSessionWatch = nullptr;
    std::unique_ptr<std::vector<QPointer<QObject>>> FDetailList;
    int32_t FPeriodFrom = 0;
    int32_t FPeriodUntil = 0;
    QList<QPointer<QAction>> FDisabledInsActions;
    std::string FFormClassName;
    db::TDataSet* FSyncSender = nullptr;
    bool FDestroyed = false;
    bool FPlaced = false;
};

// Makes a form: the constructor, then the start-up steps.
template <class T, class... Args>
T* CreateForm(Args&&... args)
{
    T* form = new T(std::forward<Args>(args)...);
    try {
        form->Construct();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// Runs FormDestroy and frees Form (nil is ignored).
void DestroyForm(TFrmKorVane* Form);

// Runs a form modally; tests replace it so that no test blocks. The default
// runs QDialog::exec. Setting nil restores the default.
using TModalRunner = std::function<int(TFrmKorVane* Form)>;
void SetModalRunner(TModalRunner Runner);

// The registry of form classes creatable by name (case-insensitive).
void RegisterFormClass(const std::string& ClassName, TFormFactory Factory);
void UnregisterFormClass(const std::string& ClassName);
const TFormFactory* FindFormClass(const std::string& ClassName);

// The application's main form (the one whose OpenForms list is kept); nil when none.
TFrmKorVane* MainForm();
void SetMainForm(TFrmKorVane* Form);
// Class names that a closing base form removes its own from.
std::vector<std::string>& OpenFormNames();

// For every object of Form (depth first) with a data source: a data source that
// is set is replaced by DataModule's component of the same name (nil when
// DataModule has none). Failures on single objects are skipped.
void RebindDataSources(QWidget* Form, rtl::TComponent* DataModule);

// Installs the hook that tells a base form when the focus moves to one of its
// controls (its OnActiveControlChange, the nearest form along the parents that
// has one). Idempotent; needs the QApplication.
void InstallActiveControlHook();
