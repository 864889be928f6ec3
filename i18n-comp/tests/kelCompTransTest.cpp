// The component rules on a small offscreen form holding one component of each
// kind: what is translated, what is left alone, and the walk.
#include "kelCompTransDB.h"

#include "ClassBuilder.h"
#include "CompTestSupport.h"
#include "Component.h"
#include "Widgets.h"
#include "kelQtComponent.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWizard>

#include <memory>

// A class of the program with a string property of its own.
class TGreeter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Greeting READ Greeting WRITE SetGreeting)
    Q_PROPERTY(QString Farewell READ Farewell WRITE SetFarewell)
public:
    // The test names its instance, which makes it a component that none of the specific rules
    // claims, so it reaches the last rule.
    explicit TGreeter(QObject* Parent) : QObject(Parent) {}
    QString Greeting() const { return FGreeting; }
    void SetGreeting(const QString& Value) { FGreeting = Value; }
    QString Farewell() const { return FFarewell; }
    void SetFarewell(const QString& Value) { FFarewell = Value; }

private:
    // Greeting starts non-empty so the last rule has a string property to translate (the first
    // test expects T(Hello)); Farewell starts empty.
    QString FGreeting = "Hello";
    QString FFarewell;
};

// Runtime components of a data module.
namespace comptest {

// A runtime component with two string properties: the data-module test expects Caption translated,
// the empty Remark left empty and the Name unchanged.
class TNote : public rtl::TComponent {
    RTL_DECLARE_CLASS(TNote)
public:
    using rtl::TComponent::TComponent;
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    std::string Remark() const { return FRemark; }
    void SetRemark(const std::string& Value) { FRemark = Value; }

private:
    std::string FCaption = "Note";
    std::string FRemark;
};

// Holds nothing itself; TMyQuery derives from it, giving IsOrInherits a chain of TMyQuery,
// TIBQuery and TComponent to match against.
class TIBQuery : public rtl::TComponent {
    RTL_DECLARE_CLASS(TIBQuery)
public:
    using rtl::TComponent::TComponent;
};

// Its SQL text must come through a walk of the data module unchanged, and the query must not reach
// the last rule.
class TMyQuery : public TIBQuery {
    RTL_DECLARE_CLASS(TMyQuery)
public:
    using TIBQuery::TIBQuery;
    std::string SQL() const { return FSQL; }
    void SetSQL(const std::string& Value) { FSQL = Value; }

private:
    std::string FSQL = "select * from people";
};

}  // namespace comptest

using comptest::TIBQuery;
using comptest::TMyQuery;
using comptest::TNote;

// Registers each class with its parent class and its string properties; TIBQuery registers none of
// its own.
RTL_IMPLEMENT_CLASS(TNote, rtl::TComponent,
                    .Property("Caption", &TNote::Caption, &TNote::SetCaption)
                    .Property("Remark", &TNote::Remark, &TNote::SetRemark))
RTL_IMPLEMENT_CLASS(TIBQuery, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TMyQuery, TIBQuery, .Property("SQL", &TMyQuery::SQL, &TMyQuery::SetSQL))

namespace {

// Parents the new widget to Parent only when Parent is a widget (qobject_cast gives nil
// otherwise), then names it, which is what makes it a component of the walk.
template <class W>
W* Make(QObject* Parent, const char* Name)
{
    W* w = new W(qobject_cast<QWidget*>(Parent));
    w->setObjectName(Name);
    return w;
}

// Each test gets a fresh log, a dictionary translator with CompTransRules installed, and a form
// holding one named component of each kind.
class CompTransTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is made first because the translator is built on it; the rules are installed
        // before the form is built and walked.
        log = rtl::New<TCodeLog>();
        translator = rtl::New<TDictTranslate>(log);
        translator->SetCompTransRules(CompTransRules);
        BuildForm();
    }
    void TearDown() override
    {
        // The form is destroyed first, while the translator and log still exist; then the
        // translator, and last the log it writes to.
        form.reset();
        rtl::Free(translator);
        rtl::Free(log);
    }

    void BuildForm();
    // Starts the walk at the form's handle; the translator goes on to every component the form
    // owns.
    void Translate() { translator->Translate(QtComponent(form.get())); }
    template <class W>
    W* Find(const char* Name)
    {
        // findChild searches the whole tree, so nested widgets and actions are found; a missing
        // name is recorded as a failure and nil comes back.
        W* w = form->findChild<W*>(Name);
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    // True once the translator was asked for Text at all, whatever it answered.
    bool Asked(const std::string& Text) const { return translator->Calls.count(Text) != 0; }

    TCodeLog* log = nullptr;
    TDictTranslate* translator = nullptr;
    std::unique_ptr<QWidget> form;
    // Counts the combo box's currentIndexChanged signals, to show that no change handler runs
    // while the rules work.
    int comboChanges = 0;
};

