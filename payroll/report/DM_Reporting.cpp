/*
 * Holds the queries of the report catalogue and prints a catalogue row's stored definition. The
 * constructor makes the module own each component and wires the catalogue query to its data
 * source, its calculated DocumentGroup field and its new-key handler. SetReportGroup sets which
 * WFD_KIND QryReports reads. PrintTo opens QryReports and finds the row by WFD_ID, runs the
 * before-print event, then loads, prepares and hands on the report. It then runs the after-print
 * event and closes the query. CopyCatalogueRow copies the current row of QrySource under a
 * generated key through the scratch query Qry.
 */
#include "DM_Reporting.h"

#include "AlgCol.h"
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "Report.h"
#include "ReportOutput.h"
#include "ReportWindows.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "frxBDEComponents.h"

#include <QCoreApplication>

RTL_IMPLEMENT_CLASS(TDMReporting, TDMKorVane)

namespace {

// The catalogue columns a copied row carries (WFD_ID is made anew).
constexpr const char* CopiedColumns[] = {"WFD_DESCRIPTION", "WFD_FROM",       "WFD_TO",          "WFD_KIND",
                                         "WFD_OWNER_OF",    "DAYSSTART",      "DAYSEND",         "WFD_STARTDATEKIND",
                                         "DOCUMENTCLASS",   "WFD_PROCESSAUTO", "WFD_DOCREFNR",   "WFD_START_TOV",
                                         "WFD_EINDE_TOV",   "WFD_ENDDATEKIND", "WF_PLAN_DEPT",   "WFD_REPORT"};

// The display labels of the employer's columns.
constexpr std::pair<const char*, const char*> EmployerLabels[] = {
    {"WG_NAAM", "Naam"},           {"WG_PRINTNAAM", "Printnaam"},
    {"WG_ADRES", "Adres"},         {"WG_HUISNUMMER", "Huisnummer"},
    {"WG_POSTCODE", "Postcode"},   {"WG_PLAATS", "Postplaats"},
    {"WG_POSTADRES", "Postadres"}, {"WG_POSTHUISNUMMER", "Posthuisnummer"},
    {"WG_TELEFOON", "Telefoon"},   {"WG_TELEFOON2", "Telefoon2"},
    {"WG_TELEFAX", "Fax"},         {"WG_BANKREKENING", "Bankrekeningnummer"},
    {"WG_GREKENING", "G-Rekening"}};

template <class T>
T* NewNamed(rtl::TComponent* Owner, const char* Name)
{
    auto* component = rtl::New<T>(Owner);
    component->SetName(Name);
    return component;
}

// Makes a query on the database name "KorVane" with Sql as its text; an empty text, as Qry gets,
// must be filled before use.
TUniKvQuery* NewQuery(rtl::TComponent* Owner, const char* Name, const std::string& Sql)
{
    auto* query = NewNamed<TUniKvQuery>(Owner, Name);
    query->SetDatabaseName("KorVane");
    query->SQL()->SetText(Sql);
    return query;
}

std::string ApplicationTitle()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application ? QCoreApplication::applicationName().toStdString() : std::string();
}

}  // namespace

