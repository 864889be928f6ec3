// The selection dialog over report tabs in a payroll database: showing or
// not, OK and Cancel, preselection and the values handed back, the filter
// panel, custom-filter editors, the check column and the grid's actions.
#include "un_wobSelectionForm.h"

#include "DataSet.h"
#include "DateField.h"
#include "DateUtils.h"
#include "Fields.h"
#include "GuiText.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "MessageSeam.h"
#include "tests/GuiTestSupport.h"
#include "StringList.h"
#include "UniKv.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"
#include "tests/PayrollTestDatabase.h"
#include "un_wobColumnFilter.h"
#include "un_wobDBGrid.h"
#include "un_wobGridGrouping.h"
#include "un_wobHtml.h"
#include "un_wobSelectionLayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The tabs that report group 1's own reports use: the report properties
// dialog's query.
const char* TabsSql =
    "select distinct(DS_VALUE),DS_DESCRIPTION from TBL_WORKFLOW_DESC\n"
    "inner join TBL_DESCRIPTIONS on (WFD_GROUP = DS_VALUE and DS_GROUP = \"RPTAB\")\n"
    "where (WFD_KIND = 1) and (wfd_owned_by is null)";

// Answers the dialogs the selection shows; a test says what happens in them.
class DialogScript {
public:
    // Installs a runner in place of showing dialogs modally: every dialog the selection would show
    // is counted and handed to Answer, whose return value stands as the modal result.
    DialogScript()
    {
        SetSelectionDialogRunner([this](QDialog* dialog) {
            ++Shown;
            // With no Answer the dialog was not expected: the test fails and the dialog is
            // answered with Cancel, so the run still ends.
            if (!Answer) {
                ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString();
                return wobMrCancel;
            }
            return Answer(dialog);
        });
    }
    // Removes the runner so that no later test calls into a destroyed script.
    ~DialogScript() { SetSelectionDialogRunner(nullptr); }
    std::function<int(QDialog*)> Answer;
    int Shown = 0;
};


// Members are destroyed in reverse order of declaration: the dialog script first, then the
// selection, and the database last, after the selection that queries it.
class SelectionForm : public ::testing::Test {
protected:
    // The ID column is the key and the description column is sorted, so the grid lists the rows by
    // description; the tests below read them as Jaaropgaven (4), O'Brien's lijsten (5), Personeel
    // (1), Salaris (2) and Verzuim (3).
    SelectionForm()
        : FDb({TPayrollTestDatabase::Schema, "payroll/gui/tests/data/reporttabs.sql"}),
          FSelection(rtl::New<TwobSelection>())
    {
        FSelection->Title = "Select a tab";
        FSelection->OkCaption = "&Ok";
        FSelection->CancelCaption = "&Cancel";
        FSelection->Query()->SetDatabaseName(DefaultDatabaseName);
        FSelection->Query()->SetSQL(TabsSql);
        TwobSelectionColumn* id = FSelection->Columns()->Add();
        id->ColumnName = "DS_VALUE";
        id->Caption = "ID";
        id->SetKeyField(true);
        id->SelectionColumn = true;
        TwobSelectionColumn* description = FSelection->Columns()->Add();
        description->ColumnName = "DS_DESCRIPTION";
        description->Caption = "Description";
        description->Sorted = true;
        description->SelectionColumn = true;
    }

    // Two groups: the tab numbers (check boxes) and a search (a custom filter).
    void AddFilters()
    {
        // The tab filters are joined with OR, so with both on every row passes: DS_VALUE <= 2 or
        // DS_VALUE > 2.
        TwobSelectionFilterGroup* tabs = FSelection->FilterGroups()->Add();
        tabs->SetGroupName("Tabbladen");
        tabs->InternalOperator = TwobSelectionFilterBinaryOperator::boOr;
        TwobSelectionFilterGroup* search = FSelection->FilterGroups()->Add();
        search->SetGroupName("Zoeken");
        // One visual column stacks the search group's filters one below the other.
        search->VisualColumnCount = 1;
        Filter("Loon", "Tabbladen", "DS_VALUE <= 2", true);
        Filter("Overige", "Tabbladen", "DS_VALUE > 2", true);
        // The text filter has no fixed clause; its condition is DS_DESCRIPTION containing the
        // value from its editor, and there is none while that value is null.
        TwobSelectionFilter* text = Filter("Omschrijving", "Zoeken", "", true);
        text->CustomFilter = true;
        text->SetCustomFilterColumn("DS_DESCRIPTION");
        text->SetCustomFilterOperator("containing");
        text->SetCustomFilterType(db::TFieldType::ftString);
        // With every filter off the grid then shows no records rather than all of them.
        FSelection->ShowRecordsOnEmptyFilter = false;
    }

    // The filters, a date filter "Vanaf" on the insertion date, and the form.
    TwobSelectionFilter* AddFiltersWithDateFilter()
    {
        AddFilters();
        TwobSelectionFilter* from = Filter("Vanaf", "Zoeken", "", true);
        from->CustomFilter = true;
        from->SetCustomFilterColumn("WFD_DATE_INSERTED");
        from->SetCustomFilterOperator(">=");
        from->SetCustomFilterType(db::TFieldType::ftDate);
        // The form is prepared here because the custom filters' editors exist only on the form,
        // where the tests look them up.
        FSelection->PrepareForm(nullptr);
        return from;
    }

