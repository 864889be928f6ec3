/*
 * Builds the editor's main window from tables: actions from MainActions, then the menu bar, three
 * toolbars, the frames' popup menus and a two-panel status bar. Each action's trigger runs
 * Execute, which calls a handler bound by action name; most handlers forward the name to the
 * active MDI document through Route. FController holds the documents' shared state, the recent
 * files and the enabled state. UpdateActions re-enables every action from that state when a
 * sub-window is activated, after each command and every 250 ms. StartUp must run once after
 * construction to apply the settings and translations, open the command-line files and show the
 * window.
 */
#include "MainForm.h"

#include "AboutForm.h"
#include "DXCompTransDB.h"
#include "DXResTransDB.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdPlacement.h"
#include "EdQt.h"
#include "EdSettings.h"
#include "GlobalsForm.h"
#include "Handles.h"
#include "MDIChildForm.h"
#include "PreferencesForm.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "TDBDialogs.h"
#include "Widgets.h"
#include "kelCompTransDB.h"
#include "kelQtComponent.h"
#include "kelTranslate.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <cmath>

namespace {

// The titles of the bar manager's bars; Bar() finds a toolbar by comparing its window title with
// one of these.
const char* const kMainMenu = "Main Menu";
const char* const kMainToolbar = "Main Toolbar";
const char* const kAlfabetToolbar = "Alfabet Toolbar";
const char* const kTDBToolbar = "TDB Toolbar";

// Menus of the menu bar: object name, caption, commands ("-" a separator,
// "menu:<name>" a submenu).
struct MenuSpec {
    // The object name, also the key under which the menu is stored in FMenus and found by Menu().
    const char* Name;
    const char* Caption;
    // Action names, "-" for a separator, or "menu:" followed by the FMenus key of a submenu that
    // must already exist when the spec is walked.
    std::vector<const char*> Items;
};

// Built once, on the first call, as a function-local static; the order of the entries is the order
// of the menus on the bar.
const std::vector<MenuSpec>& MenuSpecs()
{
    static const std::vector<MenuSpec> specs = {
        {"bsFile",
         "&File",
         {"menu:bsFileNew", "actFileOpen", "menu:bbFileRecentFiles", "-", "actFileSave", "actFileSaveAs",
          "actFileSaveAll", "-", "actFileClose", "actFileCloseAll", "-", "actFileExit"}},
        {"bsEdit",
         "&Edit",
         {"actEditCut", "actEditCopy", "actEditPaste", "-", "actEditFind", "actEditReplace", "actEditSearchAgain", "-",
          "actEditPreferences"}},
        {"bsTools", "&Tools", {"actToolsTranslateDB", "actToolsCharacterMap"}},
        {"bsTranslation",
         "&Translation",
         {"actTranslationInsert", "actTranslationRemove", "-", "actTranslationImport", "actTranslationAddLanguage",
          "actTranslationRemoveLanguage", "-", "actTranslationSimilar", "actTranslationSelectAll",
          "actTranslationSelectNone", "actTranslationNextUntranslated", "-", "actTranslationSelectFont"}},
        {"bsRegion", "&Region", {"actRegionImport", "actRegionAdd", "actRegionRemove"}},
        {"bsView", "&View", {"actViewStatusColumns", "actViewImmediateEditor"}},
        {"bsWindow",
         "&Window",
         {"actWindowCascade", "actWindowTileHorizontal", "actWindowTileVertical", "actWindowMinimizeAll",
          "actWindowArrange"}},
        {"bsHelp", "&Help", {"actHelpAbout"}},
    };
    return specs;
}

// The popup menus that the document frames show.
const std::vector<MenuSpec>& PopupSpecs()
{
    // The "menu:bsTDBStatus" entry reuses the status submenu made in CreateMenus, so the popups
    // can only be built after the menus.
    static const std::vector<MenuSpec> specs = {
        {"dxBarPopupTDBGrid",
         "",
         {"actTranslationInsert", "actTranslationRemove", "actTranslationSelectFont", "menu:bsTDBStatus"}},
        {"dxBarPopupTDBBand",
         "",
         {"actTDBPopupSetAsBaseRegion", "actTDBPopupRegionRemove", "actTDBPopupRegionHide",
          "actTDBPopupRegionReadOnly", "actTDBPopupFieldChooser"}},
        {"dxBarPopupRDBTimeZones", "", {"actRDBRegionPopupRemoveSelectedTimeZone"}},
        {"dxBarPopupRDBDST", "", {"actRDBTimeZonePopupAddDSTChange", "actRDBTimeZonePopupRemoveDSTChange"}},
        {"dxBarPopupImportTDBGrid",
         "",
         {"actImportTranslationsPopupSentencesRemoveSentences",
          "actImportTranslationsPopupSentencesShowStatusColumns"}},
    };
    return specs;
}

// Starts at Object's parent, so an object is not its own descendant, and a null Object gives
// false.
bool IsDescendant(const QObject* Object, const QObject* Ancestor)
{
    for (const QObject* parent = Object ? Object->parent() : nullptr; parent; parent = parent->parent())
        if (parent == Ancestor)
            return true;
    return false;
}

bool StartsWith(const std::string& Text, const char* Prefix)
{
    // rfind starting at 0 can only match at position 0: "menu:bsFileNew" gives 0 and true, while
    // "x-menu:" gives npos and false.
    return Text.rfind(Prefix, 0) == 0;
}

// A file name as a menu caption: "&" shown as itself.
QString MenuCaption(const std::string& FileName)
{
    // Qt reads a single "&" as a mnemonic marker, so "A&B.tdb" becomes "A&&B.tdb", which is shown
    // as "A&B.tdb".
    return Q(FileName).replace("&", "&&");
}

}  // namespace

