/*
 * The base dialog for payroll forms, plus the process-wide helpers it relies on. Toolbar separator
 * tidying and menu hotkey reassignment are pure functions over plain values, which the form
 * applies to its QActions. Function-local statics hold a case-insensitive map of form factories,
 * the main form, the sorted open-form names and an optional modal runner. Construct must run after
 * creation: it translates the form, reassigns hotkeys, mirrors menus onto toolbars, applies the
 * grid style and tidies the toolbars. Activation and destruction keep shortcuts, number format and
 * open-form lists in step, while BuildView embeds registered forms and SyncDetail forwards data
 * set events to them through named actions.
 */
#include "Frm_KorVane.h"

#include "Frm_Styl.h"
#include "GuiText.h"
#include "un_dxdbgridstyle.h"
#include "un_wobDBGrid.h"
#include "wobcxControls.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Handles.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "SlotGuard.h"
#include "StringList.h"
#include "SysUtils.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScreen>
#include <QShowEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <map>

// ---------------------------------------------------------------- toolbar tidying

std::vector<bool> TidyToolbarSeparators(const std::vector<TToolbarItem>& Items)
{
    // Order of Left, the original order among equals.
    std::vector<size_t> order(Items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return Items[a].Left < Items[b].Left; });
    // Visibility is kept by original index, while the walk below uses positions in Left order
    // through item, shown and setShown.
    std::vector<bool> visible(Items.size());
    for (size_t i = 0; i < Items.size(); ++i)
        visible[i] = Items[i].Visible;
    const auto item = [&](int i) -> const TToolbarItem& { return Items[order[static_cast<size_t>(i)]]; };
    const auto shown = [&](int i) { return static_cast<bool>(visible[order[static_cast<size_t>(i)]]); };
    const auto setShown = [&](int i, bool Value) { visible[order[static_cast<size_t>(i)]] = Value; };
    const int count = static_cast<int>(Items.size());
    int first = 0;
    while (first < count && !shown(first))
        ++first;
    // When nothing is visible, the flags are returned unchanged.
    if (first == count)
        return visible;
    int i = first;
    // Walks the visible items from left to right; for each one, next is the next visible position,
    // or -1 at the end.
    while (i < count) {
        if (!shown(i)) {
            ++i;
            continue;
        }
        int next = i + 1;
        while (next < count && !shown(next))
            ++next;
        if (next == count)
            next = -1;
        // A visible separator is hidden when it is the first visible item, the last, or directly
        // followed by another visible separator; of such a pair the second goes if it is ssBlank,
        // otherwise the first. Example: Button, Separator, blank Separator, Button, all visible,
        // ends with only the blank one hidden.
        if (item(i).Separator) {
            int hide = -1;
            if (i == first || next == -1)
                hide = i;
            else if (item(next).Separator)
                hide = item(next).Style == ssBlank ? next : i;
            if (hide >= 0) {
                setShown(hide, false);
                // Scanning resumes after the hidden item, so when the second separator went, the
                // first is not looked at again.
                i = hide + 1;
            } else {
                ++i;
            }
            continue;
        }
        // When two visible non-separators are neighbours, a hidden separator between them is shown
        // again: the first one with the member overload's fallback style, else the last separator
        // found. Hidden Button, Separator, Button becomes all visible.
        if (next != -1 && !item(next).Separator) {
            int found = -1;
            for (int k = i + 1; k < next; ++k) {
                if (!item(k).Separator)
                    continue;
                if (item(k).Style == ssOffice2003) {
                    found = k;
                    break;
                }
                found = k;
            }
            if (found >= 0)
                setShown(found, true);
        }
        // Jumps to the next visible item; every position in between is hidden.
        i = next == -1 ? count : next;
    }
    return visible;
}

namespace {

// Hotkey letters are the bytes std::isalnum accepts.
bool IsHotkeyLetter(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) != 0;
}

// The place of the hotkey marker in Caption ("&" not doubled); npos when none.
size_t HotkeyPlace(const std::string& Caption)
{
    // The loop stops one short of the end, so a trailing "&" has no letter and counts as no
    // marker; "&&" is skipped as a literal ampersand.
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&')
            continue;
        if (Caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return i;
    }
    return std::string::npos;
}

}  // namespace