    // Adds a filter to the selection's collection; Group names its group by GroupName text, and On
    // sets whether it starts turned on.
    TwobSelectionFilter* Filter(const char* Name, const char* Group, const char* Clause, bool On)
    {
        TwobSelectionFilter* filter = FSelection->Filter()->Add();
        filter->DisplayName = Name;
        filter->FilterGroup = Group;
        filter->SetWhereClause(Clause);
        filter->SetTurnedOn(On);
        return filter;
    }

    TwobSelectionForm* Form() const { return FSelection->Form(); }
    TwobDBGrid* Grid() const { return Form()->grdSelectionGrid; }
    // The data set behind the selection's data source, carrying its current sort and filter.
    db::TDataSet* Shown() const { return FSelection->DataSource()->DataSet(); }

    // Reads one field's display text for each record of the shown data set in its current order;
    // an empty result means no record passes.
    std::vector<std::string> Column(const char* Field) const
    {
        std::vector<std::string> values;
        const db::TField* field = Shown()->FieldByName(Field);
        for (int32_t row = 0; row < Shown()->RecordCount(); ++row)
            values.push_back(Shown()->ViewFieldText(row, field, false));
        return values;
    }

    // Finds the check box made for the filter with that display name, or nullptr when no record
    // matches.
    QCheckBox* FilterBox(const char* Name) const
    {
        for (const TwobSelectionFormFilterRecord& record : Form()->FilterRecords())
            if (record.Filter->DisplayName == Name)
                return record.CheckBox;
        return nullptr;
    }

    static void SavePicture(QWidget& Widget, const char* Name)
    {
        QDir().mkpath("payrollGui_png");
        EXPECT_TRUE(Widget.grab().save(QStringLiteral("payrollGui_png/%1.png").arg(Name)));
    }

    TPayrollTestDatabase FDb;
    rtl::Owned<TwobSelection> FSelection;
    DialogScript FDialogs;
};

}  // namespace

TEST_F(SelectionForm, OneRecordAnswersOkWithoutShowing)
{
    FSelection->SetShowFilter(false);
    // Restricted to DS_VALUE 3 the query yields one record, and Execute(false) takes it as the
    // answer without showing a dialog.
    FSelection->Query()->SetSQL(std::string(TabsSql) + " and (DS_VALUE = 3)");
    EXPECT_EQ(FSelection->Execute(false), wobMrOk);
    EXPECT_EQ(FDialogs.Shown, 0);
    std::string value;
    FSelection->GetSelectedValue("DS_DESCRIPTION", value);
    EXPECT_EQ(value, "Verzuim");

    // Asked to show always, it shows.
    FDialogs.Answer = [](QDialog* dialog) {
        auto* form = qobject_cast<TwobSelectionForm*>(dialog);
        EXPECT_TRUE(form->Modal());
        EXPECT_TRUE(form->pnlButtons->isVisibleTo(form));
        form->btnCancel->click();
        return form->ModalResult();
    };
    // Execute(true) shows the dialog even for one record, and its Cancel comes back as the result.
    EXPECT_EQ(FSelection->Execute(true), wobMrCancel);
    EXPECT_EQ(FDialogs.Shown, 1);
}

TEST_F(SelectionForm, OkOnAnEmptyGridIsCancel)
{
    // No filter on and no records on an empty filter: the grid is empty.
    AddFilters();
    for (const char* name : {"Loon", "Overige"})
        FSelection->Filter()->Find(name)->SetTurnedOn(false);
    FSelection->Filter()->Find("Omschrijving")->SetTurnedOn(false);
    // rows stays -1 unless the dialog runs, so a dialog that never shows fails the row check.
    int rows = -1;
    FDialogs.Answer = [&rows](QDialog* dialog) {
        auto* form = qobject_cast<TwobSelectionForm*>(dialog);
        rows = form->grdSelectionGrid->Model()->rowCount();
        form->btnOk->click();
        return form->ModalResult();
    };
    // OK on a grid without rows counts as Cancel.
    EXPECT_EQ(FSelection->Execute(false), wobMrCancel);
    EXPECT_EQ(rows, 0);

    // With rows, OK stays OK.
    FSelection->Filter()->Find("Overige")->SetTurnedOn(true);
    EXPECT_EQ(FSelection->Execute(false), wobMrOk);
    EXPECT_EQ(rows, 3);
}

TEST_F(SelectionForm, PreselectionComesBackAsTheSelectedValue)
{
    FSelection->SetShowFilter(false);
    // An empty value is not taken as a preselection, so PreselectField stays empty.
    FSelection->SetSelectedValue("DS_VALUE", "");  // ignored
    EXPECT_EQ(FSelection->PreselectField(), "");
    // Preselecting 4 must select exactly one row, whose description the second GetSelectedValue
    // returns.
    FSelection->SetSelectedValue("DS_VALUE", "4");
    FDialogs.Answer = [this](QDialog* dialog) {
        auto* form = qobject_cast<TwobSelectionForm*>(dialog);
        EXPECT_EQ(Grid()->SelectedRows().size(), 1u);
        form->btnOk->click();
        return form->ModalResult();
    };
    EXPECT_EQ(FSelection->Execute(false), wobMrOk);
    std::string value;
    FSelection->GetSelectedValue("DS_VALUE", value);
    EXPECT_EQ(value, "4");
    FSelection->GetSelectedValue("DS_DESCRIPTION", value);
    EXPECT_EQ(value, "Jaaropgaven");

    // Two rows give a comma text; a value with blanks keeps its quotes.
    Grid()->SetMultiSelect(true);
    Grid()->SetSelectedStringField("DS_DESCRIPTION");
    // Both values come in one quoted comma text; the answer follows grid order, sorted by
    // description, so O'Brien's lijsten (5) comes before Personeel (1), and only the description
    // with blanks keeps its quotes.
    Grid()->SetSelectedValues("\"Personeel\", \"O'Brien's lijsten\"");
    FSelection->GetSelectedValue("DS_DESCRIPTION", value);
    EXPECT_EQ(value, "\"O'Brien's lijsten\",Personeel");
    FSelection->GetSelectedValue("DS_VALUE", value);
    EXPECT_EQ(value, "5,1");
}