TMainForm::TMainForm(IEditorDialogs& Dialogs, TDocumentKinds Kinds, QWidget* Parent)
    : QMainWindow(Parent),
      FDialogs(Dialogs),
      FController(*this, std::move(Kinds)),
      mdiArea(new QMdiArea(this)),
      aclMain(new QActionGroup(this)),
      dxBarManager(new gui::TBarManager(this))
{
    setObjectName("MainForm");
    setWindowTitle("Verbatix");
    mdiArea->setObjectName("mdiArea");
    // Scroll bars let a document window be larger than the area: without
    // them the area, and so the main window, grows to the document's size.
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    aclMain->setObjectName("aclMain");
    // A QActionGroup is exclusive by default, which would uncheck one checkable View command
    // whenever the other is checked; with no exclusion each one toggles on its own.
    aclMain->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    dxBarManager->setObjectName("dxBarManager");
    dxBarManager->SetCategories({"File", "Edit", "Tools", "View", "Window", "Help", "Translation", "Region", "Alfabet",
                                 "TDB", "RDB", "ImportTranslationsPopupSentences"});
    // The controller's Save As dialog is shown through the editor's dialogs, with this window as
    // the parent.
    FController.SaveDialog = [this](IDocumentHost::TSaveDialog& Dialog) { return FDialogs.SaveFile(this, Dialog); };
    // The order matters: the menus, bars and popups fetch actions by name from FActions, the
    // popups reuse the status submenu made by CreateMenus, and BindHandlers fills in a handler for
    // every action that has none yet.
    CreateActions();
    CreateMenus();
    CreateBars();
    CreatePopups();
    CreateStatusBar();
    BindHandlers();
    gui::GuardedConnect(mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateMenus(); });
    // Document windows change their own state (modified, selection): the
    // update pass also runs when the program is idle for a moment.
    auto* idle = new QTimer(this);
    idle->setObjectName("tmrUpdate");
    // Besides this timer, the pass also runs after each command and on sub-window activation.
    idle->setInterval(250);
    gui::GuardedConnect(idle, &QTimer::timeout, this, [this] { UpdateActions(); });
    idle->start();
    // Only the first size; ApplyPlacement in StartUp replaces it with the stored place, where one
    // is stored.
    resize(900, 600);
}

// The MDI area and its windows go with the QMainWindow base, after this
// class is gone: they must not call back into it.
TMainForm::~TMainForm()
{
    // Without these disconnects, a destroyed signal or activation change emitted while the base
    // class tears the area down would run a lambda on the half-destroyed TMainForm.
    mdiArea->disconnect(this);
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        window->disconnect(this);
}

// ---------------------------------------------------------------- construction