void CompTransTest::BuildForm()
{
    // Besides the texts each rule must translate, the form holds cases that must be left alone: a
    // dash action, a scroll bar tip, a splitter tip, the tool bar's title, the font dialog's
    // title, the radio group's items, the labelled edit's text and the inner frame's tip.
    form = std::make_unique<QWidget>();
    form->setObjectName("MainForm");
    form->setWindowTitle("Main form");
    form->setToolTip("Main hint");

    auto* menuBar = Make<QMenuBar>(form.get(), "MainMenu");
    auto* file = Make<QMenu>(menuBar, "mnuFile");
    file->setTitle("&File");
    menuBar->addMenu(file);
    auto* open = new QAction("&Open", form.get());
    open->setObjectName("actOpen");
    open->setToolTip("Open hint");
    file->addAction(open);
    QAction* separator = file->addSeparator();
    separator->setObjectName("mnuSep");
    // An action whose text is a single dash: the test expects its tool tip kept as it is and never
    // even asked for.
    auto* dash = new QAction("-", form.get());
    dash->setObjectName("mnuDash");
    dash->setToolTip("Dash hint");
    file->addAction(dash);

    Make<QLabel>(form.get(), "lblName")->setText("Name");
    auto* edit = Make<QLineEdit>(form.get(), "edtName");
    edit->setText("Value");
    edit->setToolTip("Edit hint");
    Make<QPlainTextEdit>(form.get(), "memNotes")->setPlainText("\n  Notes here \n\n");

    // Save has a text and tool tip of its own, so the button linked to it shows the action's
    // translations rather than texts of its own.
    auto* save = new QAction("&Save", form.get());
    save->setObjectName("actSave");
    save->setToolTip("Save hint");
    auto* linked = Make<QPushButton>(form.get(), "btnLinked");
    gui::LinkButtonAction(linked, save);
    // Blank has neither text nor tool tip, so btnFree's own text and tool tip are the ones
    // translated.
    auto* blank = new QAction(form.get());
    blank->setObjectName("actBlank");
    auto* free = Make<QPushButton>(form.get(), "btnFree");
    gui::LinkButtonAction(free, blank);
    free->setText("Free");
    free->setToolTip("Free hint");

    Make<QCheckBox>(form.get(), "chkA")->setText("Check");
    Make<QRadioButton>(form.get(), "rbA")->setText("Radio");
    Make<QListWidget>(form.get(), "lstItems")->addItems({"One", "Two"});
    auto* combo = Make<QComboBox>(form.get(), "cboPick");
    combo->addItems({"Red", "Green", "Blue"});
    // Index 2 is selected before the counter is connected, so only a change made during
    // translation would count; the test expects none and the index still 2.
    combo->setCurrentIndex(2);
    QObject::connect(combo, &QComboBox::currentIndexChanged, [this] { ++comboChanges; });
    Make<QScrollBar>(form.get(), "sbV")->setToolTip("Scroll hint");
    Make<QGroupBox>(form.get(), "grpBox")->setTitle("Group");
    // The test expects the group's title translated and its items Yes and No left as they are.
    auto* radios = Make<gui::TRadioGroup>(form.get(), "rgChoice");
    radios->setTitle("Choice");
    radios->SetItems({"Yes", "No"});
    Make<gui::TPanel>(form.get(), "pnlTop")->SetCaption("Panel");
    auto* group = new QActionGroup(form.get());
    group->setObjectName("alMain");

    auto* cells = Make<QTableWidget>(form.get(), "sgGrid");
    cells->setRowCount(1);
    cells->setColumnCount(2);
    cells->setHorizontalHeaderItem(0, new QTableWidgetItem("Head A"));
    cells->setVerticalHeaderItem(0, new QTableWidgetItem("Row 1"));
    cells->setItem(0, 0, new QTableWidgetItem("Cell A"));
    cells->setItem(0, 1, new QTableWidgetItem("Cell B"));

    // With mask 99-99 the text 1231 shows as 12-31; the first test maps the mask to 99.99, after
    // which the text reads 12.31.
    auto* masked = Make<QLineEdit>(form.get(), "meDate");
    masked->setInputMask("99-99");
    masked->setText("1231");
    auto* image = Make<QLabel>(form.get(), "imgLogo");
    QPixmap pixmap(4, 4);
    pixmap.fill();
    image->setPixmap(pixmap);
    image->setToolTip("Logo hint");
    Make<QFrame>(form.get(), "bvlLine")->setToolTip("Bevel hint");
    Make<QSplitter>(form.get(), "splMain")->setToolTip("Splitter hint");
    // The label beside the edit is translated; the edit's own text Paris is left alone.
    auto* labelled = Make<gui::TLabeledEdit>(form.get(), "ledCity");
    labelled->EditLabel()->setText("City");
    labelled->SetText("Paris");

    // The open action is reachable through the menu, the tool bar and the bar manager's bars, yet
    // the first test expects each text asked for only once.
    auto* bars = new gui::TBarManager(form.get());
    bars->setObjectName("bmMain");
    auto* toolBar = Make<QToolBar>(form.get(), "tbMain");
    toolBar->setWindowTitle("Standard");
    // An action without an object name is no component, yet the first test expects its text
    // translated, while the bar's window title Standard is left alone.
    toolBar->addAction("Unnamed tool");
    toolBar->addAction(open);
    bars->AddBar(toolBar);
    bars->AddBar(menuBar);

    auto* tabBar = Make<QTabBar>(form.get(), "tcTabs");
    tabBar->addTab("First");
    tabBar->addTab("Second");
    auto* pages = Make<QTabWidget>(form.get(), "pcPages");
    pages->setToolTip("Pages hint");
    // Created without a parent; addTab reparents it into the tab widget, and its caption and hint
    // live in its tab's text and tool tip.
    auto* page = new QWidget;
    page->setObjectName("tsPage1");
    pages->addTab(page, "Page one");
    pages->setTabToolTip(0, "Page hint");
    Make<QTextEdit>(form.get(), "reRich")->setPlainText("Rich one\nRich two");
    Make<QProgressBar>(form.get(), "pbWork")->setToolTip("Progress hint");
    Make<QSpinBox>(form.get(), "udCount")->setToolTip("Count hint");
    Make<QKeySequenceEdit>(form.get(), "hkKey")->setToolTip("Key hint");
    auto* tree = Make<QTreeWidget>(form.get(), "tvTree");
    tree->setHeaderHidden(true);
    // Header hidden; items are expected translated down to the child level (Leaf).
    auto* root = new QTreeWidgetItem(tree, {"Root"});
    new QTreeWidgetItem(root, {"Leaf"});
    auto* list = Make<QTreeWidget>(form.get(), "lvList");
    list->setColumnCount(2);
    list->setHeaderLabels({"Col A", "Col B"});
    new QTreeWidgetItem(list, {"Item 1", "Sub 1"});
    auto* tool = Make<QToolButton>(form.get(), "tbtnTool");
    tool->setText("Tool");
    tool->setToolTip("Tool hint");
    auto* status = Make<QStatusBar>(form.get(), "sbStatus");
    status->showMessage("Ready");
    // The unnamed label is no component of its own, yet the first test expects its text translated
    // along with the status message.
    status->addWidget(new QLabel("Panel text"));
    auto* timer = new QTimer(form.get());
    timer->setObjectName("tmrTick");
    auto* dataGrid = Make<QTableView>(form.get(), "dbgPeople");
    // The data grid's only text is the model's column header, Amount.
    auto* model = new QStandardItemModel(0, 1, dataGrid);
    model->setHorizontalHeaderLabels({"Amount"});
    dataGrid->setModel(model);
    // The first test expects this file dialog's title translated, while the font dialog's title
    // below is left alone.
    auto* dialog = Make<QFileDialog>(form.get(), "dlgOpen");
    dialog->setWindowTitle("Open file");
    Make<QFontDialog>(form.get(), "dlgFont")->setWindowTitle("Font title");
    auto* greeter = new TGreeter(form.get());
    greeter->setObjectName("greeter");
    // A plain named widget: its tool tip stays as it is, while the label inside it is translated.
    auto* frame = Make<QWidget>(form.get(), "frmInner");
    frame->setToolTip("Frame hint");
    Make<QLabel>(frame, "lblInFrame")->setText("Inner");
    // Not named, so not a component; its named child lblDeep is still reached, because the walk
    // passes through unnamed objects.
    auto* unnamed = new QWidget(form.get());
    Make<QLabel>(unnamed, "lblDeep")->setText("Deep");
}

