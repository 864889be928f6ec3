/*
 * Extends the design report data module with the parameters of a planning run.
 * RegisterUserFunctions adds the scheduling entries after the design report's own library, and
 * every entry goes to one handler. frxReportUserFunction answers a scheduling name only after the
 * base handler has declined it. The run parameters are plain fields that are read each time a
 * function is called, so the creating caller must set them before the report runs.
 * UpdateWOAfterPrint is the only function here that writes: it updates tbl_workflow for a printed
 * work order unless the print is a concept.
 */
#include "DMKVDesignSchedulingReport.h"

#include "ReportFunctionHelpers.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DateUtils.h"
#include "Handles.h"
#include "KvSession.h"
#include "Report.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

RTL_IMPLEMENT_CLASS(TDMKVDesignSchedulingReport, TDMKVDesignReport)

namespace {

// Category text passed to AddFunction for each entry of the scheduling library below.
constexpr const char* KS = "Korvane Scheduling report methods";

}  // namespace

const std::vector<TDesignReportFunction>& DesignSchedulingReportFunctions()
{
    // A function-local static: the list is built once, on the first call, and the returned
    // reference stays valid for the rest of the program, so RegisterUserFunctions can walk it on
    // every registration.
    static const std::vector<TDesignReportFunction> functions = {
        {"function Mode: Integer", KS, "Use this function to get the Mode variable, "},
        {"function PeriodType: Integer", KS, "Use this function to get the PeriodType variable, "},
        {"function LayoutNo: Integer", KS, "Use this function to get the LayoutNo variable, "},
        {"function PeriodeFromWO: TDateTime", KS, "Use this function to get the PeriodeFromWO variable, "},
        {"function PeriodeUntilWO: TDateTime", KS, "Use this function to get the PeriodeUntilWO variable, "},
        {"function DateFromWO: TDateTime", KS, "Use this function to get the DateFromWO variable, "},
        {"function DateUntilWO: TDateTime", KS, "Use this function to get the DateUntilWO variable, "},
        {"function SkipAlreadyPrinted: Boolean", KS, "Use this function to get the SkipAlreadyPrinted variable, "},
        {"function Werkbonnummer: Integer", KS, "Use this function to get the Werkbonnummer variable, "},
        {"function Selected: String", KS, "Use this function to get the Selected variable, "},
        {"function Gebouw: String", KS, "Use this function to get the Gebouw variable, "},
        {"function Afdeling: String", KS, "Use this function to get the Afdeling variable, "},
        {"function Aannemers: String", KS, "Use this function to get the Aannemers variable, "},
        {"function Debiteuren: String", KS, "Use this function to get the Debiteuren variable, "},
        {"function SortOrder: String", KS, "Use this function to get the SortOrder variable, "},
        {"function Concept: Boolean", KS, "Use this function to get the Concept variable value, "},
        {"function DoublePrintWorkorder: Boolean;", KS,
         "Use this function to question if the report is printed twice per page"},
        {"function ConvertDateFR(Datum_Van: String): String;", KS,
         "Zet de datum in een formaat dat door databases kan worden gebruikt. Deze functie moet heten: "
         "DatetoDbFormat of zo."},
        {"procedure UpdateWOAfterPrint(AWO_Number: Integer);", KS, "Mark WO as started and modify the print date."},
    };
    return functions;
}

TDMKVDesignSchedulingReport::TDMKVDesignSchedulingReport(rtl::TComponent* AOwner) : TDMKVDesignReport(AOwner) {}

// Registration only: TDMKVDesignReport::Setup is not called from here.
void TDMKVDesignSchedulingReport::Setup() { RegisterUserFunctions(); }

// Does not call the base LoadStoredReport; it only registers the functions again on the current
// report.
void TDMKVDesignSchedulingReport::LoadStoredReport() { RegisterUserFunctions(); }

void TDMKVDesignSchedulingReport::RegisterUserFunctions()
{
    // The base library is registered first, so the scheduling entries are added after it.
    TDMKVDesignReport::RegisterUserFunctions();
    // One handler serves every entry. Because the call is virtual it reaches this class's
    // override. Handled is dropped, so a name that neither handler knows yields an empty Variant.
    auto handler = [this](const std::string& Name, std::vector<db::Variant>& Params) {
        bool handled = false;
        return frxReportUserFunction(Name, Params, handled);
    };
    for (const TDesignReportFunction& fn : DesignSchedulingReportFunctions()) {
        // The name is parsed from the declaration and upper-cased, the same form that the handler
        // compares against and that HasEffect is asked about. For example, "procedure
        // UpdateWOAfterPrint(AWO_Number: Integer);" gives "UPDATEWOAFTERPRINT".
        const std::string upper = rtl::UpperCase(report::ParseFunctionDeclaration(fn.Declaration).Name);
        frxReport()->AddFunction(fn.Declaration, fn.Category, fn.Description, handler,
                                 reportfn::HasEffect(upper) ? report::TFunctionEffect::OncePerRow
                                                            : report::TFunctionEffect::None);
    }
}

