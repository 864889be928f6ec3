// The report component: definitions laid out into pages (bands, groups, page
// breaks, keep-together, two-pass totals), damaged definitions, the dataset
// list, functions, PDF text read back with pdftotext, and the preview drawn
// to an image.
#include "Report.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "MemDataSet.h"
#include "ReportRender.h"
#include "ReportText.h"
#include "Streams.h"
#include "SysUtils.h"
#include "tests/PdfText.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using db::TFieldType;
using report::EReportError;
using report::TReport;

// A memory dataset of employees: DEPT, NAME, SALARY; three departments.
rtl::Owned<db::TMemDataSet> Employees(int Rows)
{
    rtl::Owned<db::TMemDataSet> ds(rtl::New<db::TMemDataSet>());
    ds->FieldDefs()->Add("DEPT", TFieldType::ftString, 20);
    ds->FieldDefs()->Add("NAME", TFieldType::ftString, 40);
    ds->FieldDefs()->Add("SALARY", TFieldType::ftFloat);
    ds->CreateDataSet();
    const char* depts[] = {"Ärzte", "Bau", "Chemie"};
    for (int i = 0; i < Rows; ++i)
        ds->AppendRecord({depts[i * 3 / Rows], "Employee " + std::to_string(i + 1), 1000.0 + i});
    return ds;
}

// A definition with the page and bands given; page 100 mm high with 10 mm margins.
std::string Definition(const std::string& Bands, const std::string& Extra = "")
{
    // Extra goes before the dataset list, which is where tests put their variables. Every
    // definition declares the dataset Emp, which the test then binds with SetDataSet.
    return "<report format=\"1\" name=\"Test\">" + Extra +
           "<datasets><dataset name=\"Emp\"/></datasets>"
           "<page width=\"100\" height=\"100\" margins=\"10 10 10 10\">" +
           Bands + "</page></report>";
}

// The texts of a page's text items, in order, joined by "|".
std::string PageTexts(const report::TPreparedPage& Page)
{
    std::string all;
    for (const report::TPageItem& item : Page.Items)
        for (const std::string& line : item.Lines)
            all += (all.empty() ? "" : "|") + line;
    return all;
}

struct ReportFixture : ::testing::Test {
    // Each test gets a new report, freed by its Owned handle.
    rtl::Owned<TReport> Report{rtl::New<TReport>()};

    void Prepare(const std::string& Xml, db::TDataSet* Data)
    {
        // The definition is loaded first, then the dataset is bound to the Emp entry that the
        // definition declares, and only then are the pages laid out.
        Report->LoadFromText(Xml);
        Report->SetDataSet("Emp", Data);
        Report->PrepareReport();
    }
    // at() throws for a page the preparation did not produce, rather than reading past the list.
    const report::TPreparedPage& Page(int I) const { return Report->PreparedPages()->Pages.at(static_cast<size_t>(I)); }
};

