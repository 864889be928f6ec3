// The reservation readers: their SQL texts, and their reads against a payroll
// database with a wage calculation's ledger headings, journal lines and
// stored reservations.
#include "DataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "ReaderRecords.h"
#include "kelDataSetSn.h"
#include "kelSets.h"
#include "tests/PayrollTestDatabase.h"
#include "un_ReservationReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owned takes each dataset item a reader hands out, and Rows has the shape that ReaderRecords
// returns, so expected records can be written as brace lists.
template <class T>
using Owned = rtl::Owned<T>;
using Rows = std::vector<std::string>;

// The class that vacation-free-time reads serve. ReadByKind with VFTReservationKind hands out
// items whose ItemClass is this one, and the stored-reservation Read uses it too.
const rtl::ClassInfo& VFTServed()
{
    return TkelOrderedItem::StaticClass();
}

// The class that save-as-you-earn reads serve. The reservations reader gets both classes and picks
// one by kind, so the ItemClass checks below can only tell the kinds apart while the two classes
// differ.
const rtl::ClassInfo& SYEServed()
{
    return TkelNameOrderedSet::StaticClass();
}

// The id rule, written once and used for both id columns of the expected text. The range test
// multiplies by 10000.0, so it is done in floating point and cannot overflow before the
// comparison; only the id itself uses integer 10000. Employee 101 with heading 5 passes both tests
// and gives 1010005. Heading 10000 fails the first test, and employee 300000 fails the second
// (3000000000 > 2147483647), so the case gives null.
const char* const GuardedId =
    "case when (KGJ_ID between 0 and 9999) and (WE_REL_ID*10000.0+KGJ_ID between 0 and 2147483647) then "
    "WE_REL_ID*10000+KGJ_ID end";

// The SerializationName pads the heading to five digits. Employee 101 with heading 5 becomes the
// name prefix, then "101", then "00005". ORDER BY 3 sorts the rows by that name.
TEST(ReservationReaderTexts, ByKindFromTheLedger)
{
    // Kind 2 (save as you earn) keeps the ledger headings with KGJ_VERDEEL1=9. The ids string goes
    // unchanged into the in (...) filter, and the first column is named after the kind.
    EXPECT_EQ(SqlText(ReservationsByKindSql("101,102", SYEReservationKind)),
              std::string("SELECT\n"
                          "  WE_REL_ID as SYEReservations,\n"
                          " ") +
                  GuardedId +
                  " as SerializationId,\n"
                  "  \"SYEReservation\" || WE_REL_ID || lpad(KGJ_ID, 5, \"0\") as SerializationName,\n"
                  "  " +
                  GuardedId +
                  " as ID,\n"
                  "  KGJ_VELDNAAM as Name,\n"
                  "  WE_REL_ID as Employee,\n"
                  "  2 as ReservationType\n"
                  "FROM\n"
                  "TBL_KOP_GROOTBOEK_JOURNAAL\n"
                  "INNER JOIN TT_WAGE_CALC_JOURNAL ON (WGJ_JOURNAL=KGJ_ID)\n"
                  "INNER JOIN TBL_WERKNEMER_LOONTECHNISCH ON (WE_WAGE_CALCULATION=WCJ_CALC)\n"
                  "WHERE\n"
                  "KGJ_VERDEEL1=9\n"
                  " AND\n"
                  "(WE_REL_ID in (101,102))\n"
                  "ORDER BY\n"
                  "  3\n");
    // With empty ids the employee filter is left out. Kind 1 keeps headings with KGJ_VERDEEL1=6.
    // The grouping by employee, period, heading and credit type sums the hours of the journal
    // lines without a project into one accrual row. The row takes the highest journal line id of
    // its group as its serialization id, and its owner key is built by the same guarded id rule as
    // the reservation.
    EXPECT_EQ(SqlText(ReservationAccrueByKindSql("", VFTReservationKind)),
              "SELECT distinct\n"
              "  MAX(case when (KGJ_ID between 0 and 9999) and (res.JD_EMPLOYEEID*10000.0+KGJ_ID between 0 and "
              "2147483647) then res.JD_EMPLOYEEID*10000+KGJ_ID end) as Construction,\n"
              "  MAX(res.JD_ID) as SerializationId,\n"
              "  \"VFTReservationAccrue\" || MAX(res.JD_ID) as SerializationName,\n"
              "  MAX(case when (KGJ_ID between 0 and 9999) and (res.JD_EMPLOYEEID*10000.0+KGJ_ID between 0 and "
              "2147483647) then res.JD_EMPLOYEEID*10000+KGJ_ID end) as ID,\n"
              "  res.JD_RUBRIQUE as Reservation,\n"
              "  res.JD_PERIOD as Period,\n"
              "  SUM(res.JD_HOURS) as ReservationValue,\n"
              "  accrue.kgj_costcredit as AccrueType\n"
              "FROM\n"
              "  TBL_KOP_GROOTBOEK_JOURNAAL accrue INNER JOIN TBL_JOURNAALDATA res\n"
              "    ON (res.JD_RUBRIQUE = accrue.KGJ_ID)\n"
              "    and (accrue.KGJ_VERDEEL1=6)\n"
              "and (jd_project is null)\n"
              "GROUP BY res.JD_EMPLOYEEID, res.JD_PERIOD, res.JD_RUBRIQUE, accrue.kgj_costcredit\n"
              "ORDER BY\n"
              "  1 \n");
}

