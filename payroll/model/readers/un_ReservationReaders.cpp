/*
 * Builds the selects that read an employee's vacation-free-time and save-as-you-earn reservations
 * and their accruals, and the readers that run them. The stored form hands its select straight to
 * ReadSingleSelect. The ledger form's SQL builders first pass the kind through KindText, which
 * raises ERangeError for a kind other than 1 or 2. They then compute each reservation's id with
 * ReservationIdExpression, and ReadWithReservationIds walks every selected row and refuses the
 * whole read when any id came out null. Every Read opens a TIdListScope before building its
 * select, so the scope spans both building and running the select.
 */
#include "un_ReservationReaders.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "MemDataSet.h"
#include "SysUtils.h"
#include "un_PeriodEmployeeReaders.h"

#include <functional>

namespace {

// What differs between the two kinds of the ledger form.
struct TReservationKindText {
    // Besides the owner key alias ("VFTReservations") the prefix starts the serialisation names
    // ("VFTReservation..." or "SYEReservationAccrue...").
    const char* Prefix;        // of the owner key and the names: "VFT", "SYE"
    // Spliced as literal text into "KGJ_VERDEEL1=..." in both ledger selects.
    const char* HeadingGroup;  // KGJ_VERDEEL1 of the kind's headings
};

const TReservationKindText& KindText(int32_t Kind)
{
    // Indexed by Kind - 1: kind 1 gives {"VFT", "6"} and kind 2 gives {"SYE", "9"}.
    static const TReservationKindText texts[] = {{"VFT", "6"}, {"SYE", "9"}};
    // The check comes before the indexing, so a kind of 0 or 3 raises instead of reading outside
    // the two-entry table. Both ledger SQL builders call this first, so a bad kind fails before
    // any query is built.
    if (Kind != VFTReservationKind && Kind != SYEReservationKind)
        throw rtl::ERangeError(rtl::Format("Unknown reservation kind %d: 1 (vacation free time) or 2 (save as you "
                                           "earn) expected.",
                                           {Kind}));
    return texts[Kind - 1];
}

// Appended to the text from a reader's Describe callback, so the EOverflow message names both the
// reservation and the limits its id broke.
const char* const IdRule =
    ": ledger headings 0 to 9999 and employee ids up to 214748 (employee id times 10000 plus heading at most "
    "2147483647) make reservation ids.";

}  // namespace

// ---------------------------------------------------------------- SQL texts

std::string ReservationIdExpression(const std::string& EmployeeColumn, const std::string& HeadingColumn)
{
    // The bound is checked in floating point so that the check itself cannot
    // overflow; the id is computed in integers only where it fits.
    return "case when (" + HeadingColumn + " between 0 and 9999) and (" + EmployeeColumn + "*10000.0+" +
           HeadingColumn + " between 0 and 2147483647) then " + EmployeeColumn + "*10000+" + HeadingColumn + " end";
}

TSqlLines VFTReservationsSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"SELECT"};
    AddColumns(lines, "  ", {{"VFTReservations", "VFTR_EMPLOYEE"},
                             {"SerializationId", "VFTR_ID"},
                             {"SerializationName", "\"VFTReservation\" || VFTR_ID"},
                             {"ID", "VFTR_ID"},
                             {"Employee", "VFTR_EMPLOYEE"},
                             {"Name", "VFTR_NAME"}});
    AddLines(lines, {"FROM", "  TBL_VFT_RESERVATIONS"});
    AddEmployeeFilterLines(lines, " WHERE", "VFTR_EMPLOYEE", EmployeeIds);
    AddLines(lines, {"ORDER BY", "  VFTR_ID"});
    return lines;
}

