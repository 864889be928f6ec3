// Test support for the wage reports: a payroll database with the seeded
// payslips of wage periods 1 and 2 (tests/data/wage-payslip.sql on top of the
// Dutch employer of tax-options.sql) and the report trees of their tax
// periods.
//
// PayslipReportTree makes a report tree with a listed group "Taxes" (rows
// "Gross" and "Tax", visible, with order ids and description codes 5 and 6,
// and an invisible row "Nil"; a sum of "Amount"; ordered by the employer's
// payslip order) and a simple group "Person" (the employee number). Tests add
// groups or rows of their own and store the tree with StoreReportTree:
//
//   TWagePayslipDatabase db;                    // trees of all four periods
//   auto tree = PayslipReportTree("1000", "-300", 1001);
//   tree->AddExpressionByLocation("ReportData.Horizontal.Taxes.Gross", "Hours", "38");
//   StoreReportTree(1, tree.Get());
//   std::string text = RunPayslipPdf({1}, "1001,1002");   // the payslip's PDF text
#pragma once

#include "AlgDatabase.h"
#include "Handles.h"
#include "ReportOverview.h"
#include "Streams.h"
#include "UniKv.h"
#include "kelExpression.h"
#include "un_TreeBlob.h"
#include "tests/ReportRoadPdf.h"
#include "tests/PayrollTestDatabase.h"
#include "tests/PdfText.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

inline rtl::Owned<TkelExpressionTree> PayslipReportTree(const std::string& Gross, const std::string& Tax,
                                                        int32_t Number)
{
    rtl::Owned<TkelExpressionTree> tree(rtl::New<TkelExpressionTree>("ReportData"));
    tree->Add("Horizontal", nullptr);
    const std::string horizontal = "ReportData.Horizontal";
    tree->AddByLocation(horizontal, "Taxes", nullptr);
    const std::string taxes = horizontal + ".Taxes";
    const std::tuple<const char*, std::string, const char*, const char*, const char*> rows[] = {
        {"Gross", Gross, "10", "5", "true"}, {"Tax", Tax, "20", "6", "true"}, {"Nil", "0", "30", "6", "false"}};
    for (const auto& [name, amount, order, description, visible] : rows) {
        tree->AddByLocation(taxes, name, nullptr);
        const std::string row = taxes + "." + name;
        tree->AddExpressionByLocation(row, "Amount", amount);
        tree->AddExpressionByLocation(row, "_OrderId", order);
        tree->AddExpressionByLocation(row, "_DescriptionId", description);
        tree->AddExpressionByLocation(row, "_IsVisible", visible);
    }
    tree->AddExpressionByLocation(taxes, "_Sum_Amount", "0");
    tree->AddExpressionByLocation(taxes, "_IsToBeOrdered", "true");
    tree->AddByLocation(horizontal, "Person", nullptr);
    tree->AddExpressionByLocation(horizontal + ".Person", "Number", std::to_string(Number));
    return tree;
}

// Stores Tree as the report tree (a zlib blob) of the tax period TaxPeriod.
inline void StoreReportTree(int32_t TaxPeriod, TkelExpressionTree* Tree,
                            const std::string& DatabaseName = DefaultDatabaseName)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(stream.Get(), "ReportTree", Tree, nullptr, true);
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DatabaseName));
    query->SQL()->SetText("update TBL_TAX_PERIODS set TP_REPORT_TREE = :B where TP_ID = " + std::to_string(TaxPeriod));
    query->ParamByName("B")->SetAsBlob(bytes);
    query->ExecSQL();
}

class TWagePayslipDatabase : public TPayrollTestDatabase {
public:
    static constexpr const char* EmployerSeed = "payroll/model/calculation/tests/data/tax-options.sql";
    static constexpr const char* PayslipSeed = "payroll/report/tests/data/wage-payslip.sql";

    // The seeds; WithTrees: the trees of tax periods 1 to 4 (period 1:
    // 1000/-300 for 101 and 2000/-600 for 102; period 2 adds 50 to each).
    explicit TWagePayslipDatabase(bool WithTrees = true) : TPayrollTestDatabase({Schema, EmployerSeed, PayslipSeed})
    {
        if (!WithTrees)
            return;
        const std::string name = Connection()->DatabaseName();
        StoreReportTree(1, PayslipReportTree("1000", "-300", 1001).Get(), name);
        StoreReportTree(2, PayslipReportTree("2000", "-600", 1002).Get(), name);
        StoreReportTree(3, PayslipReportTree("1050", "-350", 1001).Get(), name);
        StoreReportTree(4, PayslipReportTree("2050", "-650", 1002).Get(), name);
    }
};

// Runs the catalogue report Description ("Loonstrook") the way the report
// overview of the wage reports runs it: the wage periods Periods ticked, each
// filter of Filters (name, stored values: "WNM" with "1001,1002") chosen, then
// what Choose does to the overview (the clerk's rights, the choices in the
// filters' lists), output 3 into a stream. Answers the PDF document.
inline std::string RunPayslipPdfDocument(const std::vector<int32_t>& Periods,
                                         const std::vector<std::pair<std::string, std::string>>& Filters,
                                         const std::string& Description = "Loonstrook",
                                         const std::function<void(TReportOverview& Form)>& Choose = nullptr)
{
    return RunOverviewPdfDocument(60, Description, [&](TReportOverview& Form) {
        for (TPeriodRow& row : Form.Periods)
            row.Checked = std::find(Periods.begin(), Periods.end(), row.Number) != Periods.end();
        for (const auto& [name, values] : Filters)
            Form.FilterPanels[name].Values = values;
        if (Choose)
            Choose(Form);
    });
}

// The same with the employee numbers Employees ("1001,1002") chosen; answers
// the PDF's text (pdftotext -layout; check PdfTextAvailable first).
inline std::string RunPayslipPdf(const std::vector<int32_t>& Periods, const std::string& Employees)
{
    return PdfText(RunPayslipPdfDocument(Periods, {{"WNM", Employees}}));
}
