// The per-employee side data of the payslip.
#include "WageReportData.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "StringList.h"
#include "UniKv.h"
#include "WageReportSql.h"

void SetQuerySql(TUniKvQuery* Query, const TWageReportSql& Sql)
{
    Query->Close();
    Query->SQL()->Clear();
    for (const std::string& line : Sql)
        Query->SQL()->Add(line);
}

int32_t LoadWagehourSpecification(TUniKvQuery* Query, int32_t Employee, int32_t Period, int32_t& HourOptions)
{
    // Reset first so that every early return below leaves HourOptions at 0.
    HourOptions = 0;
    rtl::Owned<TUniKvQuery> lookup(AlgCreateQuery(DefaultDatabaseName));
    SetQuerySql(lookup.Get(), {"Select", "  loon.WE_SPECIFICATIE_UREN_OPTIES", "from TBL_WERKNEMER_LOONTECHNISCH loon",
                          "where loon.WE_REL_ID = :Employee"});
    lookup->ParamByName("Employee")->SetAsInteger(Employee);
    lookup->Open();
    // No options row for the employee: Query is neither given a statement nor opened.
    if (lookup->Eof())
        return 0;
    const int32_t options = lookup->Fields()->Fields(0)->AsInteger();
    // Without the hoSpecify bit there is no specification to load, so 0 is returned.
    if (!(options & hoSpecify))
        return 0;
    HourOptions = options;

    SetQuerySql(lookup.Get(), {"Select", "  func.FC_REL_ID,", "  func.FC_ID", "from TBL_WERKNEMER_FUNCTIES func",
                          "where func.FC_REL_ID = :Employee"});
    lookup->ParamByName("Employee")->SetAsInteger(Employee);
    lookup->Open();
    // Counts the employee's function rows by stepping through them. With two rows and hoByFunction
    // set, split is true; with one row or none it is false.
    int32_t functions = 0;
    for (; !lookup->Eof(); lookup->Next())
        ++functions;
    lookup->Close();
    const bool split = (options & hoByFunction) && functions > 1;

    SetQuerySql(Query, EmployeeHourSpecificationSql(options, split));
    Query->ParamByName("Employee")->SetAsInteger(Employee);
    Query->ParamByName("Period")->SetAsInteger(Period);
    Query->Open();
    int32_t result = -1;
    // With hoReturnMinusOne the rows are not counted. Otherwise they are counted, and First()
    // rewinds Query so the caller reads it from its first row.
    if (!(options & hoReturnMinusOne)) {
        result = 0;
        for (Query->First(); !Query->Eof(); Query->Next())
            ++result;
        Query->First();
    }
    // Clears hoByFunction in the caller's copy when split was false for lack of functions. The
    // options then agree with the statement that was opened, while the local options keep the bit.
    if ((options & hoByFunction) && functions <= 1)
        HourOptions &= ~hoByFunction;
    return result;
}
