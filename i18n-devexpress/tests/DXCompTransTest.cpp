// The rule sets for the grid, bars, docking, page controls and editors, on
// small offscreen forms.
#include "DXCompTransDB.h"

#include "../../i18n-comp/tests/CompTestSupport.h"
#include "ClassBuilder.h"
#include "Component.h"
#include "Widgets.h"
#include "kelCompTransDB.h"
#include "kelQtComponent.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStringListModel>
#include <QTabBar>
#include <QToolBar>

#include <memory>

namespace dxtest {

// Pack classes known to the rules by name only.
class TcxStyleRepository : public rtl::TComponent {
    // Bears the name TcxStyleRepository, which both Bars and GridAndPages list, so both routines
    // claim it by name.
    RTL_DECLARE_CLASS(TcxStyleRepository)
public:
    using rtl::TComponent::TComponent;
};

class TUnknownThing : public rtl::TComponent {
    // A class name that no row lists, so every routine answers false for it, as the named-classes
    // test checks.
    RTL_DECLARE_CLASS(TUnknownThing)
public:
    using rtl::TComponent::TComponent;
};

}  // namespace dxtest

using dxtest::TcxStyleRepository;
using dxtest::TUnknownThing;

RTL_IMPLEMENT_CLASS(TcxStyleRepository, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TUnknownThing, rtl::TComponent)

namespace {

class DXCompTransTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = rtl::New<TCodeLog>();
        translator = rtl::New<TDictTranslate>(log);
        form = std::make_unique<QWidget>();
        form->setObjectName("Form1");
    }
    // The form, with every control it parents, goes first; then the translator, which was made
    // with the log, goes before the log.
    void TearDown() override
    {
        form.reset();
        rtl::Free(translator);
        rtl::Free(log);
    }

    // Parents a new control to the form unless told otherwise, so the form deletes it; widgets
    // need a QWidget parent and a grid column needs its table view.
    template <class W>
    W* Add(const char* Name, QObject* Parent = nullptr)
    {
        QObject* parent = Parent ? Parent : form.get();
        W* w;
        if constexpr (std::is_base_of_v<QWidget, W>)
            w = new W(qobject_cast<QWidget*>(parent));
        else if constexpr (std::is_same_v<W, gui::TGridColumn>)
            w = new W(qobject_cast<gui::TGridTableView*>(parent));
        else
            w = new W(parent);
        w->setObjectName(Name);
        return w;
    }
    // Call the routines directly through QtComponent, without the translator's walk over owned
    // components; in these tests the dictionary answers an unlisted text as T(text).
    bool QG(QObject* Object) { return DXQGCompTrans(QtComponent(Object), translator, log); }
    bool B(QObject* Object) { return DXBCompTrans(QtComponent(Object), translator, log); }

    TCodeLog* log = nullptr;
    TDictTranslate* translator = nullptr;
    std::unique_ptr<QWidget> form;
};

TEST_F(DXCompTransTest, PartsOfOurCompositeWidgetsAreHandledThroughTheirContainer)
{
    auto* checkList = Add<gui::TCheckListBox>("clbOptions");
    checkList->AddItem("Alpha");
    checkList->InnerList()->setObjectName("InnerList");
    // The inner list is claimed, yet its item stays "Alpha" until the container itself is
    // translated below.
    EXPECT_TRUE(QG(checkList->InnerList()));
    EXPECT_EQ(checkList->ItemText(0), "Alpha");
    auto* plainList = Add<QListWidget>("lstPlain");
    plainList->addItem("Beta");
    // A list outside a TCheckListBox is left to the default rules, and nothing changes.
    EXPECT_FALSE(QG(plainList));
    EXPECT_EQ(plainList->item(0)->text(), "Beta");

    auto* checks = Add<gui::TCheckGroup>("cgFlags");
    checks->SetItems({"Bold", ""});
    checks->ItemButton(0)->setObjectName("cbBold");
    // A button of the group is claimed unchanged; the group translates it.
    EXPECT_TRUE(QG(checks->ItemButton(0)));
    EXPECT_EQ(checks->ItemCaption(0), "Bold");
    // With an entry for the empty text, the empty item shows that empty captions are passed on
    // too.
    translator->Dict[""] = "(empty)";
    EXPECT_TRUE(QG(checks));
    EXPECT_EQ(checks->Items(), QStringList({"T(Bold)", "(empty)"}));  // every item, the empty one too

    auto* radios = Add<gui::TRadioGroup>("rgKind");
    radios->SetItems({"One"});
    radios->ItemButton(0)->setObjectName("rbOne");
    EXPECT_TRUE(QG(radios->ItemButton(0)));
    EXPECT_EQ(radios->ItemCaption(0), "One");
    EXPECT_FALSE(QG(Add<QRadioButton>("rbLoose")));  // left to the default rules

    EXPECT_TRUE(QG(checkList));
    EXPECT_EQ(checkList->ItemText(0), "T(Alpha)");
}

