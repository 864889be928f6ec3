// The base form, its grid styles, the style picker and the OK/Cancel dialog on
// the offscreen platform.
#include "Frm_KorVane.h"
#include "Frm_KorVaneOkCancel.h"
#include "Frm_Styl.h"
#include "un_dxdbgridstyle.h"
#include "un_wobDBGrid.h"
#include "un_wobHtml.h"

#include "DataSet.h"
#include "Handles.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "MemDataSet.h"
#include "SysUtils.h"
#include "kelQtComponent.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslator.h"
#include "kelUserMessaging.h"
#include "tests/PayrollTestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------- pure rules

TEST(ToolbarTidying, SeparatorsFollowTheVisibleControls)
{
    // Line separators are ssOffice2003 and blank ones are ssBlank; a case item without a style
    // gets a line.
    constexpr TSeparatorStyle line = ssOffice2003;
    constexpr TSeparatorStyle blank = ssBlank;
    struct Item {
        char Kind;  // 'b' button, 's' separator
        bool Visible;
        TSeparatorStyle Style = line;
    };
    struct Case {
        const char* Name;
        std::vector<Item> Items;
        std::vector<bool> Visible;
    };
    const Case cases[] = {
        {"leading and trailing separators go", {{'s', true}, {'b', true}, {'s', true}}, {false, true, false}},
        {"of two separators the first goes when the second is a line",
         {{'b', true}, {'s', true}, {'s', true}, {'b', true}},
         {true, false, true, true}},
        {"of two separators the blank second goes",
         {{'b', true}, {'s', true}, {'s', true, blank}, {'b', true}},
         {true, true, false, true}},
        {"a hidden separator between two buttons comes back",
         {{'b', true}, {'s', false}, {'b', true}},
         {true, true, true}},
        {"the first line separator comes back, not the blank one",
         {{'b', true}, {'s', false, blank}, {'s', false}, {'s', false}, {'b', true}},
         {true, false, true, false, true}},
        {"without a line separator the last one found comes back",
         {{'b', true}, {'s', false, blank}, {'s', false, blank}, {'b', true}},
         {true, false, true, true}},
        {"hidden buttons are passed over: the two separators meet, then the last one trails",
         {{'b', true}, {'s', true}, {'b', false}, {'s', true}},
         {true, false, false, false}},
        {"nothing visible: nothing changes", {{'s', false}, {'b', false}}, {false, false}},
    };
    for (const Case& c : cases) {
        std::vector<TToolbarItem> items;
        int left = 0;
        for (const Item& item : c.Items)
            items.push_back({left++ * 10, item.Visible, item.Kind == 's', item.Style});
        // The answer holds one visibility flag per item, in list order. For example, in the fifth
        // case the blank separator and the last line separator stay hidden and only the first line
        // separator is shown.
        EXPECT_EQ(TidyToolbarSeparators(items), c.Visible) << c.Name;
    }
    // The order is that of Left, not of the list.
    std::vector<TToolbarItem> shuffled = {{20, true, true, line}, {0, true, false, line}, {10, true, false, line}};
    // The separator has the largest Left (20), so it trails the two buttons and is hidden, even
    // though it comes first in the list.
    EXPECT_EQ(TidyToolbarSeparators(shuffled), (std::vector<bool>{false, true, true}));
}