TEST_F(CompTransTest, EachKindHasItsTextsTranslatedAndTheRestLeftAlone)
{
    // Only the input mask has a dictionary entry; every other text comes back as T(text).
    translator->Dict["99-99"] = "99.99";
    Translate();
    auto text = [&](const char* name) { return Find<QWidget>(name)->property("text").toString(); };
    auto tip = [&](const char* name) { return Find<QWidget>(name)->toolTip(); };

    EXPECT_EQ(form->windowTitle(), "T(Main form)");
    EXPECT_EQ(form->toolTip(), "T(Main hint)");
    EXPECT_EQ(Find<QMenu>("mnuFile")->title(), "T(&File)");
    EXPECT_EQ(Find<QAction>("actOpen")->text(), "T(&Open)");
    EXPECT_EQ(Find<QAction>("actOpen")->toolTip(), "T(Open hint)");
    EXPECT_EQ(Find<QAction>("mnuDash")->toolTip(), "Dash hint");  // a separator is left alone
    EXPECT_FALSE(Asked("Dash hint"));
    EXPECT_EQ(text("lblName"), "T(Name)");
    EXPECT_EQ(text("edtName"), "T(Value)");
    EXPECT_EQ(tip("edtName"), "T(Edit hint)");
    // The text is sent as the value Notes here, without the surrounding line breaks and spaces,
    // and the result replaces the whole text.
    EXPECT_EQ(Find<QPlainTextEdit>("memNotes")->toPlainText(), "T(Notes here)");
    EXPECT_EQ(text("chkA"), "T(Check)");
    EXPECT_EQ(text("rbA"), "T(Radio)");
    EXPECT_EQ(Find<QListWidget>("lstItems")->item(1)->text(), "T(Two)");
    auto* combo = Find<QComboBox>("cboPick");
    EXPECT_EQ(combo->itemText(0), "T(Red)");
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(comboChanges, 0);  // no change handler ran
    EXPECT_EQ(tip("sbV"), "Scroll hint");
    EXPECT_FALSE(Asked("Scroll hint"));
    EXPECT_EQ(Find<QGroupBox>("grpBox")->title(), "T(Group)");
    auto* radios = Find<gui::TRadioGroup>("rgChoice");
    EXPECT_EQ(radios->title(), "T(Choice)");
    EXPECT_EQ(radios->Items(), QStringList({"Yes", "No"}));
    EXPECT_EQ(Find<gui::TPanel>("pnlTop")->Caption(), "T(Panel)");
    auto* cells = Find<QTableWidget>("sgGrid");
    EXPECT_EQ(cells->horizontalHeaderItem(0)->text(), "T(Head A)");
    EXPECT_EQ(cells->verticalHeaderItem(0)->text(), "T(Row 1)");
    EXPECT_EQ(cells->item(0, 1)->text(), "T(Cell B)");
    EXPECT_EQ(Find<QLineEdit>("meDate")->inputMask(), "99.99");
    // Traced: 1231 under 99-99 reads 12-31; after the mask becomes 99.99 the text reads 12.31,
    // which goes through TranslateValue and comes back unchanged.
    EXPECT_EQ(Find<QLineEdit>("meDate")->text(), "12.31");  // the mask keeps what fits
    EXPECT_EQ(tip("imgLogo"), "T(Logo hint)");
    EXPECT_EQ(tip("bvlLine"), "T(Bevel hint)");
    EXPECT_EQ(tip("splMain"), "Splitter hint");
    auto* labelled = Find<gui::TLabeledEdit>("ledCity");
    EXPECT_EQ(labelled->EditLabel()->text(), "T(City)");
    EXPECT_EQ(labelled->Text(), "Paris");
    EXPECT_EQ(Find<QToolBar>("tbMain")->windowTitle(), "Standard");
    EXPECT_EQ(Find<QToolBar>("tbMain")->actions().at(0)->text(), "T(Unnamed tool)");
    EXPECT_EQ(Find<QTabBar>("tcTabs")->tabText(1), "T(Second)");
    auto* pages = Find<QTabWidget>("pcPages");
    EXPECT_EQ(pages->toolTip(), "T(Pages hint)");
    EXPECT_EQ(pages->tabText(0), "T(Page one)");
    EXPECT_EQ(pages->tabToolTip(0), "T(Page hint)");
    EXPECT_EQ(Find<QTextEdit>("reRich")->toPlainText(), "T(Rich one\nRich two)");
    EXPECT_EQ(tip("pbWork"), "T(Progress hint)");
    EXPECT_EQ(tip("udCount"), "T(Count hint)");
    EXPECT_EQ(tip("hkKey"), "T(Key hint)");
    auto* tree = Find<QTreeWidget>("tvTree");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "T(Leaf)");
    auto* list = Find<QTreeWidget>("lvList");
    EXPECT_EQ(list->headerItem()->text(1), "T(Col B)");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "T(Sub 1)");
    EXPECT_EQ(text("tbtnTool"), "T(Tool)");
    auto* status = Find<QStatusBar>("sbStatus");
    EXPECT_EQ(status->currentMessage(), "T(Ready)");
    EXPECT_EQ(status->findChild<QLabel*>()->text(), "T(Panel text)");
    auto* model = Find<QTableView>("dbgPeople")->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "T(Amount)");
    EXPECT_EQ(Find<QFileDialog>("dlgOpen")->windowTitle(), "T(Open file)");
    EXPECT_EQ(Find<QFontDialog>("dlgFont")->windowTitle(), "Font title");
    auto* greeter = form->findChild<TGreeter*>("greeter");
    EXPECT_EQ(greeter->Greeting(), "T(Hello)");
    EXPECT_EQ(greeter->objectName(), "greeter");
    EXPECT_EQ(tip("frmInner"), "Frame hint");
    EXPECT_EQ(text("lblInFrame"), "T(Inner)");
    EXPECT_EQ(text("lblDeep"), "T(Deep)");

    // Every text once, though an action is in a menu, a tool bar and the bar
    // manager's bars.
    for (const auto& [asked, count] : translator->Calls) {
        // Empty texts are skipped here, as the rules may ask for them more than once.
        if (!asked.empty()) {
            EXPECT_EQ(count, 1) << asked;
        }
    }
    // Values go as values.
    EXPECT_EQ(translator->Values, (std::vector<std::string>{"Value", "Notes here", "99-99", "12.31", "Rich one\nRich two"}));
}