// Gives each caption a hotkey that no other caption uses, comparing letters without case. In the
// first pass, a caption whose marker precedes a letter or digit keeps it unless an earlier caption
// claimed that key. In the second pass, every other non-empty caption loses its marker and gets
// one before its first letter whose key is free; if none is free, it ends with no marker. Example:
// "&File", "&Fix" gives "&File", "F&ix".
std::vector<std::string> RethinkHotkeys(const std::vector<std::string>& Captions)
{
    std::vector<std::string> result = Captions;
    std::vector<bool> keep(Captions.size(), false);
    // One flag per byte value, indexed by the lower-cased character.
    bool taken[256] = {};
    for (size_t i = 0; i < result.size(); ++i) {
        const size_t place = HotkeyPlace(result[i]);
        if (place == std::string::npos || !IsHotkeyLetter(result[i][place + 1]))
            continue;
        const auto key = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(result[i][place + 1])));
        if (!taken[key]) {
            taken[key] = true;
            keep[i] = true;
        }
    }
    for (size_t i = 0; i < result.size(); ++i) {
        if (keep[i] || result[i].empty())
            continue;
        std::string& caption = result[i];
        const size_t place = HotkeyPlace(caption);
        if (place != std::string::npos)
            caption.erase(place, 1);
        for (size_t k = 0; k < caption.size(); ++k) {
            // A "&&" pair is a literal ampersand and is skipped whole.
            if (caption[k] == '&' && k + 1 < caption.size() && caption[k + 1] == '&') {
                ++k;
                continue;
            }
            const auto key = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(caption[k])));
            if (IsHotkeyLetter(caption[k]) && !taken[key]) {
                taken[key] = true;
                caption.insert(k, 1, '&');
                break;
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------- registries

namespace {

// Orders names with rtl::CompareText, so the registry and RemoveSorted treat names that differ
// only in case as equal.
struct TNoCase {
    bool operator()(const std::string& A, const std::string& B) const { return rtl::CompareText(A, B) < 0; }
};

// Function-local statics are built on first use, so registering from another file's static
// initialiser does not depend on initialisation order.
std::map<std::string, TFormFactory, TNoCase>& FormClasses()
{
    static std::map<std::string, TFormFactory, TNoCase> classes;
    return classes;
}

// A QPointer, so MainForm() turns null once the main form object is destroyed.
QPointer<TFrmKorVane>& MainFormSlot()
{
    static QPointer<TFrmKorVane> form;
    return form;
}

TModalRunner& ModalRunner()
{
    static TModalRunner runner;
    return runner;
}

// The binary search needs List sorted in TNoCase order; only one entry that matches without case
// is removed.
void RemoveSorted(std::vector<std::string>& List, const std::string& Name)
{
    auto place = std::lower_bound(List.begin(), List.end(), Name, TNoCase());
    if (place != List.end() && rtl::SameText(*place, Name))
        List.erase(place);
}

// Calls Visit for every object of Form's own, depth first: an embedded base form
// is visited but not entered (its objects are its own).
template <class Visit>
void ForEachOwned(QObject* Form, Visit visit)
{
    // Children are visited in their Qt order; an embedded form is passed to visit, but its own
    // children are not.
    for (QObject* child : Form->children()) {
        visit(child);
        if (!qobject_cast<TFrmKorVane*>(child))
            ForEachOwned(child, visit);
    }
}

// The form Object belongs to: its nearest base-form ancestor.
TFrmKorVane* OwnerForm(QObject* Object)
{
    // The search starts from the parent, so a form asked about itself gives the form it is
    // embedded in, or null for a top-level form.
    for (QObject* p = Object ? Object->parent() : nullptr; p; p = p->parent())
        if (auto* form = qobject_cast<TFrmKorVane*>(p))
            return form;
    return nullptr;
}

TwobDBGrid* GridOf(QWidget* Widget)
{
    // The search starts at Widget itself, so the grid and any widget inside it map to the grid.
    for (QWidget* w = Widget; w; w = w->parentWidget())
        if (auto* grid = qobject_cast<TwobDBGrid*>(w))
            return grid;
    return nullptr;
}

}  // namespace

void RegisterFormClass(const std::string& ClassName, TFormFactory Factory)
{
    // Registering a name again, in any letter case, replaces the earlier factory.
    FormClasses()[ClassName] = std::move(Factory);
}

void UnregisterFormClass(const std::string& ClassName)
{
    FormClasses().erase(ClassName);
}

const TFormFactory* FindFormClass(const std::string& ClassName)
{
    auto found = FormClasses().find(ClassName);
    // Returns a pointer into the map, which stays valid until that name is unregistered.
    return found == FormClasses().end() ? nullptr : &found->second;
}

TFrmKorVane* MainForm()
{
    return MainFormSlot().data();
}

void SetMainForm(TFrmKorVane* Form)
{
    MainFormSlot() = Form;
}

std::vector<std::string>& OpenFormNames()
{
    // RemoveSorted searches this list by binary search, so entries must be kept in TNoCase order.
    static std::vector<std::string> names;
    return names;
}

void SetModalRunner(TModalRunner Runner)
{
    // An empty runner makes ShowModal fall back to exec.
    ModalRunner() = std::move(Runner);
}

void DestroyForm(TFrmKorVane* Form)
{
    if (!Form)
        return;
    // FormDestroy runs before delete, so a descendant's BeforeFormDestroy still runs on the whole
    // object; the destructor then skips the base steps already done.
    Form->FormDestroy();
    delete Form;
}

void RebindDataSources(QWidget* Form, rtl::TComponent* DataModule)
{
    if (!Form)
        return;
    // findChildren is recursive, so controls inside embedded forms are rebound too.
    for (QObject* object : Form->findChildren<QObject*>()) {
        try {
            auto* control = qobject_cast<IDataSourceControl*>(object);
            if (!control || !control->DataSource())
                continue;
            // The control's current data source name is looked up in DataModule. A null module, or
            // a component of another class, leaves the control with no data source.
            rtl::TComponent* found = DataModule ? DataModule->FindComponent(control->DataSource()->Name()) : nullptr;
            control->SetDataSource(rtl::Is<db::TDataSource>(found) ? rtl::As<db::TDataSource>(found) : nullptr);
        } catch (const std::exception&) {
            // A control that cannot take the data source keeps its own.
        }
    }
}

void InstallActiveControlHook()
{
    static bool installed = false;
    // Installed once per process, and only once a QApplication exists; every form constructor
    // calls this.
    if (installed || !qApp)
        return;
    installed = true;
    gui::GuardedConnect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* Now) {
        if (!Now)
            return;
        // Starts from the newly focused widget's parent and stops at the first ancestor form with
        // a handler set, passing over forms without one.
        for (QObject* p = Now->parent(); p; p = p->parent()) {
            auto* form = qobject_cast<TFrmKorVane*>(p);
            if (form && form->OnActiveControlChange) {
                form->OnActiveControlChange(qApp, Now);
                return;
            }
        }
    });
}