TEST(MenuHotkeys, EveryItemGetsAKeyOfItsOwn)
{
    struct Case {
        std::vector<std::string> In;
        std::vector<std::string> Out;
    };
    // Keys are taken in list order and are not case sensitive: "&Bewerken" cannot keep the B held
    // by "&Bestand", so it takes its next letter, e. "Beeld" then skips B and both e's and takes
    // l. "&&" is a literal ampersand and is left alone. "A" has no free letter after "&a" and
    // stays bare. An empty text stays empty.
    const Case cases[] = {
        {{"&Bestand", "&Bewerken", "Beeld"}, {"&Bestand", "B&ewerken", "Bee&ld"}},
        {{"Open", "Opslaan", "&&Co"}, {"&Open", "O&pslaan", "&&&Co"}},
        {{"a", "A", ""}, {"&a", "A", ""}},
        {{"Ée&n"}, {"Ée&n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RethinkHotkeys(c.In), c.Out);
}

TEST(GridStyles, RegistryAndApplication)
{
    EXPECT_EQ(GridStyleNames(), (std::vector<std::string>{"kv", "kvbluefont", "kvredfont", "kvwhite"}));
    EXPECT_EQ(DefaultGridStyleName(), "kv");
    // Lookup ignores case, since "KV" finds the style registered as "kv".
    ASSERT_NE(FindGridStyle("KV"), nullptr);
    EXPECT_EQ(FindGridStyle("kv")->GroupPanel, 0xB9A38A);
    EXPECT_EQ(FindGridStyle("none"), nullptr);

    TwobDBGrid grid;
    ApplyGridStyle(&grid, "kvredfont");
    EXPECT_EQ(grid.Colors().FontColor, 0x0000FF);
    EXPECT_EQ(grid.Colors().Color, 0xFFFFFF);
    // Applying a style also turns off the grid's mouse scrolling.
    EXPECT_FALSE(grid.MouseScroll());
    // An unknown name leaves the grid as it is.
    ApplyGridStyle(&grid, "none");
    EXPECT_EQ(grid.Colors().FontColor, 0x0000FF);
}

// ---------------------------------------------------------------- forms

// A form that records what it saw while it was made.
class TTestForm : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TTestForm(QWidget* Owner = nullptr) : TFrmKorVane(Owner), Grid(new TwobDBGrid(this))
    {
        setObjectName(QStringLiteral("TestForm"));
        Grid->setObjectName(QStringLiteral("Grid"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Grid);
    }
    void FormCreate() override
    {
        TFrmKorVane::FormCreate();
        // The style name is recorded here, and CreationOrder expects it to be empty at this point;
        // DetailList adds " lists" when it is set.
        Steps.push_back("FormCreate style=" + GridStyleName() + (DetailList() ? " lists" : ""));
    }
    void TidyToolbars() override
    {
        TFrmKorVane::TidyToolbars();
        Steps.push_back("TidyToolbars style=" + GridStyleName());
    }
    void AfterConstructionHook() override { Steps.push_back("AfterConstructionHook"); }
    void BeforeFormDestroy() override
    {
        if (Destroyed)
            ++*Destroyed;
    }

    TwobDBGrid* Grid;
    std::vector<std::string> Steps;
    // Counts BeforeFormDestroy calls when a test points it at a counter; it stays null otherwise.
    int* Destroyed = nullptr;
};

// A form whose start-up fails.
class TFailingForm : public TTestForm {
public:
    // The distinct object name lets ViewsInTabPagesAndFailures search the owner for a leftover,
    // half-built child.
    explicit TFailingForm(QWidget* Owner) : TTestForm(Owner) { setObjectName(QStringLiteral("Half")); }
    void FormCreate() override
    {
        TTestForm::FormCreate();
        throw std::runtime_error("broken");
    }
};

// Leaves texts as they are and counts the components it is asked to translate.
class TCountingTranslator : public IkelTranslator {
public:
    // Both reference-count calls answer -1, and each test keeps the translator on its own stack
    // for the length of the test.
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    std::string Translate(const std::string& Text) override { return Text; }
    void Translate(TkelComponent Component) override { Translated.push_back(Component); }
    std::vector<TkelComponent> Translated;
};

class BaseForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Activating a form rewrites the decimal and thousand separators, so the global settings
        // are saved here and put back in TearDown.
        SavedFormat = rtl::FormatSettings;
        RegisterDefaultGridStyles();
        RegisterFormClass("TTestForm", [](QWidget* Owner) { return CreateForm<TTestForm>(Owner); });
    }
    void TearDown() override
    {
        UnregisterFormClass("TTestForm");
        // Unregistered on every teardown, including tests that never register it, so a failing
        // assertion cannot leave the class registered for later tests.
        UnregisterFormClass("TFailingForm");
        SetModalRunner(nullptr);
        rtl::FormatSettings = SavedFormat;
    }
    rtl::TFormatSettings SavedFormat;
};

TEST_F(BaseForm, CreationOrder)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    // FormCreate runs before any style is applied, TidyToolbars runs after the default "kv" has
    // been applied, and AfterConstructionHook comes last.
    EXPECT_EQ(form->Steps, (std::vector<std::string>{"FormCreate style=", "TidyToolbars style=kv",
                                                     "AfterConstructionHook"}));
    EXPECT_EQ(form->GridStyleName(), "kv");
    EXPECT_EQ(form->FormClassName(), "TTestForm");
    EXPECT_NE(form->DetailList(), nullptr);
    EXPECT_EQ(form->Grid->Colors().GroupPanelColor, 0xB9A38A);
    int destroyed = 0;
    form->Destroyed = &destroyed;
    // DestroyForm calls BeforeFormDestroy exactly once.
    DestroyForm(form.release());
    EXPECT_EQ(destroyed, 1);
}