void TMainForm::CreateActions()
{
    for (const TActionInfo& info : MainActions()) {
        auto* action = new QAction(info.Caption, aclMain);
        action->setObjectName(info.Name);
        // An empty shortcut string sets no key; PortableText parses the table's text, such as
        // "Ctrl+S", the same on every platform.
        if (*info.Shortcut)
            action->setShortcut(QKeySequence(info.Shortcut, QKeySequence::PortableText));
        // Visibility is fixed here once; the update pass changes only the enabled state.
        action->setVisible(ActionVisible(info.Name));
        FActions[info.Name] = action;
        // The name is copied into a std::string so the lambda owns its own copy of the key passed
        // to Execute.
        std::string name = info.Name;
        gui::GuardedConnect(action, &QAction::triggered, this, [this, name] { Execute(name); });
    }
    // Only these two commands hold a state; StartUp sets their check marks from the settings and
    // ToggleView reads them back.
    for (const char* name : {"actViewStatusColumns", "actViewImmediateEditor"})
        FActions[name]->setCheckable(true);
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"actFileNewTDB", QStyle::SP_FileIcon},         {"actFileNewRDB", QStyle::SP_FileDialogNewFolder},
        {"actFileOpen", QStyle::SP_DialogOpenButton},   {"actFileSave", QStyle::SP_DialogSaveButton},
        {"actFileClose", QStyle::SP_DialogCloseButton}, {"actHelpAbout", QStyle::SP_MessageBoxInformation}};
    for (const auto& [name, icon] : icons)
        FActions[name]->setIcon(style()->standardIcon(icon));
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("barMainMenu");
    bar->setWindowTitle(kMainMenu);
    // The menu bar is registered with the bar manager like the toolbars, under the kMainMenu
    // title.
    dxBarManager->AddBar(bar);
    // The three submenus are made before the menu specs are walked, because the "menu:" entries
    // look them up in FMenus.
    auto* fileNew = new QMenu("&New", this);
    fileNew->setObjectName("bsFileNew");
    fileNew->addAction(Action("actFileNewTDB"));
    fileNew->addAction(Action("actFileNewRDB"));
    fileNew->menuAction()->setObjectName("");
    FMenus["bsFileNew"] = fileNew;
    auto* recent = new QMenu("&Reopen", this);
    recent->setObjectName("bbFileRecentFiles");
    FMenus["bbFileRecentFiles"] = recent;
    auto* status = new QMenu("&Status", this);
    status->setObjectName("bsTDBStatus");
    status->menuAction()->setObjectName("");
    FMenus["bsTDBStatus"] = status;
    for (const MenuSpec& spec : MenuSpecs()) {
        auto* menu = bar->addMenu(spec.Caption);
        menu->setObjectName(spec.Name);
        FMenus[spec.Name] = menu;
        for (const char* item : spec.Items) {
            std::string entry = item;
            if (entry == "-")
                menu->addSeparator();
            else if (StartsWith(entry, "menu:"))
                menu->addMenu(FMenus[entry.substr(5)]);
            else
                menu->addAction(Action(entry));
        }
    }
    // The New command opens the submenu; its own handler does nothing.
    Action("actFileNew")->setMenu(fileNew);
    Action("actTDBPopupStatus")->setMenu(status);
    // The reopen list is checked again just before it opens, so it is up to date even between
    // update passes.
    gui::GuardedConnect(recent, &QMenu::aboutToShow, this, [this] { RefreshRecentFiles(); });
}

void TMainForm::CreateBars()
{
    // Each toolbar is registered with the bar manager and keeps its title, which Bar() and the
    // stored bar settings go by.
    auto makeBar = [this](const char* Name, const char* Title, std::vector<const char*> Items) {
        auto* bar = addToolBar(Title);
        bar->setObjectName(Name);
        dxBarManager->AddBar(bar);
        for (const char* item : Items)
            bar->addAction(Action(item));
        return bar;
    };
    FMainToolbar = makeBar("barMainToolbar", kMainToolbar,
                           {"actFileNewTDB", "actFileNewRDB", "actFileOpen", "actFileSave", "actFileSaveAll",
                            "actEditCut", "actEditCopy", "actEditPaste", "actEditFind", "actHelpAbout"});
    FTDBToolbar = makeBar("barTDBToolbar", kTDBToolbar,
                          {"actTranslationInsert", "actTranslationRemove", "actTranslationImport",
                           "actTranslationAddLanguage", "actTranslationRemoveLanguage",
                           "actTranslationNextUntranslated", "actTranslationSelectFont"});
    // The alphabet bar starts a new toolbar row below the main and translation bars.
    addToolBarBreak();
    std::vector<const char*> letters;
    // One button per action of the "Alfabet" category, in table order.
    for (const TActionInfo& info : MainActions())
        if (std::string(info.Category) == "Alfabet")
            letters.push_back(info.Name);
    FAlfabetToolbar = makeBar("barAlfabetToolbar", kAlfabetToolbar, letters);
    // Hiding or showing one of these bars runs UpdateMenus, so the actions are updated at once
    // rather than on the next timer tick.
    for (QToolBar* bar : {FAlfabetToolbar, FTDBToolbar})
        gui::GuardedConnect(bar, &QToolBar::visibilityChanged, this, [this] { UpdateMenus(); });
}

void TMainForm::CreatePopups()
{
    // Popups belong to the main window and are stored in FMenus, where the document frames fetch
    // them through Menu().
    for (const MenuSpec& spec : PopupSpecs()) {
        auto* popup = new QMenu(this);
        popup->setObjectName(spec.Name);
        FMenus[spec.Name] = popup;
        for (const char* item : spec.Items) {
            std::string entry = item;
            if (StartsWith(entry, "menu:"))
                popup->addMenu(FMenus[entry.substr(5)]);
            else
                popup->addAction(Action(entry));
        }
    }
}