TEST_F(CompTransTest, AButtonLinkedToAnActionGetsItsTextsThroughTheAction)
{
    Translate();
    auto* linked = Find<QPushButton>("btnLinked");
    EXPECT_EQ(linked->text(), "T(&Save)");  // the action's translation, through the link
    EXPECT_EQ(linked->toolTip(), "T(Save hint)");
    // One call for &Save, though both the action and the linked button show it.
    EXPECT_EQ(translator->Calls["&Save"], 1);
    // The action has no texts of its own: the button's are translated.
    auto* free = Find<QPushButton>("btnFree");
    EXPECT_EQ(free->text(), "T(Free)");
    EXPECT_EQ(free->toolTip(), "T(Free hint)");
}

TEST_F(CompTransTest, ComponentsThatReachTheLastRuleAreLogged)
{
    Translate();
    // Exactly one message of code 999958 also shows that every other named component on the form
    // matched an earlier rule.
    EXPECT_EQ(log->Count(999958), 1);  // the greeter
    // With string translation off, the greeting keeps its new value, but the component still
    // reaches the last rule and is logged once.
    translator->SetStringTransEnabled(false);
    auto* greeter = form->findChild<TGreeter*>("greeter");
    greeter->SetGreeting("Again");
    log->Messages.clear();
    Translate();
    EXPECT_EQ(greeter->Greeting(), "Again");
    EXPECT_EQ(log->Count(999958), 1);
}