// ---------------------------------------------------------------- TFrmKorVane

// The form's hold on its session: a freed session leaves it.
class TSessionWatch : public rtl::TComponent {
    RTL_DECLARE_CLASS(TSessionWatch)
public:
    TSessionWatch() = default;
    TKVSession* Session() const { return FSession; }
    // Moves the free notification from the old session to the new one, so only the current session
    // can clear FSession.
    void SetSession(TKVSession* Value)
    {
        if (FSession)
            RemoveFreeNotification(FSession);
        FSession = Value;
        if (FSession)
            FreeNotification(FSession);
    }
    // Drops the notification before the component is torn down.
    void BeforeDestruction() override
    {
        SetSession(nullptr);
        rtl::TComponent::BeforeDestruction();
    }
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override
    {
        // When the watched session is freed, FSession is cleared, so Session() returns null.
        if (Operation == rtl::opRemove && AComponent == FSession)
            FSession = nullptr;
        rtl::TComponent::Notification(AComponent, Operation);
    }

private:
    TKVSession* FSession = nullptr;
};

RTL_IMPLEMENT_CLASS(TSessionWatch, rtl::TComponent)

TKVSession* TFrmKorVane::Session() const
{
    // Null until Construct has run, because the watch is only made there.
    return FSessionWatch ? FSessionWatch->Session() : nullptr;
}

TFrmKorVane::TFrmKorVane(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FrmKorVane"));
    InstallActiveControlHook();
}

TFrmKorVane::~TFrmKorVane()
{
    // A form freed by its Qt parent: the base steps of FormDestroy (a
    // descendant's BeforeFormDestroy is gone by now; DestroyForm reaches it).
    if (!FDestroyed)
        ForgetOpenForm();
    rtl::Free(FSessionWatch);
}