// Panel 0 (the bar's message) shows hints and the busy text; panel 1 the
// insert state. Linux offers no portable way to read the Caps Lock and Num
// Lock states, so those two are not shown.
void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("dxStatusBar");
    // Panel 0 stretches over the free width of the bar; panel 1 is a permanent widget at the right
    // end.
    FStatusPanels[0] = new QLabel(bar);
    bar->addWidget(FStatusPanels[0], 1);
    FStatusPanels[1] = new QLabel("INS", bar);
    bar->addPermanentWidget(FStatusPanels[1]);
}

void TMainForm::BindHandlers()
{
    auto& h = FHandlers;
    // The New command only opens its submenu, so it needs no work of its own.
    h["actFileNew"] = [] {};
    h["actFileNewTDB"] = [this] { FController.NewTranslationDatabase(); };
    h["actFileNewRDB"] = [this] { FController.NewRegionDatabase(); };
    h["actFileOpen"] = [this] {
        // Names that come back empty are skipped; each of the others is opened by the controller.
        for (const std::string& name : FDialogs.OpenFiles(this, FOpenFilter, 1))
            if (!name.empty())
                FController.OpenFile(name);
    };
    h["actFileSave"] = [this] {
        if (TDocumentController* active = ActiveDocument())
            active->Save();
    };
    h["actFileSaveAs"] = [this] {
        TDocumentController* active = ActiveDocument();
        if (!active)
            return;
        // A translation database window is sent EndEdit before Save As, the same as before
        // Replace.
        if (active->Kind() == dkTranslationDatabase)
            active->ExecuteCommand("EndEdit");
        active->SaveAs();
    };
    h["actFileSaveAll"] = [this] { FController.SaveAll(); };
    h["actFileClose"] = [this] {
        if (TDocumentController* active = ActiveDocument())
            active->Close(true);
    };
    h["actFileCloseAll"] = [this] { FController.CloseAllDocuments(); };
    h["actFileExit"] = [this] { close(); };
    h["actEditCut"] = [this] { RouteEdit("actEditCut", "cut"); };
    h["actEditCopy"] = [this] { RouteEdit("actEditCopy", "copy"); };
    h["actEditPaste"] = [this] { RouteEdit("actEditPaste", "paste"); };
    h["actEditReplace"] = [this] {
        TDocumentController* active = ActiveDocument();
        if (!active || active->Kind() != dkTranslationDatabase)
            return;
        active->ExecuteCommand("EndEdit");
        // While the grid filter is active, no replace runs; the message with that id is shown
        // instead.
        if (active->CommandEnabled("GridFilterActive")) {
            GMessages->ShowMessage(100119, "TMainForm.actEditReplaceExecute");
            return;
        }
        active->ExecuteCommand("actEditReplace");
    };
    h["actEditPreferences"] = [this] { ShowPreferences(); };
    h["actToolsTranslateDB"] = [this] { FController.TranslateDatabase(); };
    h["actTranslationSimilar"] = [this] {
        // The document is marked modified only when the active window is a translation database
        // and reports that it ran the command.
        if (Route("actTranslationSimilar", dkTranslationDatabase))
            ActiveDocument()->Modified = true;
    };
    h["actTranslationSelectFont"] = [this] { SelectFont(); };
    // Both View toggles copy the check mark into their setting and pass the same command name to
    // every translation database window.
    h["actViewStatusColumns"] = [this] { ToggleView("actViewStatusColumns", GSettings->ShowStatusColumns); };
    h["actViewImmediateEditor"] = [this] { ToggleView("actViewImmediateEditor", GSettings->ImmediateEditor); };
    h["actWindowCascade"] = [this] { mdiArea->cascadeSubWindows(); };
    h["actWindowTileHorizontal"] = [this] { TileWindows(Qt::Horizontal); };
    h["actWindowTileVertical"] = [this] { TileWindows(Qt::Vertical); };
    h["actWindowMinimizeAll"] = [this] {
        for (QMdiSubWindow* window : mdiArea->subWindowList())
            window->showMinimized();
    };
    h["actWindowArrange"] = [this] { ArrangeIcons(); };
    h["actHelpAbout"] = [this] {
        if (FForms.About)
            FDialogs.ExecModal(*FForms.About);
    };
    // The commands of the document windows, by the kind they belong to.
    for (const TActionInfo& info : MainActions()) {
        std::string name = info.Name;
        // Handlers bound above win; only actions that have none get one from their category.
        if (FHandlers.count(name))
            continue;
        std::string category = info.Category;
        if (category == "Translation" || category == "TDB" || category == "Alfabet" || category == "Edit")
            h[name] = [this, name] { Route(name, dkTranslationDatabase); };
        else if (category == "Region" || category == "RDB")
            h[name] = [this, name] { Route(name, dkRegionDatabase); };
        else
            h[name] = [] {};  // the import wizard's commands: run by the wizard while it is shown
    }
}