// A hook that claims only the group box and answers false for everything else, nil included.
bool HookCalls(TkelComponent Component, IkelTranslator*, TkelLog*)
{
    QObject* object = QtObject(Component);
    return object && object->objectName() == "grpBox";
}

TEST_F(CompTransTest, AComponentTheHookHandlesIsLeftToItButWhatItOwnsIsWalked)
{
    auto* inner = Make<QCheckBox>(Find<QGroupBox>("grpBox"), "chkInner");
    inner->setText("Inner check");
    translator->SetCompTransHook(HookCalls);
    Translate();
    // The hook claimed the group box, so its title is not translated, yet the check box it owns is
    // still walked and translated.
    EXPECT_EQ(Find<QGroupBox>("grpBox")->title(), "Group");
    EXPECT_EQ(inner->text(), "T(Inner check)");
}

TEST_F(CompTransTest, DefaultCompTransInstallsTheRulesAndWalks)
{
    // With no rules installed, DefaultCompTrans installs CompTransRules itself, reports the form
    // as handled, and translates as usual.
    translator->SetCompTransRules(nullptr);
    EXPECT_TRUE(DefaultCompTrans(QtComponent(form.get()), translator, log));
    EXPECT_EQ(translator->CompTransRules(), &CompTransRules);
    EXPECT_EQ(Find<QLabel>("lblName")->text(), "T(Name)");
}