TDMReporting::TDMReporting(rtl::TComponent* AOwner)
    : TDMKorVane(AOwner),
      FDatabaseComponents(NewNamed<TfrxBDEComponents>(this, "frxBDEComponents")),
      FReportDesignerDia(NewNamed<report::TReport>(this, "ReportDesignerDia")),
      FQryReports(NewQuery(this, "QryReports", "select * from tbl_workflow_desc\nwhere WFD_KIND=:KIND")),
      FDsReports(NewNamed<db::TDataSource>(this, "DsReports")),
      FqryZLReportclass(NewQuery(this, "qryZLReportclass",
                                 "select * from tbl_descriptions where\nDS_GROUP='DG' order by DS_VALUE")),
      FQrySource(NewQuery(this, "QrySource", "select * from tbl_workflow_desc")),
      FTable1(NewNamed<TUniKvTable>(this, "Table1")),
      FQry(NewQuery(this, "Qry", "")),
      FBedrijfsgegevens(NewQuery(this, "Bedrijfsgegevens", "select * from tbl_werkgever_Naw")),
      FDsBedrijfs(NewNamed<db::TDataSource>(this, "DsBedrijfs"))
{
    // Takes the name DMReporting only when no name was given and the owner has no component of
    // that name, so a second module under one owner stays unnamed instead of clashing.
    if (Name().empty() && (!Owner() || !Owner()->FindComponent("DMReporting")))
        SetName("DMReporting");
    FDatabaseComponents->SetDefaultDatabase("korvane");
    FDatabaseComponents->SetDefaultSession("Default");
    FTable1->SetDatabaseName("KorVane");
    FTable1->SetTableName("TBL_WORKFLOW_DESC");
    FDsReports->SetDataSet(FQryReports);
    FDsBedrijfs->SetDataSet(FBedrijfsgegevens);
    // KIND starts as Null, and WFD_KIND = Null holds for no row, so an open before SetReportGroup
    // lists nothing.
    FQryReports->ParamByName("KIND")->SetValue(db::Variant());
    CreateReportFields(FQryReports);
    FQryReports->OnNewRecord = [](db::TDataSet* DataSet) {
        DataSet->FieldByName("WFD_ID")->SetAsInteger(AlgNewId("korvane", "TBL_WORKFLOW_DESC", "WFD_ID"));
    };
    FBedrijfsgegevens->AfterOpen = [](db::TDataSet* DataSet) {
        for (const auto& [column, label] : EmployerLabels)
            if (db::TField* field = DataSet->FindField(column))
                field->SetDisplayLabel(label);
    };
    if (Session())
        Session()->BindDataModule(this);
}

void TDMReporting::CreateReportFields(db::TDataSet* DataSet)
{
    // The columns' fields and the report group's description beside them.
    AddCalculatedTextFields(DataSet, {"DocumentGroup"}, 255);
    // The BeforeOpen handler already on the data set is kept and runs first; the group list is
    // then opened, so OnCalcFields finds it open for the first row.
    auto makeFields = DataSet->BeforeOpen;
    DataSet->BeforeOpen = [this, makeFields](db::TDataSet* Opening) {
        makeFields(Opening);
        if (!FqryZLReportclass->Active())
            FqryZLReportclass->Open();
    };
    DataSet->OnCalcFields = [this](db::TDataSet* Row) {
        // Calls LookupValue over the group list with DS_VALUE, the row's WFD_KIND and
        // DS_DESCRIPTION; a Null answer clears DocumentGroup, and any other answer is stored as
        // text.
        const db::Variant group = LookupValue(FqryZLReportclass, "DS_VALUE", Row->FieldByName("WFD_KIND"),
                                              "DS_DESCRIPTION");
        db::TField* field = Row->FieldByName("DocumentGroup");
        if (group.IsNull())
            field->Clear();
        else
            field->SetAsString(group.AsString());
    };
}

void TDMReporting::SetReportGroup(int32_t Kind)
{
    FQryReports->Close();
    // The new value takes effect at the next Open, which PrintTo performs; the query is not
    // reopened here.
    FQryReports->ParamByName("KIND")->SetValue(Kind);
}

int32_t TDMReporting::SelectDocumentGroup()
{
    // Starts as -1; a refused selection and a Null value both answer -1 and leave the row
    // untouched.
    db::Variant value = -1;
    std::string text;
    int32_t count = 0;
    if (!RunSelection("DG", value, "", text, count, -1) || value.IsNull())
        return -1;
    const int32_t group = static_cast<int32_t>(rtl::StrToInt(value.AsString()));
    // A row already in edit or insert state is posted as it stands, with the group added; Edit is
    // called only for a row that is being browsed.
    if (FQryReports->State() != db::TDataSetState::dsEdit && FQryReports->State() != db::TDataSetState::dsInsert)
        FQryReports->Edit();
    FQryReports->FieldByName("WFD_KIND")->SetAsInteger(group);
    FQryReports->Post();
    return group;
}