// ---------------------------------------------------------------- start-up

void TMainForm::StartUp(const std::vector<std::string>& Files)
{
    // The application title (name and version) is the program's
    // (TServices::ApplicationTitle); it is not Qt's display name, which the
    // window system would append to every window's caption.
    setWindowTitle(Q(GLog ? GLog->AppName() : "Verbatix"));
    // The stored place is applied first, so KeepOnScreen and the later document layout work with
    // the stored size.
    ApplyPlacement();
    FAlfabetToolbar->setVisible(GSettings->ShowAlfabetBar);
    FTDBToolbar->setVisible(GSettings->ShowTDBBar);
    FMainToolbar->setVisible(GSettings->ShowMainBar);
    Action("actViewStatusColumns")->setChecked(GSettings->ShowStatusColumns);
    Action("actViewImmediateEditor")->setChecked(GSettings->ImmediateEditor);
    FController.ResetUntitledCounter();
    // The component hooks are set before the first Translate so that they apply to the main
    // window's own pass.
    if (GTranslator) {
        GTranslator->SetCompTransHook(DXCompTrans);
        GTranslator->SetCompTransRules(CompTransRules);
        GTranslator->Translate(QtComponent(this));
        // A dialog of the main window was translated with it: a second pass
        // would translate its texts again.
        for (QWidget* form : FForms.ToTranslate)
            if (!IsDescendant(form, this))
                GTranslator->Translate(QtComponent(form));
    }
    SetAlfabetHints();
    if (GTranslator) {
        DXBResTrans(GTranslator);
        DXQGResTrans(GTranslator);
    }
    // The recent list is loaded from the settings and the reopen menu is rebuilt from it at once.
    FController.LoadRecentFiles(GSettings->RecentFiles->Names());
    RefreshRecentFiles();
    UpdateMenus();
    FillSharedTexts();
    // The filters are joined with "|"; the supported-files filter comes first.
    FOpenFilter = SupportedFilter + "|" + TDBFilter + "|" + RDBFilter + "|" + CSVFilter + "|" + AllFilter;
    CreateStatusActions();
    if (FForms.CreateLateForms)
        FForms.CreateLateForms();
    if (FForms.Globals)
        FForms.Globals->ApplyTranslationsFont();
    // The files are opened before the window is shown; the loop after show() resizes their windows
    // to the final room.
    for (const std::string& file : Files)
        FController.OpenFile(file);
    UpdateActions();
    // The window has its frame only once it is shown, so KeepOnScreen runs again here with the
    // real frame size.
    show();
    KeepOnScreen();
    // The documents named on the command line were placed before the window
    // had its frame: they fill the area as it is now.
    const QSize room = MdiRoom();
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        window->setGeometry(QRect(QPoint(0, 0), room.expandedTo(window->minimumSizeHint())));
}

void TMainForm::ApplyPlacement()
{
    // A stored value of -1 leaves that part of the current geometry as it is: Top -1 and Left 100
    // move the window only sideways.
    QRect frame = geometry();
    if (GSettings->Top != -1)
        frame.moveTop(GSettings->Top);
    if (GSettings->Left != -1)
        frame.moveLeft(GSettings->Left);
    if (GSettings->Height != -1)
        frame.setHeight(GSettings->Height);
    if (GSettings->Width != -1)
        frame.setWidth(GSettings->Width);
    setGeometry(frame);
    KeepOnScreen();
    // The state is set after the normal geometry, so a maximized window still has the stored size
    // to restore to.
    setWindowState(GSettings->Maximized ? Qt::WindowMaximized : Qt::WindowNoState);
}

namespace {
TWindowRect ToWindowRect(const QRect& Rect)
{
    return {Rect.left(), Rect.top(), Rect.width(), Rect.height()};
}
}  // namespace

// A place that does not fit the screen (stored on another screen, a window
// that grew) is brought back onto it, frame included once the window system
// has given the window its frame.
void TMainForm::KeepOnScreen()
{
    // A maximized or full-screen window is placed by the window system and is left alone.
    if (isMaximized() || isFullScreen())
        return;
    // The screen under the window's centre is used first, else the window's own screen; with
    // neither nothing is moved.
    QScreen* on = QGuiApplication::screenAt(geometry().center());
    if (!on)
        on = screen();
    if (!on)
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    // The fitting works on the frame, title bar included; when FitOnScreen leaves the frame
    // unchanged nothing is set.
    const TWindowRect fitted = FitOnScreen(ToWindowRect(frame), ToWindowRect(on->availableGeometry()));
    if (fitted == ToWindowRect(frame))
        return;
    // setGeometry takes the client rectangle, so the fitted frame is shrunk by the frame's border
    // widths: a 30-pixel title bar and a fitted frame top of 10 give a client top of 40.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    setGeometry(QRect(fitted.Left, fitted.Top, fitted.Width, fitted.Height).marginsRemoved(margins));
}

