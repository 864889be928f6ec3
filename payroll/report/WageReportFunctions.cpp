// The wage reports' function table and the functions that stand on their own.
#include "WageReportFunctions.h"

#include "DataSet.h"
#include "Fields.h"
#include "KvMessages.h"
#include "SysUtils.h"
#include "kelNumberFormat.h"

namespace {

// KM is the category of most entries of the table and KP that of the previous-year database
// entries; one entry gives its category text directly.
constexpr const char* KM = "Korvane methods";
constexpr const char* KP = "Korvane prevyear methods";

}  // namespace

const std::vector<TWageReportFunction>& WageReportFunctions()
{
    // Built once, on the first call, as a function-local static. Each entry holds a script
    // declaration, a category, a description and a flag; the flag is true for every entry except
    // the Log and EmployeeWageJournal declarations. Declarations are kept exactly as written,
    // trailing semicolons included, because WageReportFunctionName reads the names out of this
    // text.
    static const std::vector<TWageReportFunction> functions = {
        {"function UseOrganization: Boolean", KM, "Detect if organization units are used", true},
        {"function UserCode: Integer", KM, "Code of logged in user", true},
        {"function OrginzationRelationTypes: String", KM,
         "comma seperated list of all used relation types in organisationunits", true},
        {"function OrgUnitRelationName(OrgUnitId:Integer): String", KM, "Name of Organzation Unit", true},
        {"function OrgUnitComNbr(OrgUnitId:Integer;ComType:Integer): String", KM,
         "Communication number of an Organzation Unit", true},
        {"function OrgUnitAddress(OrgUnitId:Integer;AddressType:Integer): String", KM, "Address of an Organzation Unit",
         true},
        {"function CurrencyToText(CValue: Currency; CountryCode: String): String", KM,
         "Use this function to get a textual presentation of the Currency.", true},
        {"function CurrencyLeftAlignedWithAsteriks(CValue: Currency; Digits, Decimals, Places: Integer): String;", KM,
         "Use this function to algin value left with asteriks.", true},
        {"function DatasetFirst(DataSetName: String): Integer", KM,
         "Use this function to sync first taxes horizontal node ", true},
        {"function LoadWagehourSpecificationOneEmployee(aEmpId, aPeriod: Integer): Integer", KM,
         "Use this function to load the hourspecification of one employee", true},
        {"function GetHourSpecificationOptions: Integer", KM,
         "use this function to get the hour specification options for an employee", true},
        {"function GetHourSpecificationPerEmployeePerPage: Integer", KM,
         "use this function to get the option Per employee one page for the hour specification", true},
        {"function LoadEmployeeFunctionsAndSupplements(aEmpId, aPeriod:Integer): Integer", KM,
         "use this function to open the functions and supplements queries for a period", true},
        {"function DatasetNext(DataSetName: String): Integer", KM, "Use this function to go to the next record ", true},
        {"function DatasetEOF(DataSetName: String): Integer", KM,
         "Use this function to check if the dataset is on the last record ", true},
        {"function LookUpCombined(DataSetName: String; LookupFields: String; LookUpValues: Variant): Boolean", KM,
         "Use this function to sync datasets with more than one column", true},
        {"function LookUp(DataSetName: String; LookupField: String; LookUpValue: Integer): Boolean", KM,
         "Use this function to sync datasets ", true},
        {"function LookUpBDE(BDEQuery:TfrxBDEQuery; LookupFields: String; LookUpValues: Variant): Boolean", KM,
         "Use this function to sync bde query with more than one column", true},
        {"function GetAppInfo: String", KM, "Use this function to get the version of the application ", true},
        {"function GetProductName: String", KM, "Use this function to get product name of the application ", true},
        {"function Filter(frxDataSetName:String;FilterStr:string):boolean", KM,
         "Use this function to set an filter on an TfrxDBDataSet ", true},
        {"function Log(LogMessage:string):boolean;", KM,
         "Use this function to log an informational message in WageCalculationlog", false},
        {"function SetTaxYearFilter(DatasetName:String;TaxYear:integer):boolean;", KM,
         "Use this function to filter an horizontal dataset for use in subreports", true},
        {"function SetEmployeePeriodFilter(DatasetName:String;EmployeeField,PeriodField:String;Employee,Period:integer)"
         ":boolean;",
         KM, "Use this function to filter additional datasets for use in subreports", true},
        {"function InitTotalCotisations(DataSetName: String);", KM, "Fill total cotisations", true},
        {"function TotalCotisations:integer;", KM, "Total cotisations", true},
        {"function SaveCotisations;", KM, "Fill total cotisations", true},
        {"function ProcesDataWageCalculation: Integer", KM, "Proces horizontal dataset from wagecalculation ", true},
        {"function GetAssedicReportData:integer;", KM, "Open data for assedic report (france)", true},
        {"function LoadSaveYouEarnData(aEmployee, aPeriod: Integer): Integer;", KM,
         "Use this function retreive the SaveYouEarnHours for this employee ", true},
        {"function datefrom:string", KM, "Use this function to get the from date", true},
        {"function dateuntil:string", KM, "Use this function to get until date", true},
        {"function periodfrom:integer", KM, "Use this function to get the from period", true},
        {"function perioduntil:integer", KM, "Use this function to get until period", true},
        {"function datefromuntil:string", KM, "Use this function to get date from-untilstring", true},
        {"function periodfromuntil:string", KM, "Use this function to get date from-untilstring", true},
        {"function EmployeeWageJournal:integer", KM, "Use to setup employee wagejournal;", false},
        {"function ReportDataFilter(FilterName:string;var test:string):string", KM,
         "Use this function to get an filter from Korvane report screen", true},
        {"function ReportDataOrder(var test:string):string", KM,
         "Use this function to get an the sort order from Korvane report screen", true},
        {"function ReportDataOption(optionname:string):variant", KM,
         "Use this function to get an the value option of the report from Korvane report screen", true},
        {"function TranslateStr(AStr:string):string", KM, "Use this function to translate Dutch captions", true},
        {"function TranslateENStr(AStr:string):string", KM, "Use this function to translate English captions", true},
        {"function TranslateFRStr(AStr:string):string", KM, "Use this function to translate French captions", true},
        {"function GetUserName:String", KM, "Use this function to get the current user name", true},
        {"function StringReplace(S, OldPattern, NewPattern: string;ReplaceAll,IgnoreCase:Boolean):String", KM,
         "Use this function replace in a substring whith another string", true},
        {"function UseEmployeeListName: boolean", KM,
         "Use this setting to determine to use the employee name or employee listname.", true},
        {"function RoundWithDecimals(Value : Double; Decimals : Integer):Double;", "Korvane Math functions",
         "Use this function to round to a specific number of decimals", true},
        {"function GetDatabaseNamePreviousYear: String", KP, "Get name of database of previous year", true},
        {"function OpenDatabasePreviousYear: TUniKvConnection", KP, "Open database of previous year", true},
        {"procedure CloseDataBasePreviousYear", KP, "Close database of previous year", true},
        {"function CheckActivityPresence(id: Integer):Boolean", KM, "Check the presence of an activity", true},
        {"Function SplitIdsInSmallerChuncks(aChunckDimension: integer; aIdFieldName, aInitialIdsStr: string; aNot : "
         "boolean = false; aUseQuotes : boolean = false) : string",
         KM, "Splits an string of ids in smaller chuncks", true},
        {"function Datasettoclipboard(var D:TDataSet;AantDec,WelkeTag:Integer)", KM,
         "Use this function to copy dataset to clipboard", true},
        {"function LoadCumulDataFr", KM,
         "Use this function to load the cumuls tbl_tax_periods (slows down the reports)", true},
        {"function PeriodeSelectionStr(fromfield, untilfield, datefrom,dateuntil: string): string;);", KM,
         "Use this function to get an union periode selection string", true},
    };
    // A reference to the static table is returned, so it stays valid for the rest of the program.
    return functions;
}