TEST_F(SelectionForm, APreselectedFieldWithoutColumnWarns)
{
    // The recorder catches every message, so no box shows and the texts can be compared.
    TMessageRecorder messages;
    FSelection->SetShowFilter(false);
    FSelection->SetSelectedValue("NO_SUCH_FIELD", "1");
    FDialogs.Answer = [](QDialog* dialog) {
        auto* form = qobject_cast<TwobSelectionForm*>(dialog);
        form->btnCancel->click();
        return form->ModalResult();
    };
    // The dialog is shown and cancelled through the script; exactly one message, the warning, must
    // have gone through the seam.
    FSelection->Execute(true);
    EXPECT_EQ(messages.Messages, (std::vector<std::string>{"Selection field 'NO_SUCH_FIELD' is not found."}));
}

TEST_F(SelectionForm, ColumnsFollowTheirDefinitions)
{
    FSelection->SetShowFilter(false);
    FSelection->FormSettings.Width = 300;
    FSelection->FormSettings.Height = 400;
    FSelection->PrepareForm(nullptr);
    EXPECT_EQ(Form()->windowTitle(), "Select a tab");
    EXPECT_EQ(Form()->size(), QSize(300, 400));
    // The model pointer is taken once and used after later PrepareForm calls, so preparing again
    // must keep the same model.
    TDataSetModel* model = Grid()->Model();
    EXPECT_EQ(model->headerData(model->FieldColumn("DS_VALUE"), Qt::Horizontal, Qt::DisplayRole).toString(), "ID");
    EXPECT_EQ(model->headerData(model->FieldColumn("DS_DESCRIPTION"), Qt::Horizontal, Qt::DisplayRole).toString(),
              "Description");
    // Sorted by the description.
    EXPECT_EQ(Column("DS_DESCRIPTION"),
              (std::vector<std::string>{"Jaaropgaven", "O'Brien's lijsten", "Personeel", "Salaris", "Verzuim"}));
    EXPECT_EQ(Form()->btnOk->text(), "&Ok");
    EXPECT_EQ(Form()->btnCancel->toolTip(), "Klik hier om te annuleren.");
    // Centred buttons.
    const int middle = Form()->pnlButtons->width() / 2;
    EXPECT_LT(Form()->btnOk->geometry().right(), middle);
    EXPECT_GT(Form()->btnCancel->geometry().left(), middle);

    // Alignments of cells and headers (left unless told).
    EXPECT_EQ(Form()->CellAlignmentOf(model->FieldColumn("DS_VALUE")), int(Qt::AlignLeft | Qt::AlignVCenter));
    FSelection->Columns()->Items(0)->Alignment = TwobAlignment::taRightJustify;
    FSelection->Columns()->Items(0)->HeaderAlignment = TwobAlignment::taCenter;
    // Changed definitions take effect on the next PrepareForm.
    FSelection->PrepareForm(nullptr);
    EXPECT_EQ(Form()->CellAlignmentOf(model->FieldColumn("DS_VALUE")), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(Form()->HeaderAlignmentOf(model->FieldColumn("DS_VALUE")), int(Qt::AlignCenter));

    // No description: no panel; one: above the grid.
    EXPECT_FALSE(Form()->pnlDescription->isVisibleTo(Form()));
    FSelection->HtmlDescription().SetHtml("<B>Kies een tab</B>");
    FSelection->PrepareForm(nullptr);
    EXPECT_TRUE(Form()->pnlDescription->isVisibleTo(Form()));
    EXPECT_EQ(Form()->pnlDescription->Text(), "<B>Kies een tab</B>");

    // Hidden columns and a grouping by the decimal text of GroupedIndex.
    FSelection->Columns()->Items(0)->Visible = false;
    FSelection->Columns()->Items(1)->GroupedIndex = 10;
    FSelection->PrepareForm(nullptr);
    // A column that is not visible has no model column, so FieldColumn answers -1.
    EXPECT_EQ(model->FieldColumn("DS_VALUE"), -1);
    EXPECT_TRUE(Form()->Grouping()->Grouped());
    EXPECT_TRUE(Form()->GroupedView()->isVisibleTo(Form()));
}

// A filter click runs the query again, which makes its fields anew: the
// columns keep their definitions (captions, visibility, widths), and a grouped
// view keeps its group rows, each showing its column's caption and value
// across the row.
TEST_F(SelectionForm, ColumnDefinitionsSurviveAFilterClick)
{
    AddFilters();
    // The panel stays open on showing, so the filter boxes can be clicked.
    FSelection->HideFilterOnShow = false;
    FSelection->Columns()->Items(1)->Width = 180;
    FSelection->PrepareForm(nullptr);
    Form()->show();
    TDataSetModel* model = Grid()->Model();
    // Reports "(hidden)" for a field without a model column instead of asking the header about
    // column -1.
    const auto header = [&](const char* Field) {
        const int column = model->FieldColumn(Field);
        return column < 0 ? std::string("(hidden)")
                          : StdStr(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    };
    const auto width = [&](const char* Field) {
        return Grid()->View()->horizontalHeader()->sectionSize(model->FieldColumn(Field));
    };
    ASSERT_EQ(header("DS_DESCRIPTION"), "Description");
    ASSERT_EQ(width("DS_DESCRIPTION"), 180);
    const std::vector<std::string> all = Column("DS_VALUE");
    // Turning Loon off leaves only DS_VALUE > 2; after the query runs again the captions and the
    // 180 px width must still come from the definitions.
    FilterBox("Loon")->click();
    EXPECT_LT(Column("DS_VALUE").size(), all.size());
    EXPECT_EQ(header("DS_VALUE"), "ID");
    EXPECT_EQ(header("DS_DESCRIPTION"), "Description");
    EXPECT_EQ(width("DS_DESCRIPTION"), 180);

    // A hidden column stays hidden; a grouped view shows its groups' values.
    FSelection->Columns()->Items(0)->Visible = false;
    FSelection->Columns()->Items(1)->GroupedIndex = 0;
    FSelection->PrepareForm(nullptr);
    TwobGroupingProxyModel* groups = Form()->Grouping();
    // Collects the group rows' texts and checks that each group row spans the whole row.
    const auto groupTexts = [&] {
        std::vector<std::string> texts;
        for (int row = 0; row < groups->rowCount(); ++row) {
            EXPECT_TRUE(Form()->GroupedView()->isFirstColumnSpanned(row, QModelIndex())) << row;
            texts.push_back(StdStr(groups->index(row, 0).data().toString()));
        }
        return texts;
    };
    EXPECT_EQ(header("DS_VALUE"), "(hidden)");
    const std::vector<std::string> before = groupTexts();
    ASSERT_FALSE(before.empty());
    // Every description is distinct, so the first group holds one row and reads "Description: "
    // plus the first description and the count (1).
    EXPECT_EQ(before[0], "Description: " + Column("DS_DESCRIPTION").at(0) + " (1)");
    QApplication::processEvents();  // the layout follows the grouped view
    SavePicture(*Form(), "SelectionGrouped");
    // Turning Loon back on brings rows back, so the groups change while the hidden column and the
    // captions stay.
    FilterBox("Loon")->click();
    EXPECT_EQ(header("DS_VALUE"), "(hidden)");
    EXPECT_EQ(header("DS_DESCRIPTION"), "Description");
    const std::vector<std::string> after = groupTexts();
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after, before);
    // rfind from position 0 matches only at the start, so this checks that the text starts with
    // "Description: ".
    EXPECT_EQ(after[0].rfind("Description: ", 0), 0u) << after[0];
}

TEST_F(SelectionForm, FilterPanelLaysOutItsGroupsAndNamesTheFiltersOn)
{
    AddFilters();
    // Left to right with two groups, each gets half of the panel width less 4: a 404 px panel
    // would give 200 px each, with the search box starting at x 200.
    FSelection->FilterBoxMode = TwobSelectionFilterBoxMode::fbmLeftToRight;
    FSelection->HideFilterOnShow = false;
    FSelection->FormSettings.Height = 420;
    int clicks = 0;
    // The handler counts clicks and expects the selection itself as sender.
    FSelection->OnButtonShowFilterClick = [&](rtl::TObject* sender) {
        EXPECT_EQ(sender, FSelection.Get());
        ++clicks;
    };
    FSelection->PrepareForm(nullptr);
    Form()->show();
    QApplication::processEvents();
    EXPECT_TRUE(Form()->FilterPanelOpen());
    QGroupBox* tabs = Form()->GroupBoxOf("Tabbladen");
    QGroupBox* search = Form()->GroupBoxOf("Zoeken");
    ASSERT_TRUE(tabs && search);
    const int colwidth = (Form()->pnlFilter->width() - 4) / 2;
    EXPECT_EQ(tabs->geometry().left(), 0);
    EXPECT_EQ(tabs->width(), colwidth);
    EXPECT_EQ(search->geometry().left(), colwidth);
    EXPECT_EQ(search->geometry().right(), Form()->pnlGroupBox->width() - 1);
    // Two columns in the tab box, one in the search box with its editor.
    QCheckBox* personeel = FilterBox("Loon");
    QCheckBox* overige = FilterBox("Overige");
    // The first box sits 16 px in from its group box's corner; the second column starts half a
    // column width further on, also 16 px in.
    EXPECT_EQ(personeel->geometry().topLeft(), QPoint(16, 16));
    EXPECT_EQ(overige->geometry().left(), colwidth / 2 + 16);
    // Captions show whole: no control is narrower than it asks or overlaps another.
    for (const TwobSelectionFormFilterRecord& record : Form()->FilterRecords()) {
        // Each filter control must be at least as wide as its size hint and must not overlap
        // another control in the same group box.
        EXPECT_GE(record.Control()->width(), record.Control()->sizeHint().width());
        for (const TwobSelectionFormFilterRecord& other : Form()->FilterRecords()) {
            if (&other != &record && other.GroupBox == record.GroupBox) {
                EXPECT_FALSE(record.Control()->geometry().intersects(other.Control()->geometry()))
                    << record.Filter->DisplayName;
            }
        }
    }
    // Nor is a cell of the grid cut.
    QTableView* view = Grid()->View();
    // Each column must be wider than the text of every one of its cells plus 6 px.
    for (int column = 0; column < Grid()->Model()->columnCount(); ++column)
        for (int row = 0; row < Grid()->Model()->rowCount(); ++row) {
            const QString text = Grid()->Model()->index(row, column).data().toString();
            EXPECT_GT(view->columnWidth(column), view->fontMetrics().horizontalAdvance(text) + 6)
                << text.toStdString();
        }
    SavePicture(*Form(), "SelectionDialog");

    // Closed, the caption names the filters that are on.
    Form()->btnShowFilter->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(FSelection->FilterPanelOpen());
    EXPECT_FALSE(Form()->FilterPanelOpen());
    EXPECT_EQ(Form()->lblFilterText->text(), "Het filter is actief. (Loon, Overige, Omschrijving)");
    EXPECT_EQ(Form()->pnlFilter->height(), FSelection->FilterCaptionHeight + 4);

    // A click on a filter runs the query again.
    EXPECT_EQ(Shown()->RecordCount(), 5);
    personeel->click();
    EXPECT_FALSE(FSelection->Filter()->Find("Loon")->TurnedOn());
    EXPECT_EQ(Column("DS_VALUE"), (std::vector<std::string>{"4", "5", "3"}));
    Form()->hide();
}

TEST_F(SelectionForm, GroupsWithoutVisibleFiltersAreRemoved)
{
    AddFilters();
    for (int32_t i = 0; i < FSelection->Filter()->Count(); ++i)
        FSelection->Filter()->Items(i)->Visible = false;
    // With no visible filter left in them both group boxes are removed and the filter panel is
    // hidden.
    FSelection->PrepareForm(nullptr);
    EXPECT_EQ(Form()->GroupBoxOf("Tabbladen"), nullptr);
    EXPECT_EQ(Form()->GroupBoxOf("Zoeken"), nullptr);
    EXPECT_FALSE(Form()->pnlFilter->isVisibleTo(Form()));
}

TEST_F(SelectionForm, RadioFiltersTurnEachOtherOff)
{
    AddFilters();
    // In a radio group one filter is on at a time; Loon starts on and shows checked, Overige not.
    FSelection->FilterGroups()->Find("Tabbladen")->FilterType = TwobSelectionFilterType::ftRadio;
    FSelection->Filter()->Find("Loon")->SetTurnedOn(true);
    FSelection->PrepareForm(nullptr);
    QRadioButton* personeel = nullptr;
    QRadioButton* overige = nullptr;
    for (const TwobSelectionFormFilterRecord& record : Form()->FilterRecords()) {
        if (record.Filter->DisplayName == "Loon")
            personeel = record.RadioButton;
        if (record.Filter->DisplayName == "Overige")
            overige = record.RadioButton;
    }
    ASSERT_TRUE(personeel && overige);
    EXPECT_TRUE(personeel->isChecked());
    EXPECT_FALSE(overige->isChecked());
    // Only Loon applies, DS_VALUE <= 2, giving two rows.
    EXPECT_EQ(Column("DS_VALUE").size(), 2u);
    // Clicking Overige turns Loon off, and DS_VALUE > 2 gives three rows.
    overige->click();
    EXPECT_FALSE(FSelection->Filter()->Find("Loon")->TurnedOn());
    EXPECT_FALSE(personeel->isChecked());
    EXPECT_EQ(Column("DS_VALUE").size(), 3u);
}

TEST_F(SelectionForm, CustomFilterEditorsTakeTheirKeys)
{
    TwobSelectionFilter* from = AddFiltersWithDateFilter();
    QLineEdit* text = nullptr;
    gui::TDateField* date = nullptr;
    // qobject_cast answers nullptr for another editor kind, so the assert below needs both editors
    // found with the expected types.
    for (const TwobSelectionFormFilterRecord& record : Form()->FilterRecords()) {
        if (record.Filter->DisplayName == "Omschrijving")
            text = qobject_cast<QLineEdit*>(record.Editor);
        if (record.Filter->DisplayName == "Vanaf")
            date = qobject_cast<gui::TDateField*>(record.Editor);
    }
    ASSERT_TRUE(text && date);
    // Sends a key press that carries its text straight to the target, as typing reaches a focused
    // editor.
    auto type = [](QWidget* target, int key, const QString& chars) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QApplication::sendEvent(target, &press);
    };
    // The date editor starts empty: no condition.
    EXPECT_TRUE(date->IsEmpty());
    EXPECT_TRUE(from->CustomFilterValue.IsNull());
    // A date typed without separators applies with Enter.
    QTest::keyClicks(date, QStringLiteral("15031980"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(from->CustomFilterValue, db::Variant::FromDateTime(rtl::EncodeDate(1980, 3, 15)));
    EXPECT_EQ(date->Text(), QStringLiteral("15-03-1980"));
    {
        // An impossible date is refused aloud and the filter keeps its date.
        std::vector<std::string> shown;
        rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
        date->LineEdit()->selectAll();
        // February has no 31st, so exactly one message quotes the typed text and the filter keeps
        // 15 March 1980.
        QTest::keyClicks(date, QStringLiteral("31-02-2020"));
        QTest::keyClick(date, Qt::Key_Return);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "\"31-02-2020\" is geen geldige datum. Typ bijvoorbeeld 15-03-1980.");
        EXPECT_EQ(from->CustomFilterValue, db::Variant::FromDateTime(rtl::EncodeDate(1980, 3, 15)));
    }
    // Cleared, the condition goes.
    date->LineEdit()->selectAll();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_TRUE(from->CustomFilterValue.IsNull());
    // A text editor takes every key; Enter applies the value.
    text->setFocus();
    // The apostrophe must be taken like any other key; typing alone does not apply the value.
    for (QChar c : QStringLiteral("sal'"))
        type(text, c.unicode(), c);
    EXPECT_EQ(text->text(), "sal'");
    EXPECT_TRUE(FSelection->Filter()->Find("Omschrijving")->CustomFilterValue.IsNull());
    // Enter applies "sal'"; no description contains it, so the quote is matched as text and the
    // grid ends up empty.
    type(text, Qt::Key_Return, "\r");
    EXPECT_EQ(FSelection->Filter()->Find("Omschrijving")->CustomFilterValue.AsString(), "sal'");
    EXPECT_TRUE(Column("DS_VALUE").empty());
    // "sal" finds only Salaris, DS_VALUE 2, despite its capital S, so the match ignores case.
    text->setText("sal");
    type(text, Qt::Key_Return, "\r");
    EXPECT_EQ(Column("DS_VALUE"), (std::vector<std::string>{"2"}));
}

// A date filter is the date field of every form, with its typing rules: a
// date typed key by key with dots or slashes is the date typed, and a letter
// reaches the field, which refuses the text quoting what was typed.
TEST_F(SelectionForm, ADateFilterTakesADateAsTheUsersFormDoes)
{
    TwobSelectionFilter* from = AddFiltersWithDateFilter();
    gui::TDateField* date = nullptr;
    for (const TwobSelectionFormFilterRecord& record : Form()->FilterRecords())
        if (record.Filter == from)
            date = qobject_cast<gui::TDateField*>(record.Editor);
    ASSERT_NE(date, nullptr);
    // Dots, slashes, dashes and bare digits must each give 1 March 1980 and the display text
    // 01-03-1980.
    for (const char* typed : {"1.3.1980", "1/3/1980", "1-3-1980", "01031980"}) {
        // Field and value are reset each round, so a date left from the last round cannot pass the
        // check.
        date->Clear();
        from->CustomFilterValue = db::Variant();
        QTest::keyClicks(date, QString::fromUtf8(typed));
        EXPECT_EQ(date->Text(), QString::fromUtf8(typed)) << "every key reached the field";
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(from->CustomFilterValue, db::Variant::FromDateTime(rtl::EncodeDate(1980, 3, 1))) << typed;
        EXPECT_EQ(date->Text(), QStringLiteral("01-03-1980")) << typed;
    }
    std::vector<std::string> shown;
    rtl::TMessageHandlerScope seam([&](rtl::TMsgDlgType, const std::string& Text) { shown.push_back(Text); });
    date->Clear();
    // The letter reaches the field, and the message quotes the text exactly as typed.
    QTest::keyClicks(date, QStringLiteral("1.3.198x"));
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "\"1.3.198x\" is geen geldige datum. Typ bijvoorbeeld 15-03-1980.");
}