TEST_F(ReportFixture, BandsPrintInOrderWithPageBreaksAndTotals)
{
    auto data = Employees(12);
    // Content area: 80 mm, minus header 5 and footer 5 leaves 70: title 10, then
    // rows of 10 -> 6 rows on page 1, 7 on page 2 ... summary at the end.
    Prepare(Definition("<band kind=\"pageheader\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Head</text></band>"
                       "<band kind=\"title\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[UpperCase('Title')]</text></band>"
                       "<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\">"
                       "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Line#] [Emp.NAME]</text></band>"
                       "<band kind=\"summary\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">End</text></band>"
                       "<band kind=\"pagefooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">Page [Page#] of [TotalPages#]</text></band>"),
            data.Get());
    ASSERT_EQ(Report->PageCount(), 2);
    EXPECT_EQ(PageTexts(Page(0)), "Head|TITLE|1 Employee 1|2 Employee 2|3 Employee 3|4 Employee 4|5 Employee 5|"
                                  "6 Employee 6|Page 1 of 2");
    EXPECT_EQ(PageTexts(Page(1)), "Head|7 Employee 7|8 Employee 8|9 Employee 9|10 Employee 10|11 Employee 11|"
                                  "12 Employee 12|End|Page 2 of 2");
    // Positions: margins plus the band offsets; the footer sits on the bottom margin.
    EXPECT_DOUBLE_EQ(Page(0).Items[0].Y, 10);
    EXPECT_DOUBLE_EQ(Page(0).Items[1].Y, 15);
    EXPECT_DOUBLE_EQ(Page(0).Items[2].Y, 25);
    EXPECT_DOUBLE_EQ(Page(0).Items.back().Y, 85);
    EXPECT_DOUBLE_EQ(Page(0).Items[0].X, 10);
}

TEST_F(ReportFixture, GroupsPrintHeadersAndFootersWithTheirOwnRows)
{
    auto data = Employees(6);
    Prepare(Definition("<band kind=\"groupheader\" condition=\"Emp.DEPT\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.DEPT]:</text></band>"
                       "<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.NAME]</text></band>"
                       "<band kind=\"groupfooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">end [Emp.DEPT] at [Emp.NAME]</text></band>"),
            data.Get());
    ASSERT_EQ(Report->PageCount(), 1);
    // Each footer still sees the last row of its own group, not the first row of the next group.
    EXPECT_EQ(PageTexts(Page(0)), "Ärzte:|Employee 1|Employee 2|end Ärzte at Employee 2|"
                                  "Bau:|Employee 3|Employee 4|end Bau at Employee 4|"
                                  "Chemie:|Employee 5|Employee 6|end Chemie at Employee 6");
}

TEST_F(ReportFixture, KeepTogetherMovesAWholeGroupToTheNextPage)
{
    auto data = Employees(9);  // three groups of three rows
    // 80 mm content; each group is header 10 + 3 * 10 + footer 10 = 50 mm.
    std::string bands = "<band kind=\"groupheader\" condition=\"Emp.DEPT\" height=\"10\" keeptogether=\"%s\">"
                        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.DEPT]</text></band>"
                        "<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Emp.NAME]</text></band>"
                        "<band kind=\"groupfooter\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">/[Emp.DEPT]</text></band>";
    auto with = [&](const char* Keep) {
        std::string b = bands;
        b.replace(b.find("%s"), 2, Keep);
        return Definition(b);
    };
    // Without keep-together, Ärzte takes 50 mm. Bau's header and two rows then fill the remaining
    // 30 mm, so Bau is split across two pages.
    Prepare(with("false"), data.Get());
    ASSERT_EQ(Report->PageCount(), 2);
    EXPECT_EQ(PageTexts(Page(0)), "Ärzte|Employee 1|Employee 2|Employee 3|/Ärzte|Bau|Employee 4|Employee 5");

    // With keep-together, Bau's 50 mm do not fit in the 30 left, so the whole group starts page 2
    // at the top margin and Chemie takes page 3.
    Prepare(with("true"), data.Get());
    ASSERT_EQ(Report->PageCount(), 3);
    EXPECT_EQ(PageTexts(Page(0)), "Ärzte|Employee 1|Employee 2|Employee 3|/Ärzte");
    EXPECT_EQ(PageTexts(Page(1)), "Bau|Employee 4|Employee 5|Employee 6|/Bau");
    EXPECT_DOUBLE_EQ(Page(1).Items[0].Y, 10);
}

// Keep-together groups inside keep-together groups: a group that does not fit
// below the last one moves as a whole, and each row is laid out a bounded
// number of times however deep the nesting (it used to double with every level).
TEST_F(ReportFixture, NestedKeepTogetherGroupsLayEachRowOutAFewTimes)
{
    // 80 rows in groups of 5 give 16 groups, one per page.
    constexpr int kRows = 80, kLevels = 12, kGroupRows = 5;
    rtl::Owned<db::TMemDataSet> data(rtl::New<db::TMemDataSet>());
    data->FieldDefs()->Add("GRP", TFieldType::ftInteger);
    data->FieldDefs()->Add("NAME", TFieldType::ftString, 40);
    data->CreateDataSet();
    for (int i = 0; i < kRows; ++i)
        data->AppendRecord({i / kGroupRows, "Employee " + std::to_string(i + 1)});
    // A group: 12 headers of 2 mm and 5 rows of 5 mm, 49 mm; one fits on a page of 80.
    std::string bands;
    for (int level = 0; level < kLevels; ++level)
        bands += "<band kind=\"groupheader\" condition=\"Emp.GRP\" height=\"2\" keeptogether=\"true\">"
                 "<text x=\"0\" y=\"0\" width=\"80\" height=\"2\">G" + std::to_string(level) + "</text></band>";
    bands += "<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
             "[Counted(Emp.NAME)]</text></band>";
    Report->LoadFromText(Definition(bands));
    // Counts every evaluation of a row's text, that is, every time a row is laid out.
    int64_t laidOut = 0;
    Report->AddFunction("function Counted(Text: String): String", "Test", "", [&](const std::string&, std::vector<db::Variant>& Args) {
        ++laidOut;
        return Args[0];
    });
    Report->SetDataSet("Emp", data.Get());
    Report->PrepareReport();
    // At most three layouts per row, 240 for all 80 rows, however many of the 12 levels move.
    EXPECT_LE(laidOut, 3 * kRows);
    // One whole group on every page.
    ASSERT_EQ(Report->PageCount(), kRows / kGroupRows);
    for (int page = 0; page < Report->PageCount(); ++page) {
        std::string expected;
        for (int level = 0; level < kLevels; ++level)
            expected += "G" + std::to_string(level) + "|";
        for (int row = page * kGroupRows; row < (page + 1) * kGroupRows; ++row)
            expected += "Employee " + std::to_string(row + 1) + (row + 1 < (page + 1) * kGroupRows ? "|" : "");
        EXPECT_EQ(PageTexts(Page(page)), expected) << page;
    }
}

// Definitions are stored in the database: whatever they hold ends with the
// report's error, never with a crash or a stall.
TEST_F(ReportFixture, HostileDefinitionsEndWithTheReportsError)
{
    // Builds Count variables in a chain. Each # in Pattern becomes i + 1, so with "V# + 1" V0 is
    // V1 + 1, V1 is V2 + 1, and the last one, VCount, is 1.
    auto variables = [](int Count, const std::string& Pattern) {
        std::string xml = "<variables>";
        for (int i = 0; i < Count; ++i) {
            std::string expr = Pattern;
            for (size_t at; (at = expr.find('#')) != std::string::npos;)
                expr.replace(at, 1, std::to_string(i + 1));
            xml += "<variable name=\"V" + std::to_string(i) + "\" expr=\"" + expr + "\"/>";
        }
        return xml + "<variable name=\"V" + std::to_string(Count) + "\" expr=\"1\"/></variables>";
    };
    std::string longSum = "1";
    // 300,000 terms: "1" followed by 299,999 copies of "+1".
    for (int i = 1; i < 300000; ++i)
        longSum += "+1";
    const std::string title = "<band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">";
    const struct {
        const char* Name;
        std::string Xml;
        const char* Error;
    } cases[] = {
        {"a sum of 300,000 terms", Definition(title + "[" + longSum + "]</text></band>"), "nested too deeply"},
        {"a variable of 300,000 terms", Definition(title + "[V0]</text></band>", "<variables><variable name=\"V0\" expr=\"" + longSum + "\"/></variables>"),
         "nested too deeply"},
        {"30,000 variables in a chain", Definition(title + "[V0]</text></band>", variables(30000, "V# + 1")), "nested too deeply"},
        {"variables that double their work", Definition(title + "[V0]</text></band>", variables(60, "V# * V#")),
         "evaluation steps"},
    };
    auto data = Employees(1);
    // With "V# * V#" each variable evaluates the next one twice, so V0 would take about 2^60
    // evaluations. The step limit stops that case, while the deep sums and chains stop at the
    // nesting limit.
    Report->SetMaxEvaluationSteps(200000);
    for (const auto& c : cases) {
        try {
            Report->LoadFromText(c.Xml);
            Report->SetDataSet("Emp", data.Get());
            Report->PrepareReport();
            // Reached only when preparing did not throw.
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const EReportError& e) {
            EXPECT_NE(e.Message().find(c.Error), std::string::npos) << c.Name << ": " << e.Message().substr(0, 300);
        }
    }
}

// A word far wider than its text is split between characters with work that
// grows with its length: each character is measured alone once, each line once.
TEST(ReportText, LongWordsAreSplitInLinearWork)
{
    int64_t measured = 0;
    // Counts one unit for every byte that is not a UTF-8 continuation byte, which is one unit per
    // character. It also adds every byte it is given to measured.
    const report::TTextWidth width = [&](std::string_view Piece) {
        measured += static_cast<int64_t>(Piece.size());
        double units = 0;
        for (char c : Piece)
            units += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
        return units;
    };
    // A word longer than the limit is cut into pieces of the limit, and its last piece shares a
    // line with the next word (bb cc). A two-byte character counts once, \r\n breaks the line, a
    // limit below one character still gives one character per line, and a limit of 0 means no
    // wrapping.
    const struct {
        const char* Name;
        std::string Text;
        double Limit;
        std::vector<std::string> Lines;
    } cases[] = {
        {"words", "aa bb cc dd", 5, {"aa bb", "cc dd"}},
        {"a long word among words", "aa bbbbbbbbbbbb cc", 5, {"aa", "bbbbb", "bbbbb", "bb cc"}},
        {"characters of two bytes", "ääääää", 4, {"ääää", "ää"}},
        {"line breaks", "a b\r\nc", 1, {"a", "b", "c"}},
        {"nothing fits", "abc", 0.5, {"a", "b", "c"}},
        {"no limit", "aa bb cc", 0, {"aa bb cc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(report::WrapText(c.Text, width, c.Limit), c.Lines) << c.Name;

    const std::string word(200000, 'w');
    measured = 0;
    const std::vector<std::string> lines = report::WrapText("x " + word + " y", width, 60);
    // 200000 / 60 gives 3333 full lines of 60 and a remainder of 20 w's that shares the last line
    // with y. With the x line that makes 3335 lines.
    ASSERT_EQ(lines.size(), size_t{1 + 200000 / 60 + 1});
    EXPECT_EQ(lines.front(), "x");
    EXPECT_EQ(lines.back(), std::string(200000 % 60, 'w') + " y");
    std::string joined;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].size(), 60u);
        joined += lines[i];
    }
    // Joining the pieces gives the word back, so no character is lost or doubled at a cut.
    EXPECT_EQ(joined + std::string(200000 % 60, 'w'), word);
    // The linear bound is 6 measured bytes per byte of the word, 1,200,000 here.
    EXPECT_LE(measured, 6 * static_cast<int64_t>(word.size()));
}

TEST_F(ReportFixture, DetailBandsFilterByTheMasterRow)
{
    // Employees(3) gives one row per department, so each master row matches two of the six staff
    // rows through the filter.
    auto depts = Employees(3);  // one row per department
    auto staff = Employees(6);
    Report->LoadFromText(Definition(
        "<band kind=\"masterdata\" dataset=\"Dept\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Dept.DEPT]</text></band>"
        "<band kind=\"detaildata\" dataset=\"Emp\" filter=\"Emp.DEPT = Dept.DEPT\" height=\"5\">"
        "<text x=\"5\" y=\"0\" width=\"80\" height=\"5\">[Line#]. [Emp.NAME]</text></band>"));
    Report->SetDataSet("Emp", staff.Get());
    Report->SetDataSet("Dept", depts.Get());
    Report->PrepareReport();
    // Line# counts within each master row and restarts at 1.
    EXPECT_EQ(PageTexts(Page(0)), "Ärzte|1. Employee 1|2. Employee 2|Bau|1. Employee 3|2. Employee 4|"
                                  "Chemie|1. Employee 5|2. Employee 6");
}

TEST_F(ReportFixture, WrappedTextStretchesItsBand)
{
    auto data = Employees(1);
    Prepare(Definition("<band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"25\" height=\"5\" wrap=\"true\" stretch=\"true\">"
                       "Jürgen Ødegård works in the department of Ärzte and Chemie</text></band>"
                       "<band kind=\"summary\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">after</text></band>"),
            data.Get());
    const report::TPageItem& wrapped = Page(0).Items[0];
    // A width of 25 forces the sentence onto more than three lines.
    ASSERT_GT(wrapped.Lines.size(), 3u);
    std::string joined;
    for (const std::string& line : wrapped.Lines)
        joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, "Jürgen Ødegård works in the department of Ärzte and Chemie");
    double height = wrapped.LineHeight * static_cast<double>(wrapped.Lines.size());
    // The title starts at the top margin, 10, and grows to the height of all its lines. The
    // summary follows directly below it.
    EXPECT_DOUBLE_EQ(Page(0).Items[1].Y, 10 + height);
}

TEST_F(ReportFixture, VariablesFunctionsAndDisplayFormats)
{
    auto data = Employees(1);
    Report->LoadFromText(Definition(
        "<band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\" format=\"#,##0.00\">"
        "[Greeting] [Emp.SALARY] [Bonus(Emp.SALARY)] [Bonus(10, 3)]</text></band>",
        "<variables><variable name=\"Greeting\" expr=\"'Hallo ' + Who\"/><variable name=\"Who\" expr=\"'Welt'\"/></variables>"));
    Report->SetDataSet("Emp", data.Get());
    std::vector<std::string> calls;
    Report->AddFunction("function Bonus(Amount: Double; Factor: Integer = 2): Double", "Payroll", "Amount times factor",
                        [&](const std::string& Name, std::vector<db::Variant>& Args) {
                            calls.push_back(Name + "/" + std::to_string(Args.size()));
                            return db::Variant(Args[0].AsFloat() * static_cast<double>(Args[1].AsInt64()));
                        });
    Report->PrepareReport();
    // The display format turns the numbers into 1000 → 1,000.00, Bonus(1000) with the default
    // factor 2 → 2,000.00, and Bonus(10, 3) → 30.00. The greeting text prints unchanged.
    EXPECT_EQ(PageTexts(Page(0)), "Hallo Welt 1,000.00 2,000.00 30.00");
    // The function receives its name upper-cased and the default filled in, so each of the two
    // calls has two arguments.
    EXPECT_EQ(calls, (std::vector<std::string>{"BONUS/2", "BONUS/2"}));

    // The host replaces a variable by name; a cycle is an error, not a hang.
    Report->SetVariable("who", "Greeting");
    try {
        Report->PrepareReport();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_NE(e.Message().find("refers to itself"), std::string::npos) << e.Message();
        // The error names the line and element the expression came from.
        EXPECT_NE(e.Message().find("line 1, <text>"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Report->PageCount(), 1);  // the pages of the earlier preparation stay
}

// A var argument written as a variable's bare name passes the variable and
// receives what the function writes; any other argument only passes its
// value. Every pass starts from the variables' expressions.
TEST_F(ReportFixture, VarArgumentsWriteBackIntoTheVariablesTheyName)
{
    auto data = Employees(2);
    Report->LoadFromText(Definition(
        "<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Split(Emp.NAME, Head, Tail)][Head]/[Tail]/[Split(Emp.NAME, Nothing, Emp.DEPT)][Emp.DEPT]</text></band>"
        "<band kind=\"pagefooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[TotalPages#]</text></band>",
        "<variables><variable name=\"Head\" expr=\"'h'\"/><variable name=\"Tail\" expr=\"UpperCase(Head)\"/></variables>"));
    std::vector<std::string> passedIn;
    Report->AddFunction("procedure Split(Text: String; var Head, Tail: String)", "Test", "",
                        [&](const std::string&, std::vector<db::Variant>& Args) {
                            // Records what the two var arguments held before the function writes
                            // them.
                            passedIn.push_back(report::ValueText(Args[1]) + "," + report::ValueText(Args[2]));
                            const std::string text = report::ValueText(Args[0]);
                            // Writes the text before the first space into Head and the rest into
                            // Tail: Employee 1 gives Employee and 1.
                            Args[1] = text.substr(0, text.find(' '));
                            Args[2] = text.substr(text.find(' ') + 1);
                            return db::Variant();
                        });
    Report->SetDataSet("Emp", data.Get());
    Report->PrepareReport();
    // In the second call, Nothing and Emp.DEPT are not variables, so what the function writes into
    // them is dropped, and [Emp.DEPT] still prints the department.
    EXPECT_EQ(PageTexts(Page(0)), "Employee/1/Ärzte|Employee/2/Bau|1");
    // On the first row Head is 'h' and Tail is UpperCase(Head), H. On the second row they hold
    // what the first row wrote, and Nothing always arrives empty. TotalPages# makes the report run
    // two passes, and the second pass starts again from h,H.
    const std::vector<std::string> onePass{"h,H", ",Ärzte", "Employee,1", ",Bau"};
    std::vector<std::string> twoPasses = onePass;
    twoPasses.insert(twoPasses.end(), onePass.begin(), onePass.end());
    EXPECT_EQ(passedIn, twoPasses);
    // The expression is what the variable holds again after the report.
    EXPECT_EQ(Report->Variable("Head"), "'h'");
}

// A var argument of an object type written as a bare name: a variable passes
// its value and receives what the function writes; a dataset's name passes
// that name, so the function reaches the dataset.
TEST_F(ReportFixture, VarObjectArgumentsTakeADataSetByItsName)
{
    auto data = Employees(2);
    Report->LoadFromText(Definition(
        "<band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Rows(Emp)]/[Rows(Chosen)]/[Chosen]</text></band>",
        "<variables><variable name=\"Chosen\" expr=\"'Emp'\"/></variables>"));
    std::vector<std::string> passedIn;
    Report->AddFunction("function Rows(var D: TDataSet): Integer", "Test", "",
                        [&](const std::string&, std::vector<db::Variant>& Args) {
                            const std::string name = report::ValueText(Args[0]);
                            passedIn.push_back(name);
                            // FindDataSet gives null for a name that is no dataset, and the
                            // function then returns an empty value.
                            db::TDataSet* found = Report->FindDataSet(name);
                            // Writes the name with "!" appended back into the argument. For
                            // Rows(Chosen) the variable Chosen then holds Emp!, which [Chosen]
                            // prints.
                            Args[0] = name + "!";
                            return found ? db::Variant(int64_t{found->RecordCount()}) : db::Variant();
                        });
    Report->SetDataSet("Emp", data.Get());
    Report->PrepareReport();
    // Both calls count the two rows of Emp: one names the dataset directly, the other goes through
    // Chosen's value, Emp.
    EXPECT_EQ(PageTexts(Page(0)), "2/2/Emp!");
    EXPECT_EQ(passedIn, (std::vector<std::string>{"Emp", "Emp"}));
}

// A component of a definition with a number property.
class TScaledComponent : public report::TReportComponent {
    RTL_DECLARE_CLASS(TScaledComponent)
public:
    using report::TReportComponent::TReportComponent;
    // Set from text by name through the property registered below.
    double Scale = 0;
};

// Registers Scale with the same member for reading and writing, so SetPropertyText can find it by
// its name.
RTL_IMPLEMENT_CLASS(TScaledComponent, report::TReportComponent,
    .Property("Scale", &TScaledComponent::Scale, &TScaledComponent::Scale))

// A definition's number properties are written with a point, whatever
// separators the program has set for its users.
TEST(ReportComponent, NumberPropertiesReadThePointWhateverTheProcessFormats)
{
    // FormatSettings is global to the process, so it is saved here and restored at the end.
    const rtl::TFormatSettings saved = rtl::FormatSettings;
    rtl::FormatSettings.DecimalSeparator = ',';
    rtl::FormatSettings.ThousandSeparator = '.';
    rtl::Owned<TScaledComponent> component(rtl::New<TScaledComponent>());
    const struct {
        const char* Text;
        double Value;  // NaN: refused
    } cases[] = {{"1.5", 1.5}, {" -0.25 ", -0.25}, {"12", 12}, {"1,5", std::nan("")}, {"1.000,5", std::nan("")}};
    for (const auto& c : cases) {
        if (std::isnan(c.Value)) {
            EXPECT_THROW(component->SetPropertyText("Scale", c.Text), EReportError) << c.Text;
            continue;
        }
        component->SetPropertyText("Scale", c.Text);
        EXPECT_EQ(component->Scale, c.Value) << c.Text;
    }
    rtl::FormatSettings = saved;
}

// A function without arguments may be called without parentheses; variables
// and the report's own names come first.
TEST_F(ReportFixture, FunctionsWithoutArgumentsAreCalledBare)
{
    auto data = Employees(1);
    Report->AddFunction("function GetCopyRight: String", "Test", "", [](const std::string&, std::vector<db::Variant>&) {
        return db::Variant("(c) Korvane");
    });
    Report->AddFunction("function Who: String", "Test", "", [](const std::string&, std::vector<db::Variant>&) {
        return db::Variant("function");
    });
    Report->AddFunction("function Twice(N: Integer): Integer", "Test", "", [](const std::string&, std::vector<db::Variant>& A) {
        return db::Variant(A[0].AsInt64() * 2);
    });
    // Who is both a variable and a function, and the variable wins.
    const struct {
        const char* Text;
        const char* Expected;  // the text printed, or the error's end
    } cases[] = {
        {"[GetCopyRight]", "(c) Korvane"},
        {"[getcopyright + '!']", "(c) Korvane!"},
        {"[GetCopyRight()]", "(c) Korvane"},
        {"[Who]", "variable"},
        {"[Page#]", "1"},
        {"[Twice]", "Twice expects at least 1 arguments, found 0"},
        {"[Missing]", "expression 'Missing': unknown name 'Missing'"},
    };
    for (const auto& c : cases) {
        Report->LoadFromText(Definition(std::string("<band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">") +
                                            c.Text + "</text></band>",
                                        "<variables><variable name=\"Who\" expr=\"'variable'\"/></variables>"));
        Report->SetDataSet("Emp", data.Get());
        try {
            Report->PrepareReport();
            // On success, the page's only text is compared with the expected text.
            EXPECT_EQ(PageTexts(Page(0)), c.Expected) << c.Text;
        } catch (const EReportError& e) {
            const std::string message = e.Message();
            const std::string expected = c.Expected;
            // An error message starts with where the error happened, so only its end is compared.
            EXPECT_TRUE(message.size() >= expected.size() && message.ends_with(expected)) << c.Text << ": " << message;
        }
    }
}

// Rows that cross page breaks, keep-together groups moved on trial and the
// first pass for the page count lay bands out more than once; a function with
// an effect still runs once per row (and once per page in a page band), and
// what it wrote into a var argument is the same at every layout.
TEST_F(ReportFixture, FunctionsWithAnEffectRunOncePerRowHoweverThePagesBreak)
{
    auto data = Employees(12);  // three departments of four
    // 75 mm for the bands: a group of header 10, four rows of 10 and footer
    // 10 (60 mm) moves to the next page when it does not fit.
    Report->LoadFromText(Definition(
        "<band kind=\"groupheader\" condition=\"Emp.DEPT\" height=\"10\" keeptogether=\"true\">"
        "<text x=\"0\" y=\"0\" width=\"80\" height=\"5\">[Save('head ' + Emp.DEPT, Serial)]</text></band>"
        "<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Laid(Emp.NAME)] [Save(Emp.NAME, Serial)]=[Serial]</text></band>"
        "<band kind=\"groupfooter\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">end</text></band>"
        "<band kind=\"pagefooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\">"
        "[Save('page ' + IntToStr(Page#), Serial)] of [TotalPages#]</text></band>",
        "<variables><variable name=\"Serial\" expr=\"0\"/></variables>"));
    // saved counts how often Save ran for each text, and serial numbers the calls across the whole
    // test.
    std::map<std::string, int> saved;
    int serial = 0, laid = 0;
    Report->AddFunction(
        "function Save(What: String; var Serial: Integer): Integer", "Test", "",
        [&](const std::string&, std::vector<db::Variant>& Args) {
            ++saved[report::ValueText(Args[0])];
            // Writes the new serial into the Serial variable and also returns it.
            Args[1] = int64_t{++serial};
            return db::Variant(int64_t{serial});
        },
        report::TFunctionEffect::OncePerRow);
    Report->AddFunction("function Laid(What: String): String", "Test", "", [&](const std::string&, std::vector<db::Variant>& Args) {
        ++laid;
        return Args[0];
    });
    Report->SetDataSet("Emp", data.Get());
    Report->PrepareReport();
    // 75 mm are left for bands. Ärzte takes 60 mm of page 1, Bau's 60 mm do not fit in the 15 left
    // and move to page 2, and Chemie goes to page 3.
    ASSERT_EQ(Report->PageCount(), 3);
    // Every row, group header and page saved once; the rows were laid out
    // more often than that.
    std::map<std::string, int> once;
    for (int i = 1; i <= 12; ++i)
        once["Employee " + std::to_string(i)] = 1;
    for (const char* dept : {"Ärzte", "Bau", "Chemie"})
        once[std::string("head ") + dept] = 1;
    for (int page = 1; page <= 3; ++page)
        once["page " + std::to_string(page)] = 1;
    EXPECT_EQ(saved, once);
    EXPECT_GT(laid, 2 * 12);
    // The serial numbers a row was given when it was first laid out.
    std::vector<std::string> rows;
    for (int page = 0; page < 3; ++page)
        for (const report::TPageItem& item : Page(page).Items)
            if (item.Lines.at(0).rfind("Employee", 0) == 0)
                rows.push_back(item.Lines.at(0));
    ASSERT_EQ(rows.size(), 12u);
    int last = 0;
    for (const std::string& row : rows) {
        // "Employee N <answer>=<Serial>": the answer and the var argument agree.
        const std::string tail = row.substr(row.rfind(' ') + 1);
        const std::string answer = tail.substr(0, tail.find('='));
        EXPECT_EQ(answer, tail.substr(tail.find('=') + 1)) << row;
        // Serials grow in page order, so the rows received them in the order they were printed.
        EXPECT_GT(std::stoi(answer), last) << row;
        last = std::stoi(answer);
    }

    // The next preparation runs the functions anew.
    saved.clear();
    Report->PrepareReport();
    // The counts are one each again, so nothing recorded by the first preparation is reused.
    EXPECT_EQ(saved, once);
}

TEST(ReportFunctions, DeclarationsAreReadLeniently)
{
    // "N, M: Integer = 5" declares two parameters that share a type and a default.
    auto fn = report::ParseFunctionDeclaration("function ReportDataFilter(Prefix: String; var T: String; const N, M: Integer = 5): String");
    EXPECT_EQ(fn.Name, "ReportDataFilter");
    EXPECT_EQ(fn.ResultType, "String");
    ASSERT_EQ(fn.Params.size(), 4u);
    EXPECT_FALSE(fn.Params[0].IsVar);
    EXPECT_TRUE(fn.Params[1].IsVar);
    EXPECT_EQ(fn.Params[2].Name, "N");
    EXPECT_EQ(fn.Params[3].Name, "M");
    EXPECT_EQ(fn.Params[3].Type, "Integer");
    EXPECT_EQ(fn.Params[3].Default, "5");
    // No closing parenthesis, no result type, a procedure.
    auto loose = report::ParseFunctionDeclaration("procedure Log(Text: string");
    EXPECT_EQ(loose.Name, "Log");
    ASSERT_EQ(loose.Params.size(), 1u);
    EXPECT_EQ(loose.Params[0].Type, "string");
    // A declaration with neither keyword nor parameters still yields its result type.
    EXPECT_EQ(report::ParseFunctionDeclaration("periodfrom: TDateTime").ResultType, "TDateTime");
    // A declaration without a name is refused.
    EXPECT_THROW(report::ParseFunctionDeclaration("function (A: Integer)"), EReportError);
}

TEST(ReportDefinition, DamagedDefinitionsNameElementAndLine)
{
    struct Case {
        const char* Xml;
        const char* Message;
    } cases[] = {
        {"<report format=\"1\">\n<page>\n<band kind=\"title\" height=\"x\"/></page></report>",
         "report definition, line 3, <band>: attribute 'height': 'x' is no number"},
        {"<report format=\"1\">\n<page>\n<band kind=\"side\"/></page></report>",
         "report definition, line 3, <band>: attribute 'kind': 'side' is not one of title, pageheader, pagefooter, "
         "masterdata, detaildata, groupheader, groupfooter, summary"},
        {"<report format=\"1\"><page>\n\n<band kind=\"title\">\n<text x=\"0\">[1 +]</text></band></page></report>",
         "report definition, line 4, <text>: expression '1 +', column 4: value expected at the end"},
        {"<report format=\"1\"><page><band kind=\"title\"><circle/></band></page></report>",
         "report definition, line 1, <circle>: unknown element"},
        {"<report format=\"1\"><page><band kind=\"title\" colour=\"red\"/></page></report>",
         "report definition, line 1, <band>: unknown attribute 'colour'"},
        {"<report format=\"2\"><page/></report>",
         "report definition, line 1, <report>: format 2 is newer than this program reads (1)"},
        {"<report><page/></report>", "report definition, line 1, <report>: attribute 'format' is missing"},
        {"<report format=\"1\">\n<page>\n<band kind=\"title\"></page></report>",
         "report definition, line 3: Start-end tags mismatch"},
        {"<report format=\"1\"><page>\n<band kind=\"groupfooter\"/></page></report>",
         "report definition, line 2, <band>: a group footer without its group header"},
        {"<report format=\"1\"><page>\n<band kind=\"groupheader\" condition=\"1\"/>\n<band kind=\"title\"/></page></report>",
         "report definition, line 3, <band>: a group header must be followed by a master band"},
        {"<report format=\"1\"><page>\n<band kind=\"detaildata\" dataset=\"D\"/></page></report>",
         "report definition, line 2, <band>: a detail band must follow its master band"},
        {"<report format=\"1\"><page margins=\"10 10 10\"/></report>",
         "report definition, line 1, <page>: attribute 'margins': '10 10 10' is not four lengths (left top right bottom)"},
        {"<report format=\"1\"><page width=\"50\" margins=\"30 0 30 0\"/></report>",
         "report definition, line 1, <page>: the margins leave no room on the page"},
        {"<report format=\"1\"><page><band kind=\"title\"><text size=\"1e9\"/></band></page></report>",
         "report definition, line 1, <text>: attribute 'size': 1e9 is outside 1 to 1000"},
        {"<report format=\"1\"><page><band kind=\"title\"><picture>bm90IGFuIGltYWdl</picture></band></page></report>",
         "report definition, line 1, <picture>: the picture data is no image in Base64"},
        {"<report format=\"1\"><datasets><query name=\"Q\"/></datasets><page/></report>",
         "report definition, line 1, <query>: <sql> is missing or empty"},
        {"<report format=\"1\"><page><band kind=\"title\"><text color=\"#12345\"/></band></page></report>",
         "report definition, line 1, <text>: attribute 'color': '#12345' is no colour (#RRGGBB or #AARRGGBB)"},
    };
    for (const Case& c : cases) {
        // Any failure below is labelled with the XML of its case.
        SCOPED_TRACE(c.Xml);
        try {
            report::ReadReportDefinition(c.Xml);
            ADD_FAILURE() << "no error";
        } catch (const EReportError& e) {
            // Compared exactly: "report definition", the line, the element, then the reason. The
            // tag mismatch names no element.
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(ReportFixture, AFailedLoadKeepsTheEarlierDefinition)
{
    // Name Test, variable V and one dataset entry.
    Report->LoadFromText(Definition("", "<variables><variable name=\"V\" expr=\"1\"/></variables>"));
    // A band without a kind fails to load, and the earlier definition stays in place.
    EXPECT_THROW(Report->LoadFromText("<report format=\"1\"><page><band/></page></report>"), EReportError);
    EXPECT_EQ(Report->ReportName(), "Test");
    // Variables are looked up regardless of case.
    EXPECT_EQ(Report->Variable("v"), "1");
    EXPECT_EQ(Report->DataSetCount(), 1);
}

TEST_F(ReportFixture, DataSetListFollowsTheDefinitionAndItsDataSets)
{
    // Entries follow the definition's order, A then B.
    Report->LoadFromText("<report format=\"1\"><datasets><dataset name=\"A\"/><dataset name=\"B\"/></datasets><page/></report>");
    {
        auto a = Employees(3);
        Report->SetDataSet("A", a.Get());
        ASSERT_EQ(Report->DataSetCount(), 2);
        EXPECT_EQ(Report->DataSet(0), a.Get());
        // B has no dataset assigned.
        EXPECT_EQ(Report->DataSet(1), nullptr);
    }
    // The dataset was freed: its entry lets go of it.
    EXPECT_EQ(Report->DataSet(0), nullptr);
    // The caller drops entries without a dataset.
    for (int32_t i = 0; i < Report->DataSetCount();)
        if (Report->DataSet(i))
            ++i;
        else
            Report->DeleteDataSet(i);
    EXPECT_EQ(Report->DataSetCount(), 0);
    // Deleting from an empty list throws.
    EXPECT_THROW(Report->DeleteDataSet(0), rtl::EListError);
}

TEST_F(ReportFixture, MissingDataSetsAreNamedWithTheirBand)
{
    Report->LoadFromText(Definition("<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\"/>"));
    try {
        Report->PrepareReport();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        // The band has no name, so the message shows "band " followed by nothing.
        EXPECT_EQ(e.Message(), "report 'Test', line 1, band : dataset 'Emp' has no data set assigned");
    }
    auto data = Employees(2);
    // Bound before the next load. The error that follows is about the field, not a missing
    // dataset, so the binding survives loading a definition that declares the same name.
    Report->SetDataSet("Emp", data.Get());
    Report->LoadFromText(Definition("<band kind=\"masterdata\" dataset=\"Emp\" height=\"5\">"
                                    "<text name=\"Cell\" x=\"0\" y=\"0\" width=\"10\" height=\"5\">[Emp.WAGE]</text></band>"));
    // Objects are found by name regardless of case.
    ASSERT_NE(Report->FindObject("cell"), nullptr);
    try {
        Report->PrepareReport();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.Message(), "report 'Test', line 1, <text> 'Cell': expression 'Emp.WAGE': dataset 'Emp' has no field 'WAGE'");
    }
}

TEST_F(ReportFixture, PdfHoldsRealTextInEmbeddedFonts)
{
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto data = Employees(12);
    Prepare(Definition("<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\">"
                       "<text x=\"0\" y=\"0\" width=\"60\" height=\"5\">[Emp.NAME] in [Emp.DEPT]</text>"
                       "<line x1=\"0\" y1=\"8\" x2=\"80\" y2=\"8\"/><rect x=\"70\" y=\"0\" width=\"5\" height=\"5\" fill=\"#FFCC00\"/></band>"
                       "<band kind=\"pagefooter\" height=\"5\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\" align=\"right\" bold=\"true\">Seite [Page#]/[TotalPages#]</text></band>"),
            data.Get());
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Report->ExportPdf(stream.Get());
    // Copies the whole exported stream into a string, reading from position 0.
    std::string pdf(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->ReadBuffer(pdf.data(), stream->Size());
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // -layout keeps each printed line together, so whole phrases can be searched.
    std::string text = PopplerOutput("pdftotext -layout", pdf);
    EXPECT_NE(text.find("Employee 1 in Ärzte"), std::string::npos) << text;
    EXPECT_NE(text.find("Employee 12 in Chemie"), std::string::npos) << text;
    EXPECT_NE(text.find("Seite 1/2"), std::string::npos) << text;
    EXPECT_NE(text.find("Seite 2/2"), std::string::npos) << text;
    std::string fonts = PopplerOutput("pdffonts", pdf);
    EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << fonts;
    // Every font line (after the dashes) says "yes" in its emb column, the fifth from the end.
    size_t fontLines = 0;
    // Starts at the row of dashes below the pdffonts header, and the first getline skips that row.
    std::istringstream lines(fonts.substr(fonts.find("---")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> words;
        std::istringstream split(line);
        for (std::string w; split >> w;)
            words.push_back(w);
        // Lines with fewer than six words, such as empty ones, are not font lines.
        if (words.size() < 6)
            continue;
        ++fontLines;
        EXPECT_EQ(words[words.size() - 5], "yes") << line;
    }
    // Two fonts are expected: one for the plain texts and one for the bold footer.
    EXPECT_EQ(fontLines, 2u) << fonts;
}

// Text keeps one glyph per character: a PDF reader finds and copies words
// with "ff", "fi" and "fl" as they were written, not as ligature glyphs.
TEST_F(ReportFixture, PdfTextIsFoundAndCopiedAsWritten)
{
    if (!PdfTextAvailable())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto data = Employees(1);
    const std::string words = "Loonheffing officieel afflux fjord";
    // Runs the check for plain, bold and italic text.
    for (const char* style : {"", " bold=\"true\"", " italic=\"true\""}) {
        Prepare(Definition(std::string("<band kind=\"title\" height=\"10\"><text x=\"0\" y=\"0\" width=\"80\" height=\"5\"") +
                           style + ">" + words + "</text></band>"),
                data.Get());
        // ExportPdf without a stream returns the PDF itself.
        const std::string text = PdfText(Report->ExportPdf());
        EXPECT_NE(text.find(words), std::string::npos) << style << ": " << text;
        EXPECT_EQ(text.find("\xEF\xAC"), std::string::npos) << style << ": a ligature (U+FB00..) in " << text;
    }
}

TEST_F(ReportFixture, PageImagesDrawThePageModel)
{
    auto data = Employees(3);
    Prepare(Definition("<band kind=\"masterdata\" dataset=\"Emp\" height=\"10\">"
                       "<rect x=\"0\" y=\"0\" width=\"80\" height=\"8\" fill=\"#000000\"/></band>"),
            data.Get());
    // At 50 dpi a page 100 mm wide is 100 / 25.4 * 50 = 196.85 pixels, and the image is 197 wide.
    QImage image = report::RenderPageImage(Page(0), 50);
    ASSERT_EQ(image.width(), 197);
    // Inside the first rectangle (margin 10 mm + 5 mm), black; in the margin, white.
    auto at = [&](double Xmm, double Ymm) { return image.pixelColor(static_cast<int>(Xmm / 25.4 * 50), static_cast<int>(Ymm / 25.4 * 50)); };
    // x 30 mm lies in 10..90 and y 14 mm lies in 10..18, both inside the first rectangle.
    EXPECT_EQ(at(30, 14), QColor(Qt::black));
    EXPECT_EQ(at(5, 5), QColor(Qt::white));
    // y 19 mm lies between the first rectangle's bottom at 18 and the next row's top at 20.
    EXPECT_EQ(at(30, 19), QColor(Qt::white));  // the gap between two rows
    // Setting REPORT_TEST_IMAGES saves the rendered page in that directory for inspection.
    if (const char* dir = std::getenv("REPORT_TEST_IMAGES"))
        image.save(QString::fromStdString(std::string(dir) + "/page.png"));
}

}  // namespace