TEST_F(CompTransTest, DialogsAndWizardPagesAreFormsAndFloatingBarsAreNot)
{
    auto* dialog = Make<QDialog>(form.get(), "dlgAbout");
    dialog->setWindowTitle("About");
    auto* wizard = Make<QWizard>(form.get(), "wizImport");
    auto* page = Make<QWizardPage>(wizard, "pgStart");
    Make<QLabel>(page, "lblStart")->setText("Start");
    wizard->addPage(page);
    auto* toolBar = Find<QToolBar>("tbMain");
    // Floating makes the tool bar a window, but its title is still left alone; a plain dialog's
    // title and a wizard page's label are translated.
    toolBar->setWindowFlags(Qt::Tool);  // floating: a window, still a tool bar
    Translate();
    EXPECT_EQ(dialog->windowTitle(), "T(About)");
    EXPECT_EQ(form->findChild<QLabel*>("lblStart")->text(), "T(Start)");
    EXPECT_EQ(toolBar->windowTitle(), "Standard");
}

TEST_F(CompTransTest, AComponentFreedBetweenTwoWalksIsNotVisited)
{
    Translate();
    // Deleting lblDeep leaves the form's child count as it was; the second walk must still not
    // visit it, and it must reach the label added later inside frmInner.
    delete Find<QLabel>("lblDeep");  // below an unnamed widget: the form's children stay as they were
    auto* late = Make<QLabel>(Find<QWidget>("frmInner"), "lblLate");
    late->setText("Late");
    Translate();
    EXPECT_EQ(late->text(), "T(Late)");
    EXPECT_EQ(form->findChild<QLabel*>("lblDeep"), nullptr);
}

// What changed on a form after its first translation is reached by the
// second: a widget added inside an unnamed container (the form's own children
// unchanged), a widget named only after the first walk, on the form and inside
// an unnamed container.
TEST_F(CompTransTest, ASecondWalkReachesWidgetsAddedOrNamedSinceTheFirst)
{
    // Both labels start without a name, so the first walk leaves them alone; naming them
    // afterwards makes the second walk translate them.
    auto* box = new QWidget(form.get());  // unnamed, before the first walk
    auto* namedLater = new QLabel("Named later", box);
    auto* onForm = new QLabel("On the form", form.get());
    Translate();
    EXPECT_EQ(namedLater->text(), "Named later");
    EXPECT_EQ(onForm->text(), "On the form");

    auto* added = Make<QLabel>(Find<QLabel>("lblDeep")->parentWidget(), "lblAdded");
    added->setText("Added");
    namedLater->setObjectName("lblNamedLater");
    onForm->setObjectName("lblOnForm");
    Translate();
    EXPECT_EQ(added->text(), "T(Added)");
    EXPECT_EQ(namedLater->text(), "T(Named later)");
    EXPECT_EQ(onForm->text(), "T(On the form)");
    // Each component once per walk.
    EXPECT_EQ(translator->Calls["Deep"], 1);
    EXPECT_EQ(translator->Calls["T(Deep)"], 1);
}