TEST_F(SelectionForm, CheckColumnPicksTheRecords)
{
    FSelection->SetShowFilter(false);
    // Adds the check column to the grid; OnSelectItem can refuse a change through allow.
    FSelection->EnableSelectionField = true;
    std::vector<std::string> asked;
    // The handler gets the row, its state before the toggle, and allow; row 4 is refused.
    FSelection->OnSelectItem = [&](int32_t row, bool selected, bool& allow) {
        asked.push_back(std::to_string(row) + (selected ? " on" : " off"));
        allow = row != 4;
    };
    FSelection->PrepareForm(nullptr);
    TDataSetModel* model = Grid()->Model();
    const int check = model->FieldColumn(wobSelectionColumnName);
    ASSERT_GE(check, 0);
    // The check column shows first and starts as F in each of the five rows.
    EXPECT_EQ(Grid()->View()->horizontalHeader()->visualIndex(check), 0);
    EXPECT_EQ(Column(wobSelectionColumnName), std::vector<std::string>(5, "F"));

    // Traced: row 0 goes from F to T, row 2 to T, row 4 is refused and stays F, then row 2 goes to
    // F and back to T; the log records each state before its toggle.
    Form()->ToggleRowCheck(0);  // Jaaropgaven
    Form()->ToggleRowCheck(2);  // Personeel
    Form()->ToggleRowCheck(4);  // refused
    Form()->ToggleRowCheck(2);
    Form()->ToggleRowCheck(2);
    EXPECT_EQ(asked, (std::vector<std::string>{"0 off", "2 off", "4 off", "2 on", "2 off"}));
    EXPECT_EQ(Column(wobSelectionColumnName), (std::vector<std::string>{"T", "F", "T", "F", "F"}));
    // The query itself is never written.
    EXPECT_EQ(FDb.Rows("select count(*) from TBL_DESCRIPTIONS"), (std::vector<std::string>{"6"}));

    // The answer joins the ticked rows' descriptions with commas, while the grid's own row
    // selection stays empty.
    std::string value;
    FSelection->GetSelectedValue("DS_DESCRIPTION", value);
    EXPECT_EQ(value, "Jaaropgaven,Personeel");
    EXPECT_TRUE(Grid()->SelectedRows().empty());

    // Without a tick nothing is selected.
    Form()->ClearRowChecks();
    FSelection->GetSelectedValue("DS_DESCRIPTION", value);
    EXPECT_EQ(value, "");
}