// Stored reservations and their accruals come from their own tables. Their ids are the table keys,
// so they need no guarded id.
TEST(ReservationReaderTexts, StoredReservationsAndAccruals)
{
    // Ids "101" become the filter on VFTR_EMPLOYEE, and the rows come out in reservation-id order.
    EXPECT_EQ(SqlText(VFTReservationsSql("101")),
              "SELECT\n"
              "  VFTR_EMPLOYEE as VFTReservations,\n"
              "  VFTR_ID as SerializationId,\n"
              "  \"VFTReservation\" || VFTR_ID as SerializationName,\n"
              "  VFTR_ID as ID,\n"
              "  VFTR_EMPLOYEE as Employee,\n"
              "  VFTR_NAME as Name\n"
              "FROM\n"
              "  TBL_VFT_RESERVATIONS\n"
              " WHERE\n"
              "(VFTR_EMPLOYEE in (101))\n"
              "ORDER BY\n"
              "  VFTR_ID\n");
    // Empty ids give no WHERE clause. Each accrual joins the reservation it belongs to, and the
    // reservation id serves both as the owner key (Construction) and as the Reservation column.
    EXPECT_EQ(SqlText(VFTReservationAccrueSql("")),
              "SELECT\n"
              "  accrue.VFTRA_RESERVATION_ID as Construction,\n"
              "  accrue.VFTRA_ID as SerializationId,\n"
              "  \"VFTReservationAccrue\" || accrue.VFTRA_ID as SerializationName,\n"
              "  accrue.VFTRA_ID as ID,\n"
              "  accrue.VFTRA_RESERVATION_ID as Reservation,\n"
              "  accrue.VFTRA_PERIOD as Period,\n"
              "  accrue.VFTRA_VALUE as ReservationValue,\n"
              "  accrue.VFTRA_ACCRUE_TYPE as AccrueType\n"
              "FROM\n"
              "  TBL_VFT_RESERVATION_ACCRUE accrue INNER JOIN TBL_VFT_RESERVATIONS res\n"
              "    ON (accrue.VFTRA_RESERVATION_ID = res.VFTR_ID)\n"
              "ORDER BY\n"
              "  VFTRA_RESERVATION_ID\n");
}

// Kinds 1 and 2 are the only accepted kinds. Values below, between and above them must raise
// ERangeError, and the message names the kind it got.
TEST(ReservationReaderTexts, OnlyKindsOneAndTwoExist)
{
    // 0 and -1 lie below the valid range and 3 lies above it.
    for (int32_t kind : {0, 3, -1}) {
        try {
            ReservationsByKindSql("", kind);
            // Control only reaches this line if the builder accepted the kind.
            ADD_FAILURE() << "kind " << kind << " was accepted";
        } catch (const rtl::ERangeError& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown reservation kind " + std::to_string(kind) +
                                                 ": 1 (vacation free time) or 2 (save as you earn) expected.");
        }
        // The accrual builder checks the kind the same way, even when ids are given.
        EXPECT_THROW(ReservationAccrueByKindSql("101", kind), rtl::ERangeError);
    }
}

