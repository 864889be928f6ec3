// Golden tree files and expression trees stored in blob columns, for the tests
// that build trees from a seeded database.
#pragma once

#include "Handles.h"
#include "kelExpression.h"
#include "Streams.h"
#include "AlgDatabase.h"
#include "un_TreeBlob.h"
#include "tests/PayrollTestDatabase.h"

#include <fstream>
#include <string>
#include <vector>

namespace calculationtest {

// The non-empty lines of a file of the source tree.
inline std::vector<std::string> GoldenLines(const std::string& RelativePath)
{
    std::ifstream in(TPayrollTestDatabase::SourcePath(RelativePath));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Runs Sql with Tree, written as the object Name (uncompressed), as :B.
inline void StoreBlob(const std::string& Sql, TkelExpressionTree* Tree, const std::string& Name)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, false);
    std::string bytes(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    stream->Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText(Sql);
    query->ParamByName("B")->SetAsBlob(bytes);
    query->ExecSQL();
}

// The trees the tax-options seed leaves to the test: period type 4 in the
// attributes of wage period 1, and employee 101's option tree holding
// SaveYouEarnHours.Apply "False" and, when CompanyCar, Various.EmployeeHasCompanyCar
// "True".
inline void StoreTaxOptionsSeedTrees(bool CompanyCar)
{
    rtl::Owned<TkelExpressionTree> attributes(rtl::New<TkelExpressionTree>("Attributes"));
    attributes->AddExpression("PeriodType", "4");
    StoreBlob("update TBL_WAGE_PERIODS set WP_ATTRIBUTES = :B where WP_ID = 1", attributes.Get(), "Attributes");
    rtl::Owned<TkelExpressionTree> options(rtl::New<TkelExpressionTree>("Options"));
    if (CompanyCar) {
        options->AddExpressionByLocation("Options", "Various", "0");
        options->AddExpressionByLocation("Options.Various", "EmployeeHasCompanyCar", "True");
    }
    options->AddExpressionByLocation("Options", "SaveYouEarnHours", "0");
    options->AddExpressionByLocation("Options.SaveYouEarnHours", "Apply", "False");
    StoreBlob("update TBL_WERKNEMER_LOONTECHNISCH set WE_OPTIONS = :B where WE_REL_ID = 101", options.Get(),
              "Options");
}

}  // namespace calculationtest