TSqlLines ReservationsByKindSql(const std::string& EmployeeIds, int32_t Kind)
{
    const TReservationKindText& kind = KindText(Kind);
    // Example: WE_REL_ID 12 and KGJ_ID 345 give 120345. Heading 10000, or employee 214749 with any
    // heading, gives null and later makes the read fail.
    const std::string id = ReservationIdExpression("WE_REL_ID", "KGJ_ID");
    const std::string prefix = kind.Prefix;
    TSqlLines lines{"SELECT", "  WE_REL_ID as " + prefix + "Reservations,", " " + id + " as SerializationId,"};
    // Example: employee 12 with heading 345 is named "VFTReservation1200345". Because the text is
    // concatenated rather than computed, the name still works for employees whose numeric id would
    // overflow.
    const std::string name = "\"" + prefix + "Reservation\" || WE_REL_ID || lpad(KGJ_ID, 5, \"0\")";
    AddColumns(lines, "  ", {{"SerializationName", name},
                             {"ID", id},
                             {"Name", "KGJ_VELDNAAM"},
                             {"Employee", "WE_REL_ID"},
                             {"ReservationType", rtl::IntToStr(Kind)}});
    // The chain runs from the heading, through the wage calculation journal link, to the employee
    // tax records whose wage calculation is that link's calculation. Only headings of the kind's
    // group (KGJ_VERDEEL1) are kept.
    AddLines(lines, {"FROM", "TBL_KOP_GROOTBOEK_JOURNAAL",
                     "INNER JOIN TT_WAGE_CALC_JOURNAL ON (WGJ_JOURNAL=KGJ_ID)",
                     "INNER JOIN TBL_WERKNEMER_LOONTECHNISCH ON (WE_WAGE_CALCULATION=WCJ_CALC)", "WHERE",
                     std::string("KGJ_VERDEEL1=") + kind.HeadingGroup});
    AddEmployeeFilterLines(lines, " AND", "WE_REL_ID", EmployeeIds);
    // Column 3 is SerializationName, so rows are sorted by that text: the employee digits followed
    // by the five-digit heading.
    AddLines(lines, {"ORDER BY", "  3"});
    return lines;
}

TSqlLines VFTReservationAccrueSql(const std::string& EmployeeIds)
{
    TSqlLines lines{"SELECT"};
    AddColumns(lines, "  ", {{"Construction", "accrue.VFTRA_RESERVATION_ID"},
                             {"SerializationId", "accrue.VFTRA_ID"},
                             {"SerializationName", "\"VFTReservationAccrue\" || accrue.VFTRA_ID"},
                             {"ID", "accrue.VFTRA_ID"},
                             {"Reservation", "accrue.VFTRA_RESERVATION_ID"},
                             {"Period", "accrue.VFTRA_PERIOD"},
                             {"ReservationValue", "accrue.VFTRA_VALUE"},
                             {"AccrueType", "accrue.VFTRA_ACCRUE_TYPE"}});
    AddLines(lines, {"FROM", "  TBL_VFT_RESERVATION_ACCRUE accrue INNER JOIN TBL_VFT_RESERVATIONS res",
                     "    ON (accrue.VFTRA_RESERVATION_ID = res.VFTR_ID)"});
    AddEmployeeFilterLines(lines, " WHERE", "res.VFTR_EMPLOYEE", EmployeeIds);
    AddLines(lines, {"ORDER BY", "  VFTRA_RESERVATION_ID"});
    return lines;
}