// Employees 101 and 102 work with wage calculation 1 (headings 5, vacation
// free time; 7, save as you earn; 8, no reservation), 103 with calculation 2
// (heading 5 only). Journal lines in periods 5 and 6.
class ReservationReaders : public ::testing::Test {
protected:
    ReservationReaders()
    {
        FDatabase.RunSql(
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (101, 1);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (102, 1);"
            "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (103, 2);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_COSTCREDIT) "
            "  values (5, 6, 'Vakantie\xe9', 1);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_COSTCREDIT) "
            "  values (7, 9, 'Spaarloon', 2);"
            "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM, KGJ_COSTCREDIT) "
            "  values (8, 1, 'Loon', 1);"
            "insert into TT_WAGE_CALC_JOURNAL values (1, 5);"
            "insert into TT_WAGE_CALC_JOURNAL values (1, 7);"
            "insert into TT_WAGE_CALC_JOURNAL values (1, 8);"
            "insert into TT_WAGE_CALC_JOURNAL values (2, 5);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (1, 101, 5, 5, null, 8);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (2, 101, 5, 5, null, 4);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (3, 101, 5, 5, 77, 100);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (4, 101, 6, 5, null, 2);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (5, 102, 5, 5, null, 3);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (6, 101, 5, 7, null, 10);"
            "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_PROJECT, JD_HOURS) "
            "  values (7, 101, 5, 8, null, 50);"
            "insert into TBL_VFT_RESERVATIONS values (11, 101, 'SaveYouEarn');"
            "insert into TBL_VFT_RESERVATIONS values (12, 102, 'Vakantie');"
            "insert into TBL_VFT_RESERVATION_ACCRUE values (21, 11, 5, 7.5, 1);"
            "insert into TBL_VFT_RESERVATION_ACCRUE values (22, 12, 5, 3, 2);"
            "insert into TBL_VFT_RESERVATION_ACCRUE values (23, 11, 6, 2, 1);");
    }

    // The reader is built with the class for each kind: the vacation-free-time class first, then
    // the save-as-you-earn class.
    TVFTReservationsDataReader FReservations{VFTServed(), SYEServed()};
    // The accruals reader gets only one class. Both kinds of accrual below are read with this
    // reader.
    TVFTReservationAccrueDataReader FAccruals{TkelOrderedItem::StaticClass()};
    // The readers are declared before the database, so they are built first. The constructor body
    // runs after all three members exist.
    TPayrollTestDatabase FDatabase;
};

// Each employee gets one row per heading of the right kind in its calculation. Employee 101 with
// heading 5 gives id 101*10000+5 = 1010005. Its name is made of the prefix, 101 and 00005.
TEST_F(ReservationReaders, ByKindOneHeadingOfTheCalculationPerReservation)
{
    Owned<TkelClassReaderDataSetItem> vft(FReservations.ReadByKind("101,102,103", VFTReservationKind));
    // The item reports the served class by address, so the check compares it with the reference
    // that VFTServed returns.
    EXPECT_EQ(vft->ItemClass(), &VFTServed());
    EXPECT_EQ(ReaderRecords(vft->DataSet(), {"VFTReservations", "SerializationId", "SerializationName", "ID", "Name",
                                             "Employee", "ReservationType"}),
              (Rows{"101|1010005|VFTReservation10100005|1010005|Vakantie\xe9|101|1",
                    "102|1020005|VFTReservation10200005|1020005|Vakantie\xe9|102|1",
                    "103|1030005|VFTReservation10300005|1030005|Vakantie\xe9|103|1"}));

    // The ids stay 32-bit integers, as the dataset reader takes them.
    EXPECT_EQ(vft->DataSet()->FieldByName("SerializationId")->DataType(), db::TFieldType::ftInteger);
    // The then-branch of the guarded id multiplies by integer 10000, so the column stays ftInteger
    // and does not widen to a float.
    EXPECT_EQ(vft->DataSet()->FieldByName("ID")->DataType(), db::TFieldType::ftInteger);

    // Kind 2 for employee 101 finds only heading 7, whose KGJ_VERDEEL1 is 9: id 1010007,
    // ReservationType 2.
    Owned<TkelClassReaderDataSetItem> sye(FReservations.ReadByKind("101", SYEReservationKind));
    // A save-as-you-earn read serves the second class the reader was built with.
    EXPECT_EQ(sye->ItemClass(), &SYEServed());
    EXPECT_EQ(ReaderRecords(sye->DataSet(), {"SYEReservations", "SerializationId", "SerializationName", "Name",
                                             "ReservationType"}),
              (Rows{"101|1010007|SYEReservation10100007|Spaarloon|2"}));

    // The reader passes the kind check through, so an unknown kind fails before any rows are read.
    EXPECT_THROW(FReservations.ReadByKind("101", 3), rtl::ERangeError);
}