std::string WageReportFunctionName(const TWageReportFunction& Function)
{
    // Trims the declaration, then drops everything up to and including the first space, which is
    // the leading keyword ("function", "Function" or "procedure"). A declaration with no space is
    // kept whole.
    std::string text = rtl::Trim(Function.Declaration);
    const size_t blank = text.find(' ');
    text = blank == std::string::npos ? text : text.substr(blank + 1);
    // Cuts at the first '(', ':' or ';', whichever comes first, and trims again to drop blanks
    // before it. "function UseOrganization: Boolean" gives "UseOrganization", "function
    // SaveCotisations;" gives "SaveCotisations", and "procedure CloseDataBasePreviousYear" has no
    // delimiter, so it gives "CloseDataBasePreviousYear".
    const size_t end = text.find_first_of("(:;");
    return rtl::Trim(end == std::string::npos ? text : text.substr(0, end));
}

std::string CurrencyToText(rtl::Currency Value, const std::string& CountryCode)
{
    // Only the exact lowercase codes "fr" and "nl" select those languages; anything else, "NL" and
    // the empty text included, falls back to "en".
    const std::string language = CountryCode == "fr" ? "fr" : CountryCode == "nl" ? "nl" : "en";
    TkelNumberFormat format(language);
    return format.CurrencyToText(Value);
}