TEST_F(DXCompTransTest, GridBandsAndColumnsAreTranslatedEmptyCaptionsToo)
{
    auto* grid = Add<gui::TGrid>("grdPeople");
    grid->setToolTip("Grid hint");
    auto* banded = Add<gui::TGridBandedTableView>("viewBanded", grid);
    banded->AddBand("Person");
    banded->AddBand("");
    auto* column = Add<gui::TGridColumn>("colName", banded);
    column->SetCaption("");
    translator->Dict[""] = "(no caption)";
    grid->SetView(banded);

    EXPECT_TRUE(QG(banded));
    EXPECT_EQ(banded->BandCaption(0), "T(Person)");
    EXPECT_EQ(banded->BandCaption(1), "(no caption)");
    EXPECT_TRUE(QG(column));
    EXPECT_EQ(column->Caption(), "(no caption)");
    // The grid's header shows the translated column caption.
    EXPECT_EQ(grid->HeaderCaption(0), "(no caption)");
    EXPECT_TRUE(QG(grid));
    EXPECT_EQ(grid->toolTip(), "T(Grid hint)");

    auto* plainView = Add<gui::TGridTableView>("viewPlain", grid);
    // A plain table view, not banded, matches no row.
    EXPECT_FALSE(QG(plainView));
}

TEST_F(DXCompTransTest, BarItemsFollowTheirActionAndTheManagerKeepsItsBars)
{
    auto* action = Add<QAction>("actPrint");
    action->setText("&Print");
    action->setToolTip("Print hint");
    auto* linked = Add<gui::TBarItem>("biPrint");
    linked->SetAction(action);
    // With an action linked, the item keeps the action's text and hint, and "&Print" is never sent
    // to the translator.
    EXPECT_TRUE(B(linked));
    EXPECT_EQ(linked->text(), "&Print");
    EXPECT_EQ(linked->toolTip(), "Print hint");
    EXPECT_EQ(translator->Calls.count("&Print"), 0u);

    auto* own = Add<gui::TBarItem>("biOwn");
    own->setText("Own");
    own->setToolTip("Own hint");
    // Without an action, the item's own text and hint are translated.
    EXPECT_TRUE(B(own));
    EXPECT_EQ(own->text(), "T(Own)");
    EXPECT_EQ(own->toolTip(), "T(Own hint)");

    auto* manager = Add<gui::TBarManager>("bmBars");
    auto* bar = Add<QToolBar>("tbStandard");
    bar->setWindowTitle("Standard");
    manager->AddBar(bar);
    // Manager and toolbar are both claimed, and the toolbar's title stays as it was.
    EXPECT_TRUE(B(manager));
    EXPECT_TRUE(B(bar));
    EXPECT_EQ(bar->windowTitle(), "Standard");

    auto* status = Add<QStatusBar>("sbMain");
    status->setToolTip("Status hint");
    status->showMessage("Ready");
    // Only the hint is translated; the shown message stays.
    EXPECT_TRUE(B(status));
    EXPECT_EQ(status->toolTip(), "T(Status hint)");
    EXPECT_EQ(status->currentMessage(), "Ready");

    auto* dock = Add<QDockWidget>("dockTree");
    dock->setWindowTitle("Regions");
    EXPECT_TRUE(B(dock));
    EXPECT_EQ(dock->windowTitle(), "T(Regions)");
    EXPECT_EQ(dock->toggleViewAction()->text(), "T(Regions)");
}