TEST_F(ReservationReaders, ByKindAccrualsSumTheLinesWithoutProjectPerPeriodUnderTheirReservation)
{
    Owned<TkelClassReaderDataSetItem> vft(FAccruals.ReadByKind("101,102", VFTReservationKind));
    // The select sorts only on its first column, and rows that share 1010005 can come in any
    // order, so the records are sorted before the comparison.
    EXPECT_EQ(Sorted(ReaderRecords(vft->DataSet(), {"Construction", "SerializationId", "SerializationName", "ID",
                                                    "Reservation", "Period", "ReservationValue", "AccrueType"})),
              (Rows{"1010005|2|VFTReservationAccrue2|1010005|5|5|12|1",
                    "1010005|4|VFTReservationAccrue4|1010005|5|6|2|1",
                    "1020005|5|VFTReservationAccrue5|1020005|5|5|3|1"}));

    // The owner key must match the reservation id's type, so it too stays a 32-bit integer.
    EXPECT_EQ(vft->DataSet()->FieldByName("Construction")->DataType(), db::TFieldType::ftInteger);

    Owned<TkelClassReaderDataSetItem> sye(FAccruals.ReadByKind("101", SYEReservationKind));
    EXPECT_EQ(ReaderRecords(sye->DataSet(), {"Construction", "SerializationName", "ReservationValue", "AccrueType"}),
              (Rows{"1010007|SYEReservationAccrue6|10|2"}));
}

// Empty ids read the accruals of every employee.
TEST_F(ReservationReaders, ByKindAccrualsOfAllEmployeesHaveNoRowsWithoutJournalLines)
{
    // Heading 8 (another group) and headings without lines give no row.
    Owned<TkelClassReaderDataSetItem> all(FAccruals.ReadByKind("", VFTReservationKind));
    EXPECT_EQ(Sorted(ReaderRecords(all->DataSet(), {"Construction", "Period", "ReservationValue"})),
              (Rows{"1010005|5|12", "1010005|6|2", "1020005|5|3"}));
}

// Read without a kind goes to the stored tables. The ids match reservation 11 of employee 101 and
// the accruals under it.
TEST_F(ReservationReaders, StoredReservationsAndAccrualsByEmployee)
{
    // Stored reservations are served as the vacation-free-time class.
    Owned<TkelClassReaderDataSetItem> reservations(FReservations.Read("101"));
    EXPECT_EQ(reservations->ItemClass(), &VFTServed());
    EXPECT_EQ(ReaderRecords(reservations->DataSet(),
                            {"VFTReservations", "SerializationId", "SerializationName", "Employee", "Name"}),
              (Rows{"101|11|VFTReservation11|101|SaveYouEarn"}));

    Owned<TkelClassReaderDataSetItem> accruals(FAccruals.Read("101"));
    // Accruals 21 and 23 belong to reservation 11. Accrual 22 belongs to reservation 12, whose
    // employee is 102.
    EXPECT_EQ(Sorted(ReaderRecords(accruals->DataSet(), {"Construction", "SerializationName", "Reservation",
                                                         "Period", "ReservationValue", "AccrueType"})),
              (Rows{"11|VFTReservationAccrue21|11|5|7.5|1", "11|VFTReservationAccrue23|11|6|2|1"}));
    Owned<TkelClassReaderDataSetItem> every(FAccruals.Read(""));
    // Empty ids give all three stored accruals.
    EXPECT_EQ(every->DataSet()->RecordCount(), 3);
}