db::Variant TDMKVDesignSchedulingReport::frxReportUserFunction(const std::string& Name,
                                                               std::vector<db::Variant>& P, bool& Handled)
{
    // The base is asked first, so a name that both libraries know is answered by the design
    // report.
    db::Variant inherited = TDMKVDesignReport::frxReportUserFunction(Name, P, Handled);
    if (Handled)
        return inherited;
    // Set to true before the chain of checks; it is reset at the end when no name matched.
    Handled = true;
    if (Name == "MODE")
        return Mode;
    if (Name == "PERIODTYPE")
        return PeriodType;
    if (Name == "LAYOUTNO")
        return LayoutNo;
    if (Name == "PERIODEFROMWO")
        return PeriodeFromWO;
    if (Name == "PERIODEUNTILWO")
        return PeriodeUntilWO;
    // The WO dates are held as TDateTime doubles and are returned as date-time Variants, whereas
    // the Periode fields are plain integers.
    if (Name == "DATEFROMWO")
        return db::Variant::FromDateTime(DateFromWO);
    if (Name == "DATEUNTILWO")
        return db::Variant::FromDateTime(DateUntilWO);
    if (Name == "SKIPALREADYPRINTED")
        return SkipAlreadyPrinted;
    if (Name == "WERKBONNUMMER")
        return Werkbonnummer;
    if (Name == "SELECTED")
        return Selected;
    if (Name == "GEBOUW")
        return Gebouw;
    if (Name == "AFDELING")
        return Afdeling;
    if (Name == "AANNEMERS")
        return Aannemers;
    if (Name == "DEBITEUREN")
        return Debiteuren;
    if (Name == "SORTORDER")
        return SortOrder;
    if (Name == "CONCEPT")
        return Concept;
    if (Name == "DOUBLEPRINTWORKORDER") {
        // A fresh settings module is created and freed on every call. Only the exact stored text
        // "T" counts as true, and the default is "F".
        rtl::Owned<TDmInstellingen> settings(rtl::New<TDmInstellingen>());
        return settings->GetSetting("DoublePrintWorkorder", "F", 9, 0) == "T";
    }
    if (Name == "CONVERTDATEFR")
        return AlgDateToMDY(P.at(0).IsNull() ? std::string() : P.at(0).AsString());
    if (Name == "UPDATEWOAFTERPRINT") {
        // A null argument becomes work order 0. The 64-bit value is narrowed to 32 bits by the
        // cast.
        UpdateWOAfterPrint(P.at(0).IsNull() ? 0 : static_cast<int32_t>(P.at(0).AsInt64()));
        return {};
    }
    Handled = false;
    return {};
}

void TDMKVDesignSchedulingReport::UpdateWOAfterPrint(int32_t Number)
{
    // A concept print leaves the workflow rows untouched.
    if (Concept)
        return;
    try {
        // The query is owned here and freed at the end of the scope, on the database named
        // "Korvane".
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery("Korvane"));
        query->SQL()->SetText("update tbl_workflow \r\n   set WF_STARTED = 'T', \r\n"
                              "       WF_PROD_DOC_PRINT = :PRINTDATE,\r\n"
                              "       WF_PROD_DOC_TIMEPRINT = 'now' \r\n where wf_id = :ID");
        // The print date is today's date; the time comes from the literal 'now', which the
        // database turns into the current time.
        query->ParamByName("PRINTDATE")->SetAsDate(rtl::Date());
        query->ParamByName("ID")->SetAsInteger(Number);
        query->ExecSQL();
        // Replacing the SQL text replaces its parameters, so ID is set again. The condition only
        // raises a state below 1, so a work order that is already further along keeps its state.
        query->SQL()->SetText("update tbl_workflow set WF_STATE = 1 \r\nwhere wf_id = :ID and wf_state<1");
        query->ParamByName("ID")->SetAsInteger(Number);
        query->ExecSQL();
    } catch (const std::exception& E) {
        Log("UpdateWOAfterPrint " + std::to_string(Number) + ": " + E.what());
    }
}