void TMainForm::SetAlfabetHints()
{
    // The translated pattern is filled with each letter's caption in place of its "%s"; the same
    // text serves as tooltip and status-bar hint.
    std::string pattern = Tr("Goes to the next sentence that starts with '%s'");
    for (const TActionInfo& info : MainActions()) {
        if (std::string(info.Category) != "Alfabet")
            continue;
        QString hint = Q(rtl::Format(pattern, {info.Caption}));
        Action(info.Name)->setToolTip(hint);
        Action(info.Name)->setStatusTip(hint);
    }
}

// One command per sentence status in the status submenu; the status names
// are stored data and stay untranslated.
void TMainForm::CreateStatusActions()
{
    // Any status commands made before are deleted first, so the submenu can be rebuilt without
    // duplicates.
    QMenu* menu = FMenus["bsTDBStatus"];
    for (QAction* action : FStatusActions)
        delete action;
    FStatusActions.clear();
    for (const std::string& caption : StatusCaptions) {
        // A "&" in a status name is doubled so Qt does not take it as a mnemonic marker.
        auto* action = new QAction(Q(caption).replace("&", "&&"), menu);
        menu->addAction(action);
        FStatusActions.push_back(action);
        gui::GuardedConnect(action, &QAction::triggered, this, [this, caption] {
            // The status caption is appended to the command name, so the active translation
            // database window receives one name that carries the chosen status.
            Route("actTDBPopupSetSpecificStatus:" + caption, dkTranslationDatabase);
            UpdateActions();
        });
    }
}

// ---------------------------------------------------------------- commands

void TMainForm::Execute(const std::string& Name)
{
    // An unknown name runs nothing, but the update pass still runs.
    auto handler = FHandlers.find(Name);
    if (handler != FHandlers.end())
        handler->second();
    UpdateActions();
}

bool TMainForm::Route(const std::string& Name, TDocumentKind Kind)
{
    // False when there is no active document or it is of another kind; otherwise the document's
    // own answer.
    TDocumentController* active = ActiveDocument();
    if (!active || active->Kind() != Kind)
        return false;
    return active->ExecuteCommand(Name);
}

// The platform's edit commands: the active translation-database window takes
// them; otherwise they go to the focused editor.
void TMainForm::RouteEdit(const std::string& Name, const char* Slot)
{
    if (Route(Name, dkTranslationDatabase))
        return;
    // The slot is invoked by name; a focus widget without a cut, copy or paste slot makes
    // invokeMethod return false, and nothing is done.
    if (QWidget* focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, Slot);
}

void TMainForm::SelectFont()
{
    // The dialog edits a copy, so cancelling leaves the setting and the windows as they were.
    TTranslationsFont font = GSettings->TranslationsFont;
    if (!FDialogs.ChooseFont(this, font))
        return;
    GSettings->TranslationsFont = font;
    if (FForms.Globals)
        FForms.Globals->ApplyTranslationsFont();
    for (TDocumentController* document : Documents())
        if (document->Kind() == dkTranslationDatabase)
            document->ExecuteCommand("ApplyTranslationsFont");
}

void TMainForm::ToggleView(const std::string& Name, bool& Setting)
{
    // Qt flips the check mark before triggered is emitted, so isChecked already gives the new
    // state.
    Setting = Action(Name)->isChecked();
    for (TDocumentController* document : Documents())
        if (document->Kind() == dkTranslationDatabase)
            document->ExecuteCommand(Name);
}

void TMainForm::ShowPreferences()
{
    if (!FForms.Preferences)
        return;
    // Init runs before every showing, so the dialog starts from the current settings; without a
    // Preferences form the command does nothing.
    FForms.Preferences->Init();
    FDialogs.ExecModal(*FForms.Preferences);
}

// Side by side (Vertical) or one above the other (Horizontal), each window an
// equal share of the area but never smaller than its content needs: a window
// that needs more starts the next one further on, and the area scrolls.
void TMainForm::TileWindows(Qt::Orientation Orientation)
{
    QList<QMdiSubWindow*> windows;
    // Minimized windows keep their icon place and get no share.
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        if (!window->isMinimized())
            windows << window;
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int count = static_cast<int>(windows.size());
    const bool rows = Orientation == Qt::Horizontal;
    const int length = rows ? area.height() : area.width();
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        window->showNormal();
        // Each window's share is the difference of two rounded-down marks, so the shares always
        // add up to the full length: 1000 pixels over 3 windows give 333, 333 and 334.
        const int share = length * (i + 1) / count - length * i / count;
        const QSize wanted = rows ? QSize(area.width(), share) : QSize(share, area.height());
        const QSize size = wanted.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
        window->setGeometry(QRect(rows ? QPoint(0, offset) : QPoint(offset, 0), size));
        // The offset advances by the size each window actually got, so a window wider than its
        // share pushes the ones after it further on.
        offset += rows ? size.height() : size.width();
    }
}