TEST_F(BaseForm, HoldsTheSessionOfItsCreationUntilItGoes)
{
    rtl::Owned<TKVSession> session(rtl::New<TKVSession>());
    SessionHolder()->SetSession(session.Get());
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    EXPECT_EQ(form->Session(), session.Get());
    // The form does not keep the session alive: once the session is freed, the form's Session
    // answers null.
    session.Reset();
    EXPECT_EQ(form->Session(), nullptr);
}

TEST_F(BaseForm, ActivationSetsTheNumberFormatAndOwnsTheInsKey)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    auto* own = new QAction(form.get());
    own->setShortcut(QKeySequence(Qt::Key_Insert));
    TTestForm* embedded = CreateForm<TTestForm>(form.get());
    auto* inner = new QAction(embedded);
    inner->setShortcut(QKeySequence(Qt::Key_Insert));
    auto* other = new QAction(form.get());
    other->setShortcut(QKeySequence(Qt::Key_F2));

    // Deactivation disables every action bound to Insert, both in the form and in the form
    // embedded in it; the F2 action is left enabled, so two actions are listed as disabled.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form.get(), &deactivate);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(form->DisabledInsActions().size(), 2);

    rtl::FormatSettings.DecimalSeparator = '.';
    // Focus is in the outer form's grid, so on activation that form keeps Insert and the embedded
    // form's action loses its shortcut.
    form->Grid->View()->setFocus();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form.get(), &activate);
    EXPECT_TRUE(own->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
    EXPECT_TRUE(form->DisabledInsActions().isEmpty());
    EXPECT_EQ(own->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_TRUE(inner->shortcut().isEmpty());
    // Activation sets comma as the decimal separator and the point as the thousand separator,
    // whatever was set before.
    EXPECT_EQ(rtl::FormatSettings.DecimalSeparator, ',');
    EXPECT_EQ(rtl::FormatSettings.ThousandSeparator, '.');
}

TEST_F(BaseForm, ToolbarsWithoutVisibleChildrenHide)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    // A toolbar whose only action is hidden counts as empty and is hidden itself.
    auto* empty = new QToolBar(form.get());
    empty->addAction(QStringLiteral("Verborgen"))->setVisible(false);
    auto* bar = new QToolBar(form.get());
    // This separator is leading, so it is hidden; the blank one after "Nieuw" is followed only by
    // a hidden action, so it trails and is hidden too.
    bar->addSeparator();
    bar->addAction(QStringLiteral("Nieuw"));
    QAction* hidden = bar->addSeparator();
    hidden->setProperty(SeparatorStyleProperty, static_cast<int>(ssBlank));
    bar->addAction(QStringLiteral("Wijzigen"))->setVisible(false);
    form->TidyToolbars();
    EXPECT_TRUE(empty->isHidden());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(bar->actions()[0]->isVisible());
    EXPECT_TRUE(bar->actions()[1]->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

TEST_F(BaseForm, MenusAfterTranslation)
{
    TCountingTranslator translator;
    SetDefaultTranslator(&translator);
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    auto* menuBar = new QMenuBar(form.get());
    QMenu* file = menuBar->addMenu(QStringLiteral("&Bestand"));
    file->addAction(QStringLiteral("&Openen"));
    file->addAction(QStringLiteral("&Opslaan"));
    menuBar->addMenu(QStringLiteral("&Beeld"));
    auto* bar = new QToolBar(form.get());
    bar->setProperty(ToolbarMenuProperty, QVariant::fromValue<QObject*>(menuBar));
    // FormCreate both translates the form and gives every menu item a key of its own: "&Beeld"
    // becomes "B&eeld" because B belongs to "&Bestand", and "&Opslaan" becomes "O&pslaan" because
    // O belongs to "&Openen".
    form->FormCreate();
    SetDefaultTranslator(nullptr);
    EXPECT_EQ(menuBar->actions()[0]->text(), "&Bestand");
    EXPECT_EQ(menuBar->actions()[1]->text(), "B&eeld");
    EXPECT_EQ(file->actions()[1]->text(), "O&pslaan");
    // The toolbar carries the menu bar's menus as buttons; a second pass does not double them.
    form->SyncToolbarMenus();
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->menu(), file);
}

TEST_F(BaseForm, EmbeddedFormsFollowTheStyle)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    // The class name is found in lower case, so view lookup by class name ignores case.
    TFrmKorVane* view = form->CreateView("ttestform", "", nullptr);
    ASSERT_NE(view, nullptr);
    // Setting the style on the outer form carries on into the views it created.
    form->SetGridStyle("kvwhite");
    EXPECT_EQ(view->GridStyleName(), "kvwhite");
    EXPECT_EQ(static_cast<TTestForm*>(view)->Grid->Colors().HeaderColor, 0xFFFFFF);
    // A style that is not registered leaves the grids alone.
    form->SetGridStyle("none");
    EXPECT_EQ(form->Grid->Colors().HeaderColor, 0xFFFFFF);
}