void TFrmKorVane::ForgetOpenForm()
{
    // Set first, so FormDestroy and the destructor run these steps only once.
    FDestroyed = true;
    // The main form's own list is updated only when this is another form; the global list always
    // is.
    if (MainForm() && MainForm() != this)
        RemoveSorted(MainForm()->OpenForms(), FFormClassName);
    RemoveSorted(OpenFormNames(), FFormClassName);
}

void TFrmKorVane::Construct()
{
    // Translation and the menu work run before grid styling and toolbar tidying, so TidyToolbars
    // sees the menu actions SyncToolbarMenus added.
    FormCreate();
    // A second Construct reuses the watch and points it at the current session.
    if (!FSessionWatch)
        FSessionWatch = rtl::New<TSessionWatch>();
    FSessionWatch->SetSession(CurrentSession());
    // This Qt class name is the name ForgetOpenForm later removes from the open-form lists.
    FFormClassName = metaObject()->className();
    FOpenForms.clear();
    // SyncDetail runs only once this list exists, so events that arrive before Construct are
    // ignored.
    FDetailList = std::make_unique<std::vector<QPointer<QObject>>>();
    FGridStyleName = DefaultGridStyleName();
    ApplyGridStyles();
    // After construction.
    TidyToolbars();
    AfterConstructionHook();
}

void TFrmKorVane::FormCreate()
{
    // Without a translator nothing here runs, including hotkeys and toolbar menus.
    if (IkelTranslator* translator = GetTranslator()) {
        translator->Translate(QtComponent(this));
        TranslateCaptionedControls(this, translator);
        RethinkMenuHotkeys();
        SyncToolbarMenus();
    }
}

void TFrmKorVane::SetGridStyle(const std::string& StyleName)
{
    FGridStyleName = StyleName;
    ApplyGridStyles();
}

IkelTranslator* TFrmKorVane::GetTranslator()
{
    return DefaultTranslator();
}

void TFrmKorVane::SetNumberFormat()
{
    // Changes the process-wide rtl::FormatSettings, so all formatting uses 1.234,5 from the first
    // activation of any such form.
    rtl::FormatSettings.ThousandSeparator = '.';
    rtl::FormatSettings.DecimalSeparator = ',';
}

void TFrmKorVane::SyncToolbarMenus()
{
    for (QToolBar* toolBar : findChildren<QToolBar*>()) {
        // A toolbar takes part only when a property holds its menu bar; other toolbars are left
        // alone.
        auto* menuBar = qobject_cast<QMenuBar*>(toolBar->property(ToolbarMenuProperty).value<QObject*>());
        if (!menuBar)
            continue;
        // Menu actions added by an earlier run are removed first, so running this again adds no
        // duplicates.
        for (QAction* action : toolBar->actions())
            if (action->menu())
                toolBar->removeAction(action);
        for (QAction* action : menuBar->actions()) {
            if (!action->menu())
                continue;
            toolBar->addAction(action);
            // With InstantPopup, a plain click on the button opens the menu.
            if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
                button->setPopupMode(QToolButton::InstantPopup);
        }
    }
}

namespace {

void RethinkLevel(const QList<QAction*>& Actions)
{
    // Separators are left out so that rethought lines up with items index for index.
    std::vector<QAction*> items;
    std::vector<std::string> captions;
    for (QAction* action : Actions) {
        if (action->isSeparator())
            continue;
        items.push_back(action);
        captions.push_back(StdStr(action->text()));
    }
    const std::vector<std::string> rethought = RethinkHotkeys(captions);
    for (size_t i = 0; i < items.size(); ++i) {
        if (rethought[i] != captions[i])
            items[i]->setText(QtStr(rethought[i]));
        // Each submenu is handled separately, so its items may reuse keys taken at this level.
        if (QMenu* menu = items[i]->menu())
            RethinkLevel(menu->actions());
    }
}

}  // namespace

void TFrmKorVane::RethinkMenuHotkeys()
{
    for (QMenuBar* menuBar : findChildren<QMenuBar*>()) {
        const QVariant automatic = menuBar->property(AutoHotkeysProperty);
        // Only menu bars whose auto-hotkey property is missing or false get their captions
        // reassigned.
        if (!automatic.isValid() || !automatic.toBool())
            RethinkLevel(menuBar->actions());
    }
}