TEST_F(SelectionForm, GridActionsSortGroupAndFilterAColumn)
{
    FSelection->SetShowFilter(false);
    // Enables the column menu whose actions the rest of the test triggers.
    FSelection->EnableColumnMenu = true;
    FSelection->Columns()->Items(0)->Width = 70;
    FSelection->Columns()->Items(1)->Width = 160;
    FSelection->PrepareForm(nullptr);
    const int description = Grid()->Model()->FieldColumn("DS_DESCRIPTION");
    const int value = Grid()->Model()->FieldColumn("DS_VALUE");
    // A popup for the ID column gives the options menu and names the column's caption in the
    // extended filter action.
    EXPECT_EQ(Form()->PopupFor(true, false, value), Form()->pmuGridOpties);
    EXPECT_EQ(Form()->actUitgebreidFilter->text(), "Uitgebreid filter voor: ID");
    // Without a column the menu still comes but sorting is disabled; with neither flag there is no
    // menu at all.
    EXPECT_EQ(Form()->PopupFor(false, true, -1), Form()->pmuGridOpties);
    EXPECT_FALSE(Form()->actOplopendSorteren->isEnabled());
    EXPECT_EQ(Form()->PopupFor(false, false, -1), nullptr);

    // Asking for the popup again makes DS_VALUE the column the actions work on.
    Form()->PopupFor(true, false, value);
    Form()->actAflopendSorteren->trigger();
    EXPECT_EQ(Column("DS_VALUE"), (std::vector<std::string>{"5", "4", "3", "2", "1"}));

    // A value filter leaves the ticked values.
    FDialogs.Answer = [](QDialog* dialog) {
        // The value dialog goes through the script: its list holds the five distinct values, and
        // unticking 1 and 2 leaves 5, 4 and 3, still descending.
        auto* list = dialog->findChild<QListWidget*>("lstValues");
        EXPECT_EQ(list->count(), 5);
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == "1" || list->item(i)->text() == "2")
                list->item(i)->setCheckState(Qt::Unchecked);
        return wobMrOk;
    };
    Form()->actUitgebreidFilter->trigger();
    EXPECT_EQ(Column("DS_VALUE"), (std::vector<std::string>{"5", "4", "3"}));

    // Grouping shows the tree and the group panel; removing it shows the grid.
    Form()->PopupFor(true, false, description);
    EXPECT_FALSE(Form()->actGroeperenopheffen->isEnabled());
    EXPECT_FALSE(Form()->actInklappen->isEnabled());
    // Grouping by description after the value filter gives three groups, one per remaining row,
    // and puts the caption in the group panel.
    Form()->actGroeperen->trigger();
    EXPECT_TRUE(Form()->actGroeperenopheffen->isEnabled());
    EXPECT_TRUE(Form()->actUitklappen->isEnabled());
    EXPECT_TRUE(Form()->Grouping()->Grouped());
    EXPECT_TRUE(Grid()->ShowGroupPanel());
    EXPECT_EQ(Grid()->GroupPanelText(), "Description");
    EXPECT_EQ(Form()->Grouping()->rowCount(), 3);
    // The grouped view keeps the defined widths.
    EXPECT_EQ(Form()->GroupedView()->columnWidth(value), 70);
    EXPECT_EQ(Form()->GroupedView()->columnWidth(description), 160);
    // Makes the first row inside the second group current before collapsing.
    Form()->GroupedView()->setCurrentIndex(Form()->Grouping()->index(0, 0, Form()->Grouping()->index(1, 0)));
    Form()->actInklappen->trigger();
    EXPECT_FALSE(Form()->GroupedView()->isExpanded(Form()->Grouping()->index(0, 0)));
    // Removing the grouping goes back to the plain grid and turns the group panel and its action
    // off.
    Form()->actGroeperenopheffen->trigger();
    EXPECT_FALSE(Form()->Grouping()->Grouped());
    EXPECT_FALSE(Grid()->ShowGroupPanel());
    EXPECT_FALSE(Form()->actGroepeerPaneel->isChecked());
}