// Reservation ids at their bounds: employee * 10000 + heading is kept where it
// is an id of its own and refused otherwise, for the reservations and their
// accruals alike (the accruals carry the same id as owner key).
TEST(ReservationIds, KeptWhereTheyFitRefusedWhereTheyCollideOrOverflow)
{
    // A database of its own: the fixture's rows would add ids to these reads.
    TPayrollTestDatabase database;
    database.RunSql(
        "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (9999, 6, 'Hoog');"
        "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (10000, 6, 'Te hoog');"
        "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (3647, 6, 'Rand');"
        "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (3648, 6, 'Voorbij');"
        "insert into TBL_KOP_GROOTBOEK_JOURNAAL (KGJ_ID, KGJ_VERDEEL1, KGJ_VELDNAAM) values (0, 6, 'Nul');"
        "insert into TT_WAGE_CALC_JOURNAL values (1, 9999);"
        "insert into TT_WAGE_CALC_JOURNAL values (2, 10000);"
        "insert into TT_WAGE_CALC_JOURNAL values (3, 3647);"
        "insert into TT_WAGE_CALC_JOURNAL values (4, 3648);"
        "insert into TT_WAGE_CALC_JOURNAL values (5, 0);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (214747, 1);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (1, 2);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (2, 5);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (214748, 3);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (214749, 4);"
        "insert into TBL_WERKNEMER_LOONTECHNISCH (WE_REL_ID, WE_WAGE_CALCULATION) values (300000, 5);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (1, 214747, 5, 9999, 1);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (2, 1, 5, 10000, 1);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (3, 2, 5, 0, 1);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (4, 214748, 5, 3647, 1);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (5, 214748, 5, 3648, 1);"
        "insert into TBL_JOURNAALDATA (JD_ID, JD_EMPLOYEEID, JD_PERIOD, JD_RUBRIQUE, JD_HOURS) "
        "  values (6, 300000, 5, 0, 1);");
    // The readers are const, so ReadByKind and Read work on const readers.
    const TVFTReservationsDataReader reservations(VFTServed(), SYEServed());
    // The accruals reader is given the vacation-free-time class.
    const TVFTReservationAccrueDataReader accruals(VFTServed());

    // One employee, with the id and name of its single reservation. A null Id means the read must
    // throw.
    struct Case {
        const char* Employee;
        const char* Id;    // nullptr: refused
        const char* Name;  // of the reservation
    };
    // Heading 10000 of employee 1 would be heading 0 of employee 2 (20000);
    // employee 214748 reaches the largest id with heading 3647; employee
    // 300000 (and 214749 with heading 3648) would overflow.
    const Case cases[] = {
        {"214747", "2147479999", "VFTReservation21474709999"},
        {"2", "20000", "VFTReservation200000"},
        {"214748", "2147483647", "VFTReservation21474803647"},
        {"1", nullptr, nullptr},
        {"214749", nullptr, nullptr},
        {"300000", nullptr, nullptr},
    };
    // Employee 214747 with heading 9999 gives 2147479999. Employee 2 with heading 0 gives 20000,
    // and its name pads the 0 to 00000. Employee 214748 with heading 3647 gives exactly
    // 2147483647. Employee 1 with heading 10000 would reuse employee 2's id and is refused by the
    // heading range. Employees 214749 and 300000 exceed the 32-bit bound.
    for (const Case& c : cases) {
        // Names the employee in any failure from this loop.
        SCOPED_TRACE(c.Employee);
        if (!c.Id) {
            // A refused id fails the whole read with EOverflow instead of leaving the id null.
            EXPECT_THROW(reservations.ReadByKind(c.Employee, VFTReservationKind), rtl::EOverflow);
            continue;
        }
        // A kept id appears the same in SerializationId and ID, next to the padded name.
        Owned<TkelClassReaderDataSetItem> read(reservations.ReadByKind(c.Employee, VFTReservationKind));
        EXPECT_EQ(ReaderRecords(read->DataSet(), {"SerializationId", "ID", "SerializationName"}),
                  (Rows{std::string(c.Id) + "|" + c.Id + "|" + c.Name}));
    }
    // The accruals: employee 214748 has one line under heading 3647 (kept) and
    // one under 3648 (refused).
    for (const char* employee : {"214747", "2"}) {
        // These employees have one journal line each under a heading that gives a valid id, so
        // they get one accrual row each.
        Owned<TkelClassReaderDataSetItem> read(accruals.ReadByKind(employee, VFTReservationKind));
        EXPECT_EQ(read->DataSet()->RecordCount(), 1) << employee;
    }
    // Employee 214748 has one valid line and one refused line. The refused line still fails the
    // whole read, so no part of the result comes back.
    for (const char* employee : {"1", "214748", "300000"})
        EXPECT_THROW(accruals.ReadByKind(employee, VFTReservationKind), rtl::EOverflow) << employee;
    // Besides the exception type, the message is compared in full.
    try {
        reservations.ReadByKind("1", VFTReservationKind);
        ADD_FAILURE() << "heading 10000 was accepted";
    } catch (const rtl::EOverflow& e) {
        // The message names the heading by its KGJ_VELDNAAM and the employee by id, then gives
        // both bounds.
        EXPECT_EQ(std::string(e.what()),
                  "The reservation \"Te hoog\" of employee 1 has no id: ledger headings 0 to 9999 and employee ids up "
                  "to 214748 (employee id times 10000 plus heading at most 2147483647) make reservation ids.");
    }
    // For an accrual the message names the heading, the period and the journal line. The test
    // checks only that it begins this way.
    try {
        accruals.ReadByKind("214748", VFTReservationKind);
        ADD_FAILURE() << "heading 3648 of employee 214748 was accepted";
    } catch (const rtl::EOverflow& e) {
        // The rest of the message is not compared, so only this prefix is fixed.
        EXPECT_NE(std::string(e.what()).find("The accrual of ledger heading 3648 in period 5 (journal line 5) has no "
                                             "reservation id: "),
                  std::string::npos);
    }
}

}  // namespace