// Lines the minimized windows up along the bottom of the area.
void TMainForm::ArrangeIcons()
{
    QRect area = mdiArea->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow* window : mdiArea->subWindowList()) {
        if (!window->isMinimized())
            continue;
        // Each icon's bottom edge sits on the bottom of the viewport, and x advances by each
        // icon's own width.
        window->move(x, area.height() - window->height());
        x += window->width();
    }
}

// ---------------------------------------------------------------- update pass

void TMainForm::UpdateMenus()
{
    TMainState state = FController.State();
    // The Region and Translation menus are shown only while a document of their kind is active.
    FMenus["bsRegion"]->menuAction()->setVisible(state.IsRDB());
    FMenus["bsTranslation"]->menuAction()->setVisible(state.IsTDB());
    UpdateActions();
}

void TMainForm::UpdateActions()
{
    TFindReplaceForm* find = FindReplaceForm();
    // The first flag is true when there is no find form or its text is empty; the second says
    // whether the import wizard is showing.
    TMainState state = FController.State(!find || find->GetFindText().empty(),
                                         FForms.ImportTranslations && FForms.ImportTranslations->isVisible());
    const bool busy = FController.Busy();
    // While the controller is busy every command is disabled, whatever its own rule says.
    for (const auto& [name, action] : FActions)
        action->setEnabled(!busy && ActionEnabled(name, state));
    // The status commands follow the rule of actTDBPopupStatus.
    for (QAction* action : FStatusActions)
        action->setEnabled(!busy && ActionEnabled("actTDBPopupStatus", state));
    // Runs on every pass, but RefreshRecentFiles rebuilds the menu only when the list changed.
    RefreshRecentFiles();
}

void TMainForm::RefreshRecentFiles()
{
    QMenu* menu = FMenus["bbFileRecentFiles"];
    const std::vector<std::string>& items = FController.RecentFiles().Items();
    QList<QAction*> shown = menu->actions();
    // Each action's data holds the unescaped file name, so the list counts as unchanged only when
    // the count and every name match in order.
    bool same = shown.size() == static_cast<qsizetype>(items.size());
    for (qsizetype i = 0; same && i < shown.size(); ++i)
        same = shown[i]->data().toString() == Q(items[static_cast<size_t>(i)]);
    if (same)
        return;
    menu->clear();
    for (const std::string& name : items) {
        // The caption is escaped for display, and the data keeps the raw name that the comparison
        // above and OpenFile use.
        QAction* action = menu->addAction(MenuCaption(name));
        action->setData(Q(name));
        gui::GuardedConnect(action, &QAction::triggered, this, [this, name] {
            FController.OpenFile(name);
            UpdateActions();
        });
    }
    // The submenu is disabled while the recent list is empty.
    menu->menuAction()->setEnabled(!items.empty());
}

// ---------------------------------------------------------------- windows

void TMainForm::AddDocument(TMDIChildForm* Form)
{
    QMdiSubWindow* window = mdiArea->addSubWindow(Form);
    // Closing the sub-window deletes it and the form inside it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // TMDIChildForm's eventFilter now receives the sub-window's close request and decides whether
    // it goes through.
    window->installEventFilter(Form);
    // The update is deferred with a zero timer to the next event-loop pass, so it runs once the
    // destruction has finished.
    connect(window, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { UpdateMenus(); }); });
    // A new document fills the MDI area, and is never smaller than its
    // content needs (the area scrolls then); the Window commands arrange the
    // documents from there.
    const QSize needed = window->minimumSizeHint();
    QSize room = MdiRoom();
    if (!isMaximized() && (needed.width() > room.width() || needed.height() > room.height())) {
        // The main window grows for it, as far as the screen allows.
        resize(size() + needed.expandedTo(room) - room);
        KeepOnScreen();
        room = MdiRoom();
    }
    // The document is placed at the area's origin and fills the room, or more if its content needs
    // it.
    window->setGeometry(QRect(QPoint(0, 0), room.expandedTo(needed)));
    Form->show();
    window->show();
    mdiArea->setActiveSubWindow(window);
    UpdateMenus();
}

// The room the MDI area offers its windows. A hidden window (files opened
// at start-up) lays out its children only when asked to.
QSize TMainForm::MdiRoom()
{
    // Forcing the layout makes the area's contents rectangle match the window's current size, even
    // before the window is first shown.
    if (layout()) {
        layout()->invalidate();
        layout()->activate();
    }
    return mdiArea->contentsRect().size();
}