TEST_F(SelectionForm, EmbeddedItHasNoButtons)
{
    FSelection->SetShowFilter(false);
    QWidget host;
    host.resize(400, 300);
    // With a host the form becomes its child instead of a window, without the button panel.
    FSelection->PrepareForm(&host);
    EXPECT_EQ(Form()->parentWidget(), &host);
    EXPECT_FALSE(Form()->pnlButtons->isVisibleTo(Form()));
    EXPECT_FALSE(Form()->isWindow());
    // Without a modal loop OK only closes the embedded form.
    Form()->btnOk->click();
    EXPECT_EQ(Form()->ModalResult(), wobMrNone);
    // Resetting the owner frees the selection and with it the form inside the host.
    FSelection.Reset();  // frees the form inside the host
    EXPECT_TRUE(host.findChildren<TwobSelectionForm*>().isEmpty());
}

TEST_F(SelectionForm, AHostThatGoesTakesTheEmbeddedDialogAlong)
{
    FSelection->SetShowFilter(false);
    auto* host = new QWidget;
    FSelection->PrepareForm(host);
    ASSERT_NE(Form(), nullptr);
    // Deleting the host deletes the form with it, and the selection must then answer nullptr.
    delete host;
    EXPECT_EQ(Form(), nullptr);
    // The next use makes a new dialog.
    FDialogs.Answer = [](QDialog* dialog) {
        qobject_cast<TwobSelectionForm*>(dialog)->btnOk->click();
        return qobject_cast<TwobSelectionForm*>(dialog)->ModalResult();
    };
    EXPECT_EQ(FSelection->Execute(true), wobMrOk);
}