TEST_F(BaseForm, PickingAStyle)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    std::vector<std::string> offered;
    std::string choice = "kvbluefont";
    int answer = QDialog::Rejected;
    // The runner stands in for running the dialog modally: it reads the offered names, selects the
    // choice and returns the answer the test sets.
    SetModalRunner([&](TFrmKorVane* Dialog) {
        auto* picker = qobject_cast<TFrmStyl*>(Dialog);
        offered.clear();
        for (int i = 0; i < picker->Stylnames->count(); ++i)
            offered.push_back(picker->Stylnames->item(i)->text().toStdString());
        EXPECT_EQ(picker->windowTitle(), "Selecteer een style");
        picker->SelectStyle(choice);
        return answer;
    });
    std::string picked;
    // A rejected picker leaves the current style, "kv", in the out-parameter.
    form->PickGridStyle(picked);
    EXPECT_EQ(picked, "kv");
    EXPECT_EQ(offered, GridStyleNames());
    answer = QDialog::Accepted;
    // An accepted picker hands back the choice but does not apply it; ChooseGridStyle is what
    // applies it to the form and its grid.
    form->PickGridStyle(picked);
    EXPECT_EQ(picked, "kvbluefont");
    EXPECT_EQ(form->GridStyleName(), "kv");
    form->ChooseGridStyle();
    EXPECT_EQ(form->GridStyleName(), "kvbluefont");
    EXPECT_EQ(form->Grid->Colors().FontColor, 0xFF0000);
}

TEST_F(BaseForm, ViewsInTabPagesAndFailures)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    auto* pages = new QTabWidget(form.get());
    // The new page is named "tbs" plus the given name, and its tab shows that name unless a
    // caption is passed, as in the second call.
    TFrmKorVane* view = form->CreateViewinTabsheet("TTestForm", pages, "Personen", nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->widget(0)->objectName(), "tbsPersonen");
    EXPECT_EQ(pages->tabText(0), "Personen");
    EXPECT_EQ(view->parentWidget(), pages->widget(0));
    EXPECT_FALSE(view->isWindow());
    form->CreateViewinTabsheet("TTestForm", pages, "Adres", nullptr, "Adressen");
    EXPECT_EQ(pages->tabText(1), "Adressen");

    EXPECT_EQ(form->CreateView("TUnknown", "", nullptr), nullptr);
    // A failing build answers nil and leaves no half-built form behind.
    RegisterFormClass("TFailingForm", [](QWidget* Owner) -> TFrmKorVane* { return CreateForm<TFailingForm>(Owner); });
    EXPECT_EQ(form->CreateView("TFailingForm", "", nullptr), nullptr);
    EXPECT_EQ(form->findChild<QObject*>(QStringLiteral("Half")), nullptr);
}