void TFrmKorVane::TidyToolbarSeparators(QToolBar* ToolBar)
{
    const QList<QAction*> actions = ToolBar->actions();
    std::vector<TToolbarItem> items;
    for (int i = 0; i < actions.size(); ++i) {
        const QVariant style = actions[i]->property(SeparatorStyleProperty);
        // Left is the action's index, so the sort keeps the toolbar's order; an action with no
        // style property gets a fixed fallback style.
        items.push_back({i, actions[i]->isVisible(), actions[i]->isSeparator(),
                         style.isValid() ? static_cast<TSeparatorStyle>(style.toInt()) : ssOffice2003});
    }
    const std::vector<bool> visible = ::TidyToolbarSeparators(items);
    for (int i = 0; i < actions.size(); ++i)
        actions[i]->setVisible(visible[static_cast<size_t>(i)]);
    ToolBar->adjustSize();
}

void TFrmKorVane::TidyToolbars()
{
    for (QToolBar* toolBar : findChildren<QToolBar*>()) {
        const QList<QAction*> actions = toolBar->actions();
        // A toolbar with no visible action is hidden instead of tidied.
        const bool any = std::any_of(actions.begin(), actions.end(), [](QAction* a) { return a->isVisible(); });
        if (any)
            TidyToolbarSeparators(toolBar);
        else
            toolBar->hide();
    }
}

void TFrmKorVane::ChooseGridStyle()
{
    // The picker is freed by DestroyForm on both the normal path and the exception path.
    TFrmStyl* picker = CreateForm<TFrmStyl>();
    try {
        picker->SelectStyle(FGridStyleName);
        // The style changes only when the picker is accepted with a non-empty choice; a cancel
        // keeps the current style.
        if (picker->ShowModal() == QDialog::Accepted && !picker->SelectedStyle().empty())
            FGridStyleName = picker->SelectedStyle();
    } catch (...) {
        DestroyForm(picker);
        throw;
    }
    DestroyForm(picker);
    // Runs even when the style was kept, so the current style is applied again.
    ApplyGridStyles();
}

void TFrmKorVane::PickGridStyle(std::string& StyleName)
{
    TFrmStyl* picker = CreateForm<TFrmStyl>();
    try {
        picker->SelectStyle(FGridStyleName);
        // Hands back the choice without storing or applying it; on a cancel or an empty choice,
        // StyleName gets the current style.
        StyleName = picker->ShowModal() == QDialog::Accepted && !picker->SelectedStyle().empty()
                        ? picker->SelectedStyle()
                        : FGridStyleName;
    } catch (...) {
        DestroyForm(picker);
        throw;
    }
    DestroyForm(picker);
}

void TFrmKorVane::ApplyGridStyles()
{
    // Only grids this form owns directly are styled here; each embedded form gets SetGridStyle,
    // which stores the name and styles its own grids the same way.
    ForEachOwned(this, [this](QObject* Object) {
        if (auto* grid = qobject_cast<TwobDBGrid*>(Object)) {
            ApplyGridStyle(grid, FGridStyleName);
            // A grid with focus, on itself or on its view, gets the focused header colour again
            // after restyling.
            if (grid->hasFocus() || grid->View()->hasFocus())
                grid->SetHeaderColor(FocusedHeaderColor);
        } else if (auto* form = qobject_cast<TFrmKorVane*>(Object)) {
            form->SetGridStyle(FGridStyleName);
        }
    });
}

void TFrmKorVane::SetGridMultiSelect(TwobDBGrid* Grid)
{
    Grid->SetInvertSelect(true);
    Grid->SetMultiSelect(true);
    Grid->SetAutoSearch(true);
    Grid->SetEditing(false);
}

void TFrmKorVane::SetGridEditing(TwobDBGrid* Grid)
{
    Grid->SetInvertSelect(false);
    Grid->SetMultiSelect(false);
    Grid->SetAutoSearch(false);
    Grid->SetEditing(true);
}

void TFrmKorVane::FormActivate()
{
    // The QPointer check skips actions deleted while the form was inactive.
    for (const QPointer<QAction>& action : FDisabledInsActions)
        if (action)
            action->setEnabled(true);
    FDisabledInsActions.clear();
    SetNumberFormat();
    // Gives the focused header colour to the grid that contains the focused widget.
    if (TwobDBGrid* grid = GridOf(focusWidget()))
        grid->SetHeaderColor(FocusedHeaderColor);
}

void TFrmKorVane::FormDeactivate()
{
    DisableInsActions();
}