void TDMReporting::Print(bool Preview, int32_t Number)
{
    PrintTo(Number, [Preview](report::TReport& Report) {
        OutputPreparedReport(Report, Preview ? TReportOutputKind::Preview : TReportOutputKind::Print);
    });
}

void TDMReporting::PrintTo(int32_t Number, const std::function<void(report::TReport& Report)>& Output)
{
    ReportNumber = Number;
    try {
        FQryReports->Open();
        // QryReports reads only the group set by SetReportGroup, so a WFD_ID in another group is
        // not found and leads to the warning below.
        if (FQryReports->Locate("WFD_ID", db::Variant(ReportNumber))) {
            report::TReport& report = *FReportDesignerDia;
            bool cancel = false;
            if (OnBeforePrint)
                OnBeforePrint(FQryReports->FieldByName("WFD_ID")->AsInteger(), 0, cancel, &report);
            // A cancelled or suppressed print skips loading and output but still reaches the
            // after-print event.
            if (!cancel && !SuppressPrint) {
                try {
                    report.LoadFromText(FQryReports->FieldByName("WFD_REPORT")->AsString());
                    // A definition may bring its own connection; only a report without one gets
                    // the connection of the default database, "korvane", set in the constructor.
                    if (!report.Connection())
                        report.SetConnection(FindKvConnection(FDatabaseComponents->DefaultDatabase()));
                    report.PrepareReport();
                    Output(report);
                } catch (const std::exception& E) {
                    // A failure while loading, preparing or running Output is shown and swallowed,
                    // so OnAfterPrint still runs and PrintTo returns normally.
                    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError,
                                           std::string("Fout report printing failed: ") + E.what());
                }
            }
            try {
                if (OnAfterPrint)
                    OnAfterPrint(FQryReports->FieldByName("WFD_KIND")->AsInteger(), 0, &report);
            } catch (const std::exception& E) {
                rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError,
                                       std::string("Fout tijdens after print event: ") + E.what());
            }
        } else {
            const std::string title = ApplicationTitle();
            const std::string text =
                rtl::Format(TranslateText("Rapport (%s nummer %s) is niet in de database aanwezig. Bel Korvane."),
                            {ClassName(), std::to_string(ReportNumber)});
            rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, title.empty() ? text : title + ": " + text);
        }
        FQryReports->Close();
    } catch (const std::exception& E) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, std::string("Error printing report: ") + E.what());
        // Errors from opening, locating or the before-print event are shown and rethrown; the
        // Close above is then skipped, so QryReports stays open.
        throw;
    }
}

int32_t TDMReporting::CopyCatalogueRow()
{
    // With QrySource closed or past its last row there is nothing to copy, and 0 is answered
    // instead of a key.
    if (!FQrySource->Active() || FQrySource->Eof())
        return 0;
    FQry->Close();
    // Draws the next value of GN_WORKFLOW_DESC through the one-row table RDB$DATABASE; the
    // generator keeps the step even if the insert below fails.
    FQry->SQL()->SetText("select gen_id(GN_WORKFLOW_DESC, 1) as NEW_ID from RDB$DATABASE");
    FQry->Open();
    const int32_t id = FQry->FieldByName("NEW_ID")->AsInteger();
    FQry->Close();
    // Builds the column and parameter lists in step, "WFD_ID, WFD_DESCRIPTION, ..., WFD_REPORT"
    // against ":WFD_ID, :WFD_DESCRIPTION, ..., :WFD_REPORT", seventeen names each.
    std::string columns = "WFD_ID";
    std::string values = ":WFD_ID";
    for (const char* column : CopiedColumns) {
        columns += std::string(", ") + column;
        values += std::string(", :") + column;
    }
    FQry->SQL()->SetText("insert into TBL_WORKFLOW_DESC (" + columns + ") values (" + values + ")");
    FQry->ParamByName("WFD_ID")->SetValue(id);
    for (const char* column : CopiedColumns) {
        // A column that QrySource lacks binds Null, so the insert still runs and leaves that
        // column empty.
        db::TField* field = FQrySource->FindField(column);
        FQry->ParamByName(column)->SetValue(field ? field->AsVariant() : db::Variant());
    }
    FQry->ExecSQL();
    return id;
}