TEST_F(SelectionForm, MovingInTheGridTellsTheSelectionChanged)
{
    FSelection->SetShowFilter(false);
    int changes = 0;
    FSelection->OnSelectionChanged = [&](TwobSelection* selection) {
        EXPECT_EQ(selection, FSelection.Get());
        ++changes;
    };
    FSelection->PrepareForm(nullptr);
    // The count is reset after PrepareForm, so only the move below is counted.
    changes = 0;
    Grid()->Model()->SetCurrentRow(3);
    EXPECT_EQ(changes, 1);
    // In multi-select mode only while rows are selected.
    Grid()->SetMultiSelect(true);
    Grid()->View()->clearSelection();
    // In multi-select mode with no selected rows a move reports nothing, so the count stays 1.
    Grid()->Model()->SetCurrentRow(1);
    EXPECT_EQ(changes, 1);
}

TEST(SelectionExternalData, OpensAndClosesOnlyWhatItOpened)
{
    rtl::Owned<TwobSelection> selection(rtl::New<TwobSelection>());
    auto* data = rtl::New<db::TMemDataSet>();
    data->FieldDefs()->Add("NAAM", db::TFieldType::ftString, 20);
    // With an external data set the selection opens it on activation when it was closed, and
    // closes it again on deactivation.
    selection->DataOrigin = TwobSelectionDataOrigin::sdoExternalDatasource;
    selection->SetDataset(data);
    selection->SetActive(true);
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(selection->DataSource()->DataSet(), data);
    selection->SetActive(false);
    EXPECT_FALSE(data->Active());
    // A dataset the program opened stays open.
    data->Open();
    data->AppendRecord({db::Variant("Anna")});
    selection->SetActive(true);
    selection->SetActive(false);
    EXPECT_TRUE(data->Active());

    // A dataset freed under the dialog's value filter is forgotten.
    selection->SetShowFilter(false);
    selection->PrepareForm(nullptr);
    // The value filter is attached to the data set before it is destroyed.
    selection->Form()->ValueFilter()->Attach(data);
    selection->Form()->ValueFilter()->SetValues("NAAM", {"Anna"});
    // After rtl::Destroy frees the data set, the selection and the value filter must both report
    // no data set.
    rtl::Destroy(data);
    EXPECT_EQ(selection->Dataset(), nullptr);
    EXPECT_EQ(selection->Form()->ValueFilter()->DataSet(), nullptr);
}