void TFrmKorVane::DisableInsActions()
{
    // The form's own actions keep their shortcut; those of embedded forms and
    // frames (nested) lose it for good.
    for (QAction* action : findChildren<QAction*>()) {
        // Only enabled actions whose shortcut reads "Ins" are touched; they are recorded so
        // FormActivate can enable them again.
        if (!action->isEnabled() || action->shortcut().toString(QKeySequence::PortableText) != QLatin1String("Ins"))
            continue;
        if (OwnerForm(action) != this)
            action->setShortcut(QKeySequence());
        action->setEnabled(false);
        FDisabledInsActions.append(action);
    }
}

void TFrmKorVane::FormDestroy()
{
    // A second call, or the destructor after this one, skips these steps.
    if (FDestroyed)
        return;
    // The descendant hook runs while the form is still listed as open.
    BeforeFormDestroy();
    ForgetOpenForm();
}

int TFrmKorVane::ShowModal()
{
    if (ModalRunner())
        return ModalRunner()(this);
    return exec();
}

bool TFrmKorVane::event(QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::WindowActivate:
        // Activation and deactivation run through gui::Guarded before the base handler, which
        // always gets the event.
        gui::Guarded([this] { FormActivate(); })();
        break;
    case QEvent::WindowDeactivate:
        gui::Guarded([this] { FormDeactivate(); })();
        break;
    default:
        break;
    }
    return QDialog::event(Event);
}

void TFrmKorVane::showEvent(QShowEvent* Event)
{
    // A window opens centred on the main form (else on its owner's window,
    // else on the screen) the first time, kept on the screen.
    if (isWindow() && !FPlaced && !Event->spontaneous()) {
        FPlaced = true;
        const QScreen* screen = this->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The anchor is the visible main form, unless that is this form; otherwise it is the
        // owner's window, or the screen when neither applies.
        QWidget* over = MainForm() && MainForm() != this && MainForm()->isVisible() ? MainForm()
                        : parentWidget() ? parentWidget()->window()
                                         : nullptr;
        // The window is shrunk to fit the available area, then centred, then clamped. Example: in
        // an area 1920 wide starting at 0, an 800-wide window centred on x 1800 would start at
        // 1400, and clamping moves it to 1919 - 800 = 1119.
        QRect frame(QPoint(0, 0), size().boundedTo(available.size()));
        frame.moveCenter(over ? over->frameGeometry().center() : available.center());
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() - frame.height())));
        move(frame.topLeft());
    }
    QDialog::showEvent(Event);
    gui::Guarded([this] { FormShow(); })();
}

void TFrmKorVane::done(int Result)
{
    if (OnCloseQuery) {
        // An OnCloseQuery that throws is reported and counts as a refusal, so the dialog stays
        // open.
        bool canClose = false;
        try {
            canClose = OnCloseQuery(Result);
        } catch (const std::exception& E) {
            gui::HandleSlotException(E);
        } catch (...) {
            gui::HandleUnknownSlotException();
        }
        if (!canClose)
            return;
    }
    QDialog::done(Result);
}

void TFrmKorVane::closeEvent(QCloseEvent* Event)
{
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->setAttribute(Qt::WA_DeleteOnClose);
    QDialog::closeEvent(Event);
}

// ---------------------------------------------------------------- views

TFrmKorVane* TFrmKorVane::BuildView(const std::string& ClassName, QWidget* Container, rtl::TComponent* DataModule)
{
    const TFormFactory* factory = FindFormClass(ClassName);
    if (!factory)
        return nullptr;
    TFrmKorVane* form = nullptr;
    try {
        // The factory gets this form as owner. An exception before show deletes the form and
        // returns null instead of propagating.
        form = (*factory)(this);
        if (!form)
            return nullptr;
        // Data sources are rebound before the form is placed.
        if (DataModule)
            RebindDataSources(form, DataModule);
        QWidget* parent = Container ? Container : this;
        // Qt::Widget makes the form a child widget of the container instead of its own window.
        form->setParent(parent, Qt::Widget);
        QPalette palette = form->palette();
        // Copies the host form's window colour, so the embedded form's background matches it.
        palette.setColor(QPalette::Window, this->palette().color(QPalette::Window));
        form->setPalette(palette);
        // A container without a layout gets a margin-free vertical one; an existing layout of
        // another kind is used through QLayout::addWidget.
        auto* layout = qobject_cast<QVBoxLayout*>(parent->layout());
        if (!parent->layout()) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        if (layout)
            layout->addWidget(form);
        else
            parent->layout()->addWidget(form);
        form->show();
        return form;
    } catch (...) {
        delete form;
        return nullptr;
    }
}