TEST_F(BaseForm, SyncDetailRunsTheEmbeddedFormsActions)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    TFrmKorVane* detail = form->CreateView("TTestForm", "", nullptr);
    std::vector<std::string> ran;
    rtl::Owned<db::TMemDataSet> data(rtl::New<db::TMemDataSet>());
    // Actions are found by object name; the event kinds from evkBeforeScroll to evkAfterClose map
    // in order onto these six names.
    const char* names[] = {"actBeforeScroll", "actAfterScroll", "actBeforeOpen",
                           "actAfterOpen",    "actBeforeClose", "actAfterClose"};
    for (const char* name : names) {
        auto* action = new QAction(detail);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, [&, name, detail] {
            ran.push_back(name);
            // While an action runs, the detail form reports the data set as its sync sender; the
            // sender is cleared again afterwards.
            EXPECT_EQ(detail->SyncSender(), data.Get());
        });
    }
    for (int kind = evkBeforeScroll; kind <= evkAfterClose; ++kind)
        form->SyncDetail(data.Get(), static_cast<TKvEventKind>(kind));
    EXPECT_EQ(ran, std::vector<std::string>(std::begin(names), std::end(names)));
    EXPECT_EQ(detail->SyncSender(), nullptr);
    ran.clear();
    // A kind past the last one runs nothing, and neither does a disabled action.
    form->SyncDetail(data.Get(), static_cast<TKvEventKind>(6));
    detail->findChild<QAction*>("actAfterOpen")->setEnabled(false);
    form->SyncDetail(data.Get(), evkAfterOpen);
    EXPECT_TRUE(ran.empty());
}

TEST_F(BaseForm, RebindDataSourcesByName)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    rtl::Owned<rtl::TComponent> first(rtl::New<rtl::TComponent>());
    // The grid's first source is owned by a component other than the module it is rebound to.
    auto* own = rtl::New<db::TDataSource>(first.Get());
    own->SetName("dtsPersonen");
    form->Grid->SetDataSource(own);
    rtl::Owned<rtl::TComponent> module(rtl::New<rtl::TComponent>());
    auto* other = rtl::New<db::TDataSource>(module.Get());
    other->SetName("dtsPersonen");
    // Rebinding matches data sources by name, here "dtsPersonen", and takes the module's source
    // with that name.
    RebindDataSources(form.get(), module.Get());
    EXPECT_EQ(form->Grid->DataSource(), other);
    // A module without a data source of that name leaves none.
    rtl::Owned<rtl::TComponent> empty(rtl::New<rtl::TComponent>());
    RebindDataSources(form.get(), empty.Get());
    EXPECT_EQ(form->Grid->DataSource(), nullptr);
}

TEST_F(BaseForm, ActiveControlHook)
{
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    auto* edit = new QLineEdit(form.get());
    form->layout()->addWidget(edit);
    QWidget* seen = nullptr;
    form->OnActiveControlChange = [&](QObject*, QWidget* Control) { seen = Control; };
    form->show();
    // The window must be active for the focus change to reach OnActiveControlChange.
    QApplication::setActiveWindow(form.get());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(seen, edit);
}

TEST_F(BaseForm, LoadSubFormsReportsEveryStoredScript)
{
    TPayrollTestDatabase database;
    database.RunSql("insert into TBL_SCRIPTING (SCC_ID, SCC_NAME, SCC_FUNCTIONNAME, SCC_SCRIPT) "
                    "values (1, \"SalarisEditOpties\", \"Extra\", \"begin end.\");"
                    "insert into TBL_SCRIPTING (SCC_ID, SCC_NAME, SCC_FUNCTIONNAME, SCC_SCRIPT) "
                    "values (2, \"Anders\", \"Other\", \"begin end.\");");
    TkelScriptedMessageDialogs dialogs;
    SetUserMessaging(rtl::New<TkelUserMessaging>(&dialogs, nullptr, nullptr));
    // Queues the OK answer for the single message this test expects.
    dialogs.Expect(0, mbtnOK);
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    form->LoadSubForms();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Title, "Scripting");
    // Only the SalarisEditOpties row leads to a message, and its text starts with the script's
    // name and function name.
    EXPECT_EQ(dialogs.Requests()[0].Text.rfind("Fout bij runnen script SalarisEditOpties.Extra ", 0), 0u);
    SetUserMessaging(nullptr);
}