void TMainForm::FreeLater(rtl::TObject* Object)
{
    // A queued call frees the object on a later event-loop pass, after the caller's current
    // handler has returned.
    QMetaObject::invokeMethod(
        this, [Object] { rtl::Free(Object); }, Qt::QueuedConnection);
}

std::vector<TDocumentController*> TMainForm::Documents() const
{
    std::vector<TDocumentController*> documents;
    // In creation order; documents whose closing is already confirmed are left out.
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* form = qobject_cast<TMDIChildForm*>(window->widget());
        if (form && !form->ClosingConfirmed)
            documents.push_back(form);
    }
    return documents;
}

TDocumentController* TMainForm::ActiveDocument() const
{
    QMdiSubWindow* window = mdiArea->currentSubWindow();
    auto* form = window ? qobject_cast<TMDIChildForm*>(window->widget()) : nullptr;
    // A document whose closing is already confirmed does not count as active.
    return form && !form->ClosingConfirmed ? form : nullptr;
}

QMdiSubWindow* TMainForm::SubWindowOf(TDocumentController* Document) const
{
    for (QMdiSubWindow* window : mdiArea->subWindowList())
        if (auto* form = qobject_cast<TMDIChildForm*>(window->widget()); form && form == Document)
            return window;
    return nullptr;
}

void TMainForm::ShowDocument(TDocumentController* Document)
{
    if (QMdiSubWindow* window = SubWindowOf(Document)) {
        // showNormal restores a minimized or maximized window before it is activated.
        window->showNormal();
        mdiArea->setActiveSubWindow(window);
    }
}

void TMainForm::ShowBusy(bool Busy, const std::string& Text)
{
    // setOverrideCursor pushes onto Qt's cursor stack, so every ShowBusy(true) needs one
    // ShowBusy(false) to pop it.
    if (Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    FStatusPanels[0]->setText(Q(Text));
    // The bars that a user could start a second command from; a hidden bar
    // keeps its state until it is shown.
    for (QWidget* bar : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(FMainToolbar),
                         static_cast<QWidget*>(FAlfabetToolbar)})
        bar->setEnabled(!Busy);
    if (Busy)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    else
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- closing

void TMainForm::closeEvent(QCloseEvent* Event)
{
    bool closes = false;
    // An exception from CloseAll is reported by Guarded and leaves closes false, so the window
    // stays open.
    gui::Guarded([&] { closes = FController.CloseAll(); })();
    if (!closes) {
        Event->ignore();
        // The menus are updated because the controller may have closed some documents before it
        // stopped.
        UpdateMenus();
        return;
    }
    // The placement is stored only when the window really closes.
    StorePlacement();
    Event->accept();
}

void TMainForm::StorePlacement()
{
    // When maximized, normalGeometry gives the size to restore to, and that is what is stored.
    QRect normal = isMaximized() ? normalGeometry() : geometry();
    GSettings->Top = normal.top();
    GSettings->Left = normal.left();
    GSettings->Height = normal.height();
    GSettings->Width = normal.width();
    GSettings->Maximized = isMaximized();
    // isVisibleTo(this) asks whether the bar is shown relative to this window, so the answer does
    // not depend on the main window itself being visible.
    GSettings->ShowAlfabetBar = FAlfabetToolbar->isVisibleTo(this);
    GSettings->ShowTDBBar = FTDBToolbar->isVisibleTo(this);
    GSettings->ShowMainBar = FMainToolbar->isVisibleTo(this);
    // The stored recent list is replaced as a whole by the controller's items, in their order.
    GSettings->RecentFiles->RemoveAll();
    for (const std::string& name : FController.RecentFiles().Items())
        GSettings->RecentFiles->Add(name);
}

void TMainForm::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    // The splash form is hidden once the main window appears.
    if (FForms.Splash)
        FForms.Splash->hide();
}

// ---------------------------------------------------------------- lookups

QAction* TMainForm::Action(const std::string& Name) const
{
    auto found = FActions.find(Name);
    // Unknown names give null.
    return found == FActions.end() ? nullptr : found->second;
}

QToolBar* TMainForm::Bar(const std::string& Title) const
{
    // Only the three toolbars are searched, not the menu bar.
    for (QToolBar* bar : {FMainToolbar, FAlfabetToolbar, FTDBToolbar})
        if (bar->windowTitle() == Q(Title))
            return bar;
    return nullptr;
}

QMenu* TMainForm::Menu(const std::string& Name) const
{
    auto found = FMenus.find(Name);
    return found == FMenus.end() ? nullptr : found->second;
}

QLabel* TMainForm::StatusPanel(int Index) const
{
    // Panels exist only for indices 0 and 1; any other index gives null.
    return Index == 0 || Index == 1 ? FStatusPanels[Index] : nullptr;
}