namespace {

class TRecordingTranslator : public IkelTranslator {
public:
    int32_t _AddRef() override { return -1; }
    int32_t _Release() override { return -1; }
    // Only the extended-filter format is translated; any other text comes back unchanged.
    std::string Translate(const std::string& Text) override
    {
        return Text == "Uitgebreid filter voor: %s" ? "Extended filter for: %s" : Text;
    }
    // Records each component handed over, so the test can count how often a dialog is translated.
    void Translate(TkelComponent Component) override { Translated.push_back(Component); }
    std::vector<TkelComponent> Translated;
};

}  // namespace

TEST_F(SelectionForm, ATranslatorTranslatesTheNewDialog)
{
    // The translator is set before PrepareForm, so the new dialog is translated as it is made.
    TRecordingTranslator translator;
    FSelection->SetTranslator(&translator);
    FSelection->SetShowFilter(false);
    FSelection->EnableColumnMenu = true;
    FSelection->PrepareForm(nullptr);
    FSelection->PrepareForm(nullptr);  // the dialog is made once
    // Two PrepareForm calls give one translated component, the form, so the dialog is made only
    // once.
    ASSERT_EQ(translator.Translated.size(), 1u);
    EXPECT_EQ(QtObject(translator.Translated[0]), Form());
    Form()->PopupFor(true, false, Grid()->Model()->FieldColumn("DS_DESCRIPTION"));
    // The translated format keeps %s, which the form fills with the column's caption.
    EXPECT_EQ(Form()->actUitgebreidFilter->text(), "Extended filter for: Description");
}

TEST_F(SelectionForm, KeysEndTheModalDialog)
{
    FSelection->SetShowFilter(false);
    auto press = [](QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    FDialogs.Answer = [&](QDialog* dialog) {
        // Return ends the dialog with OK.
        press(dialog, Qt::Key_Return);
        return qobject_cast<TwobSelectionForm*>(dialog)->ModalResult();
    };
    EXPECT_EQ(FSelection->Execute(true), wobMrOk);
    FDialogs.Answer = [&](QDialog* dialog) {
        // Escape ends it with Cancel.
        press(dialog, Qt::Key_Escape);
        return qobject_cast<TwobSelectionForm*>(dialog)->ModalResult();
    };
    EXPECT_EQ(FSelection->Execute(true), wobMrCancel);
    // A double click on the grid is OK.
    FDialogs.Answer = [&](QDialog* dialog) {
        QWidget* viewport = qobject_cast<TwobSelectionForm*>(dialog)->grdSelectionGrid->View()->viewport();
        // A double click at (20, 10) in the viewport lands on a grid row; the global position is
        // mapped from the viewport.
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 10), viewport->mapToGlobal(QPointF(20, 10)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &click);
        return qobject_cast<TwobSelectionForm*>(dialog)->ModalResult();
    };
    EXPECT_EQ(FSelection->Execute(true), wobMrOk);
}

TEST_F(SelectionForm, TheColumnChooserHidesAndShowsColumns)
{
    FSelection->SetShowFilter(false);
    FSelection->PrepareForm(nullptr);
    // Triggering the action shows the chooser as a child dialog named dlgVeldkiezer, without a
    // modal loop.
    Form()->actVeldkiezer->trigger();
    auto* chooser = Form()->findChild<QDialog*>("dlgVeldkiezer");
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowTitle(), "Veldkiezer");
    auto* list = chooser->findChild<QListWidget*>("lstColumns");
    // It lists both columns by caption; unticking ID removes DS_VALUE from the model at once, and
    // ticking it brings it back.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "ID");
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Grid()->Model()->FieldColumn("DS_VALUE"), -1);
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_GE(Grid()->Model()->FieldColumn("DS_VALUE"), 0);
    chooser->close();
}