TFrmKorVane* TFrmKorVane::CreateView(const std::string& ClassName, const std::string& /*FormCaption*/,
                                     rtl::TComponent* DataModule)
{
    // The caption is unused; with no container, the view goes into this form itself.
    return BuildView(ClassName, nullptr, DataModule);
}

TFrmKorVane* TFrmKorVane::CreateViewinPanel(const std::string& ClassName, QWidget* Panel,
                                            const std::string& /*FormCaption*/, rtl::TComponent* DataModule)
{
    return BuildView(ClassName, Panel, DataModule);
}

TFrmKorVane* TFrmKorVane::CreateViewinTabsheet(const std::string& ClassName, QTabWidget* PageControl,
                                               const std::string& FormName, rtl::TComponent* DataModule,
                                               const std::string& FormCaption)
{
    // Checked first, so no tab is added for an unknown class.
    if (!FindFormClass(ClassName))
        return nullptr;
    const std::string caption = FormCaption.empty() ? FormName : FormCaption;
    QWidget* sheet = nullptr;
    // Without a page control, sheet stays null and the view goes into this form.
    if (PageControl) {
        sheet = new QWidget(PageControl);
        sheet->setObjectName(QtStr("tbs" + FormName));
        PageControl->addTab(sheet, QtStr(TranslateText(caption)));
    }
    return BuildView(ClassName, sheet, DataModule);
}

void TFrmKorVane::SyncDetail(db::TDataSet* Sender, TKvEventKind EventKind)
{
    static const char* const names[] = {"actBeforeScroll", "actAfterScroll", "actBeforeOpen",
                                        "actAfterOpen",    "actBeforeClose", "actAfterClose"};
    // Ignored before Construct, or for any kind past evkAfterClose; otherwise the kind indexes the
    // table of action names.
    if (!FDetailList || static_cast<unsigned>(EventKind) > evkAfterClose)
        return;
    const QString name = QString::fromLatin1(names[EventKind]);
    // Embedded forms are collected as QPointers first, because a triggered action may delete a
    // form. Only forms embedded directly here are reached, not the forms inside them.
    std::vector<QPointer<TFrmKorVane>> forms;
    ForEachOwned(this, [&](QObject* Object) {
        if (auto* form = qobject_cast<TFrmKorVane*>(Object))
            forms.push_back(form);
    });
    for (const QPointer<TFrmKorVane>& form : forms) {
        if (!form)
            continue;
        QAction* action = nullptr;
        // The action used is the first owned object with this name that is a QAction.
        ForEachOwned(form.data(), [&](QObject* Object) {
            if (!action && Object->objectName() == name)
                action = qobject_cast<QAction*>(Object);
        });
        if (!action || !action->isEnabled())
            continue;
        // FSyncSender names the data set only while the action runs; it is cleared afterwards,
        // even when the action throws, if the form still exists.
        form->FSyncSender = Sender;
        try {
            action->trigger();
        } catch (...) {
            if (form)
                form->FSyncSender = nullptr;
            throw;
        }
        if (form)
            form->FSyncSender = nullptr;
    }
}

void TFrmKorVane::LoadSubForms()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    // Reads the function names listed for the translated key in tbl_scripting.
    query->SQL()->SetText("select * from tbl_scripting where scc_name = :scc_name");
    query->ParamByName("scc_name")->SetAsString(TranslateText("SalarisEditOpties"));
    query->Open();
    std::vector<std::string> functions;
    for (; !query->Eof(); query->Next())
        functions.push_back(query->FieldByName("scc_functionname")->AsString());
    // The query is closed before any message is shown.
    query->Close();
    // Each listed function only gets a warning that scripts are not supported; nothing is run.
    for (const std::string& function : functions)
        ShowUserMessage(UserMessaging(), TranslateText("Scripting"),
                        TranslateText("Fout bij runnen script ") + TranslateText("SalarisEditOpties") + "." +
                            function + " " + "scripts are not supported",
                        rtl::TMsgDlgType::mtWarning, TkelButtons{mbtnOK}, mbtnOK, 0, "TFrmKorVane.LoadSubForms");
}