TEST_F(CompTransTest, RichEditLinesBeyondTheEditorAreAppended)
{
    auto* rich = Find<QTextEdit>("reRich");
    // Two lines become three: the first walk gives Een, Twee, Drie, with the extra line appended.
    translator->Dict["Rich one\nRich two"] = "Een\nTwee\nDrie";
    Translate();
    EXPECT_EQ(rich->toPlainText(), "Een\nTwee\nDrie");
    // Traced: the second answer, Alleen, has one line; it replaces only the first line, leaving
    // Alleen, Twee, Drie.
    translator->Dict["Een\nTwee\nDrie"] = "Alleen";
    Translate();
    EXPECT_EQ(rich->toPlainText(), "Alleen\nTwee\nDrie");
}

TEST(CompTransRoutines, IsOrInheritsComparesClassNamesWithoutCase)
{
    // A runtime component is passed as it stands; its own name, its parent class in any case and
    // TComponent all match, and an unrelated class does not.
    auto* query = new TMyQuery(nullptr);
    EXPECT_TRUE(IsOrInherits(query, "tibquery"));
    EXPECT_TRUE(IsOrInherits(query, "TMYQUERY"));
    EXPECT_TRUE(IsOrInherits(query, "TComponent"));
    EXPECT_FALSE(IsOrInherits(query, "TIBTable"));
    rtl::Destroy(query);

    QPushButton button;
    EXPECT_TRUE(IsOrInherits(QtComponent(&button), "qabstractbutton"));
    EXPECT_FALSE(IsOrInherits(QtComponent(&button), "QLineEdit"));
    gui::TPanel panel;
    // A class in a namespace matches both with and without the gui prefix.
    EXPECT_TRUE(IsOrInherits(QtComponent(&panel), "TPanel"));
    EXPECT_TRUE(IsOrInherits(QtComponent(&panel), "gui::TPanel"));
}

TEST(CompTransRoutines, TransActionCompTranslatesWhatTheActionDoesNotSupply)
{
    TCodeLog* log = rtl::New<TCodeLog>();
    TDictTranslate* translator = rtl::New<TDictTranslate>(log);
    std::string caption;
    std::string hint = "Hint";
    // With no action, the empty caption is never asked for and the hint is translated.
    TransActionComp(nullptr, caption, hint, translator);
    EXPECT_EQ(caption, "");
    EXPECT_EQ(hint, "T(Hint)");
    EXPECT_EQ(translator->Calls.count(""), 0u);

    QAction withText("Own");
    caption = "Caption";
    hint = "Hint";
    // The action's text Own covers the caption, so it is kept; the hint is still translated,
    // because the action has no tool tip of its own.
    TransActionComp(&withText, caption, hint, translator);
    EXPECT_EQ(caption, "Caption");
    EXPECT_EQ(hint, "T(Hint)");  // the action's tool tip is only derived from its text
    withText.setToolTip("Own hint");
    hint = "Hint";
    // Once the action has a tool tip of its own, the hint is left unchanged.
    TransActionComp(&withText, caption, hint, translator);
    EXPECT_EQ(hint, "Hint");
    rtl::Free(translator);
    rtl::Free(log);
}

TEST(CompTransRoutines, DataModulesAreWalkedAndDataAccessIsLeftAlone)
{
    TCodeLog* log = rtl::New<TCodeLog>();
    TDictTranslate* translator = rtl::New<TDictTranslate>(log);
    translator->SetCompTransRules(CompTransRules);
    auto* module = new rtl::TComponent(nullptr);
    module->SetName("dmMain");
    auto* note = new TNote(module);
    note->SetName("Note1");
    auto* query = new TMyQuery(module);
    query->SetName("qryPeople");
    // The module and the note both reach the last rule (two messages), and the note's Caption is
    // still translated; the query is handled by an earlier rule and its SQL stays as it is.
    translator->Translate(module);
    EXPECT_EQ(note->Caption(), "T(Note)");
    EXPECT_EQ(note->Remark(), "");
    EXPECT_EQ(note->Name(), "Note1");
    EXPECT_EQ(query->SQL(), "select * from people");
    EXPECT_EQ(log->Count(999958), 2);  // the module and the note
    rtl::Destroy(module);
    rtl::Free(translator);
    rtl::Free(log);
}

}  // namespace

#include "kelCompTransTest.moc"