TSqlLines ReservationAccrueByKindSql(const std::string& EmployeeIds, int32_t Kind)
{
    const TReservationKindText& kind = KindText(Kind);
    // JD_EMPLOYEEID is grouped, and KGJ_ID equals the grouped JD_RUBRIQUE through the join, so
    // each group has one value. MAX only makes the ungrouped KGJ_ID legal in the grouped select.
    const std::string id = "MAX(" + ReservationIdExpression("res.JD_EMPLOYEEID", "KGJ_ID") + ")";
    const std::string prefix = kind.Prefix;
    TSqlLines lines{"SELECT distinct"};
    // The group's highest journal line id becomes the accrual's serialisation id and name, so each
    // accrual is named after one of its lines.
    AddColumns(lines, "  ", {{"Construction", id},
                             {"SerializationId", "MAX(res.JD_ID)"},
                             {"SerializationName", "\"" + prefix + "ReservationAccrue\" || MAX(res.JD_ID)"},
                             {"ID", id},
                             {"Reservation", "res.JD_RUBRIQUE"},
                             {"Period", "res.JD_PERIOD"},
                             {"ReservationValue", "SUM(res.JD_HOURS)"},
                             {"AccrueType", "accrue.kgj_costcredit"}});
    // An inner join: headings without journal lines give no accrual (an outer
    // join gave them a row without employee, period or id).
    AddLines(lines, {"FROM", "  TBL_KOP_GROOTBOEK_JOURNAAL accrue INNER JOIN TBL_JOURNAALDATA res",
                     "    ON (res.JD_RUBRIQUE = accrue.KGJ_ID)",
                     std::string("    and (accrue.KGJ_VERDEEL1=") + kind.HeadingGroup + ")",
                     "and (jd_project is null)"});
    AddEmployeeFilterLines(lines, " WHERE", "res.jd_employeeid", EmployeeIds);
    // One row per employee, period, heading and cost/credit flag, with that group's hours summed.
    // ORDER BY 1 sorts by Construction, that is, by the reservation id.
    AddLines(lines, {"GROUP BY res.JD_EMPLOYEEID, res.JD_PERIOD, res.JD_RUBRIQUE, accrue.kgj_costcredit",
                     "ORDER BY", "  1 "});
    return lines;
}

// ---------------------------------------------------------------- readers

namespace {

// Runs the ledger form's select and refuses the read when a row has no id
// (ReservationIdExpression); Describe names the row's reservation.
TkelClassReaderDataSetItem* ReadWithReservationIds(const rtl::ClassInfo& Served, const TSqlLines& Lines,
                                                   const std::function<std::string(db::TDataSet*)>& Describe)
{
    TReaderRun run(Served);
    run.AddLines(Lines);
    run.Select();
    db::TMemDataSet* data = run.DataSet();
    db::TField* id = data->FieldByName("ID");
    // Every row is checked before Finish, so a single row with a null id raises EOverflow and no
    // item is returned for the whole read.
    for (data->First(); !data->Eof(); data->Next()) {
        if (id->IsNull())
            throw rtl::EOverflow(Describe(data) + IdRule);
    }
    return run.Finish();
}

}  // namespace

TkelClassReaderDataSetItem* TVFTReservationsDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(FVFTReservation, VFTReservationsSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TVFTReservationsDataReader::ReadByKind(const std::string& EmployeeIds, int32_t Kind) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // The lines are built before the item class is chosen, so an unknown kind already raises
    // ERangeError here. The choice below therefore only ever sees kind 1 or kind 2.
    const TSqlLines lines = ReservationsByKindSql(EmployeeIds, Kind);
    return ReadWithReservationIds(Kind == VFTReservationKind ? FVFTReservation : FSYEReservation, lines,
                                  [](db::TDataSet* Row) {
                                      // Example message: The reservation "Overtime" of employee 12
                                      // has no id, followed by the IdRule text.
                                      return rtl::Format("The reservation \"%s\" of employee %d has no id",
                                                         {Row->FieldByName("Name")->AsString(),
                                                          Row->FieldByName("Employee")->AsInteger()});
                                  });
}

TkelClassReaderDataSetItem* TVFTReservationAccrueDataReader::Read(const std::string& EmployeeIds) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    return ReadSingleSelect(FServed, VFTReservationAccrueSql(EmployeeIds), nullptr);
}

TkelClassReaderDataSetItem* TVFTReservationAccrueDataReader::ReadByKind(const std::string& EmployeeIds,
                                                                        int32_t Kind) const
{
    const TIdListScope idLists;  // long id lists live until the read is done
    // The accrual is described by its heading (Reservation), its period and the journal line that
    // names it (SerializationId).
    return ReadWithReservationIds(FServed, ReservationAccrueByKindSql(EmployeeIds, Kind), [](db::TDataSet* Row) {
        return rtl::Format("The accrual of ledger heading %d in period %d (journal line %d) has no reservation id",
                           {Row->FieldByName("Reservation")->AsInteger(), Row->FieldByName("Period")->AsInteger(),
                            Row->FieldByName("SerializationId")->AsInteger()});
    });
}