TEST_F(DXCompTransTest, EditorsKeepTheirSelectionAndSortingAndTranslateTheirTexts)
{
    auto* combo = Add<QComboBox>("cboColour");
    combo->addItems({"Red", "Green", "Blue"});
    combo->setCurrentIndex(2);
    // The selection is kept while the item texts are translated.
    EXPECT_TRUE(QG(combo));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->itemText(2), "T(Blue)");

    auto* edit = Add<QLineEdit>("edtCity");
    edit->setText("Paris");
    auto* completer = new QCompleter(new QStringListModel({"Amsterdam", "Berlin"}, edit), edit);
    completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    edit->setCompleter(completer);
    EXPECT_TRUE(QG(edit));
    // The completer's sorting setting is put back and its items translated; only the edit's own
    // text is recorded as a value.
    EXPECT_EQ(completer->modelSorting(), QCompleter::CaseSensitivelySortedModel);
    EXPECT_EQ(completer->model()->index(1, 0).data().toString(), "T(Berlin)");
    EXPECT_EQ(edit->text(), "T(Paris)");
    EXPECT_EQ(translator->Values, std::vector<std::string>{"Paris"});

    auto* memo = Add<QPlainTextEdit>("memNote");
    memo->setPlainText("Typed by the user");
    // A plain-text editor is claimed with its content untouched.
    EXPECT_TRUE(QG(memo));
    EXPECT_EQ(memo->toPlainText(), "Typed by the user");

    auto* tabs = Add<QTabBar>("tcViews");
    tabs->addTab("List");
    tabs->setToolTip("Tabs hint");
    // Tab texts are translated; the tab bar's tooltip is not.
    EXPECT_TRUE(QG(tabs));
    EXPECT_EQ(tabs->tabText(0), "T(List)");
    EXPECT_EQ(tabs->toolTip(), "Tabs hint");
}

TEST_F(DXCompTransTest, NamedPackClassesAndUnknownComponents)
{
    // Made without an owner, so they are destroyed by hand at the end.
    auto* styles = new TcxStyleRepository(nullptr);
    auto* unknown = new TUnknownThing(nullptr);
    EXPECT_TRUE(DXBCompTrans(styles, translator, log));
    EXPECT_TRUE(DXQGCompTrans(styles, translator, log));
    EXPECT_FALSE(DXBCompTrans(unknown, translator, log));
    EXPECT_FALSE(DXQGCompTrans(unknown, translator, log));
    // The chained hook gives false too, since both routines do.
    EXPECT_FALSE(DXCompTrans(unknown, translator, log));
    rtl::Destroy(styles);
    rtl::Destroy(unknown);
}

TEST_F(DXCompTransTest, TheChainedHookAndTheRulesTranslateAWholeForm)
{
    // The translator walks the whole form: the hook claims the grid parts, and the loose list
    // falls through to the default list-box rule.
    translator->SetCompTransHook(DXCompTrans);
    translator->SetCompTransRules(CompTransRules);
    auto* grid = Add<gui::TGrid>("grdData");
    auto* view = Add<gui::TGridBandedTableView>("viewData", grid);
    view->AddBand("Totals");
    Add<gui::TGridColumn>("colAmount", view)->SetCaption("Amount");
    auto* loose = Add<QListWidget>("lstLoose");
    loose->addItem("Item");
    form->setWindowTitle("Data");
    translator->Translate(QtComponent(form.get()));
    EXPECT_EQ(form->windowTitle(), "T(Data)");
    EXPECT_EQ(view->BandCaption(0), "T(Totals)");
    EXPECT_EQ(view->Column(0)->Caption(), "T(Amount)");
    EXPECT_EQ(loose->item(0)->text(), "T(Item)");  // the default list-box rule
    EXPECT_EQ(log->Count(999958), 0);
}

}  // namespace