namespace {

void ApplyFilter(db::TDataSet* Data, db::TFilterRecordEvent Filter)
{
    // A dataset has a single OnFilterRecord event, so each call replaces whatever filter an
    // earlier SetTaxYearFilter or SetEmployeePeriodFilter installed. The event is set before
    // filtering is switched on, so the first pass already uses the new predicate.
    Data->OnFilterRecord = std::move(Filter);
    // When the dataset is already filtered, switching Filtered on again would not re-run the rows
    // through the new predicate, so Refilter is called instead.
    if (Data->Filtered())
        Data->Refilter();
    else
        Data->SetFiltered(true);
}

}  // namespace

void SetTaxYearFilter(db::TDataSet* Data, int32_t TaxYear)
{
    // TaxYear is captured by value because the predicate runs later, once per record, after this
    // call has returned.
    ApplyFilter(Data, [TaxYear](db::TDataSet* D, bool& Accept) {
        db::TField* year = D->FieldByName("_TaxYear");
        // A row with a null _TaxYear is always rejected, whatever TaxYear is asked for.
        Accept = !year->IsNull() && year->AsInteger() == TaxYear;
    });
}

void SetEmployeePeriodFilter(db::TDataSet* Data, const std::string& EmployeeField, const std::string& PeriodField,
                             int32_t Employee, int32_t Period)
{
    // The field names are captured as copies, so the predicate does not depend on the caller's
    // strings outliving this call.
    ApplyFilter(Data, [EmployeeField, PeriodField, Employee, Period](db::TDataSet* D, bool& Accept) {
        db::TField* employee = D->FieldByName(EmployeeField);
        db::TField* period = D->FieldByName(PeriodField);
        // Both fields must be non-null and both must match. With Employee 1001 and Period 3, a row
        // (1001, 3) is accepted, while (1001, 4) and (null, 3) are not.
        Accept = !employee->IsNull() && !period->IsNull() && employee->AsInteger() == Employee &&
                 period->AsInteger() == Period;
    });
}

TWageReportFailure WageReportFailure(const std::string& UpperName)
{
    // UpperName is appended after translation, so only the fixed text is looked up and the name
    // appears unchanged in every language.
    return {TranslateText("Wage reporting"), TranslateText("Problem with function  ") + UpperName};
}