TEST_F(BaseForm, WindowsOpenCentredOnTheMainForm)
{
    std::unique_ptr<TTestForm> main(CreateForm<TTestForm>());
    main->setGeometry(100, 80, 600, 400);
    main->show();
    SetMainForm(main.get());
    std::unique_ptr<TFrmKorvaneOkCancel> dialog(CreateForm<TFrmKorvaneOkCancel>());
    dialog->resize(300, 200);
    dialog->show();
    QApplication::processEvents();
    // Centres may differ by up to 10 pixels in x plus y, which leaves room for frame sizes on the
    // offscreen platform.
    EXPECT_LE((dialog->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 10);
    SetMainForm(nullptr);
}

TEST_F(BaseForm, FormCreateTranslatesTheForm)
{
    TCountingTranslator translator;
    SetDefaultTranslator(&translator);
    std::unique_ptr<TTestForm> form(CreateForm<TTestForm>());
    SetDefaultTranslator(nullptr);
    ASSERT_EQ(translator.Translated.size(), 1u);
    EXPECT_EQ(QtObject(translator.Translated[0]), form.get());
}

// ---------------------------------------------------------------- OK/Cancel

TEST_F(BaseForm, OkCancelDialog)
{
    std::unique_ptr<TFrmKorvaneOkCancel> dialog(CreateForm<TFrmKorvaneOkCancel>());
    dialog->resize(400, 250);
    dialog->show();
    QApplication::processEvents();
    // Half the panel, rounded up: a 400-pixel panel gives 200, which puts OK at 119 and Cancel at
    // 206, so the two buttons sit 12 pixels apart around the middle.
    const int half = (dialog->pnlButtons->width() + 1) / 2;
    EXPECT_EQ(dialog->btnOk->x(), half - 75 - 6);
    EXPECT_EQ(dialog->btnCancel->x(), half + 6);
    EXPECT_EQ(dialog->btnOk->size(), QSize(75, 25));
    EXPECT_EQ(dialog->pnlHeader->height(), 57);
    EXPECT_EQ(dialog->btnCancel->text(), "Annuleren");

    dialog->SetHtml("Titel", "Omschrijving");
    EXPECT_EQ(dialog->pnlHeader->Text(),
              "<BR><IND x=\"20\"><B>Titel</B><BR><BR><IND x=\"40\">Omschrijving<BR><BR>");

    QLineEdit edit;
    int clicked = 0;
    QAction* button = edit.addAction(QIcon(), QLineEdit::TrailingPosition);
    QObject::connect(button, &QAction::triggered, [&] { ++clicked; });
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Ctrl+Enter triggers the edit's trailing button and is reported as handled; plain Enter is
    // not handled and triggers nothing, so the button fires once.
    EXPECT_TRUE(dialog->ButtonEditKeyDown(&edit, &ctrlEnter));
    EXPECT_FALSE(dialog->ButtonEditKeyDown(&edit, &enter));
    EXPECT_EQ(clicked, 1);
}

TEST(HtmlMarkup, RichText)
{
    struct Case {
        const char* Markup;
        const char* Html;
    };
    // Every line becomes a div with a left margin. A bare <br> yields a div holding only a
    // non-breaking space, and an IND at the start of a line sets the next div's margin. An IND of
    // 8 after text on the same line turns into two non-breaking spaces instead.
    const Case cases[] = {
        {"<B>a</B>", "<div style=\"margin-left:0px\"><b>a</b></div>"},
        {"<br><IND x=\"20\">b", "<div style=\"margin-left:0px\">&nbsp;</div><div style=\"margin-left:20px\">b</div>"},
        {"<FONT COLOR=\"clRed\">r</FONT>", "<div style=\"margin-left:0px\"><span style=\"color:#ff0000\">r</span></div>"},
        {"x<IND x=\"8\">y", "<div style=\"margin-left:0px\">x&nbsp;&nbsp;y</div>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlToRichText(QString::fromUtf8(c.Markup)).toStdString(), c.Html) << c.Markup;
}

}  // namespace

#include "BaseFormTest.moc"
