// The personnel readers against a payroll database seeded with two employers
// and a handful of employees (data/personnel.sql).
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSession.h"
#include "MemDataSet.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDate.h"
#include "kelExpression.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSets.h"
#include "tests/PayrollTestDatabase.h"
#include "un_Account.h"
#include "un_Address.h"
#include "un_Employee.h"
#include "un_EmployeeData.h"
#include "un_EmployeeFunction.h"
#include "un_EmployeeIncomeTaxTemplate.h"
#include "un_IncomeTaxTemplate.h"
#include "un_RelationData.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Keeps the problems logged while reading.
class TReaderProblemLog : public TkelLog {
    RTL_DECLARE_CLASS(TReaderProblemLog)
public:
    // Level llAll lets every message reach WriteMessage, which does its own filtering.
    TReaderProblemLog() { SetLevel(llAll); }
    // Collects one line per non-debug message. EmployeeGraph shows it when a read fails.
    std::string Problems;

protected:
    // Debug messages are dropped. Every other message text is appended with a trailing newline.
    void WriteMessage(const TkelMessage& m) override
    {
        if (m.GetMessageType() != mtkDebug)
            Problems += m.Text() + "\n";
    }
};
// Registers the class with TkelLog as its parent for the RTL class system.
RTL_IMPLEMENT_CLASS(TReaderProblemLog, TkelLog)

namespace {

template <class T>
using Owned = rtl::Owned<T>;

// Walks the item's dataset from First to Eof and returns each value of Field as text, with "null"
// for null fields. It rewinds with First at the end, so the next call or a direct field read
// starts at the first record.
std::vector<std::string> Column(TkelClassReaderDataSetItem* Item, const char* Field)
{
    std::vector<std::string> values;
    db::TDataSet* dataSet = Item->DataSet();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
        values.push_back(dataSet->FieldByName(Field)->IsNull() ? "null" : dataSet->FieldByName(Field)->AsString());
    dataSet->First();
    return values;
}

using Texts = std::vector<std::string>;

class PersonnelReaders : public ::testing::Test {
protected:
    // The count query reads Firebird's RDB$RELATIONS; its first row is the text "0" when the table
    // is absent.
    PersonnelReaders()
    {
        // The wage periods belong to the wage model's schema; made here when
        // the schema has none yet.
        if (FDatabase.Rows("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'TBL_WAGE_PERIODS'")[0] ==
            "0")
            FDatabase.RunSql("create table TBL_WAGE_PERIODS (WP_ID integer not null primary key, WP_NR integer, "
                             "WP_LOWER_BOUND date, WP_UPPER_BOUND date);");
        // Period numbers 1 and 14 are the ones FunctionsAtAReferenceDate expects
        // WagePeriodNumberAt to return. A date outside both ranges yields 0.
        FDatabase.RunSql("insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_LOWER_BOUND, WP_UPPER_BOUND) "
                         "values (1001, 1, '01/01/2013', '01/31/2013');"
                         "insert into TBL_WAGE_PERIODS (WP_ID, WP_NR, WP_LOWER_BOUND, WP_UPPER_BOUND) "
                         "values (1014, 14, '12/01/2013', '12/31/2013');");
        // The employer country code is kept between calls, as AccountsOfADutchEmployer shows.
        // Forgetting it here and in the destructor stops a country changed by one test from
        // showing up in the next.
        TAccountDataReader::ForgetEmployerCountryCode();
    }
    ~PersonnelReaders() override { TAccountDataReader::ForgetEmployerCountryCode(); }

    // Seeded from the schema plus the personnel script, which holds the employers, employees,
    // accounts and code tables the expectations below are based on.
    TPayrollTestDatabase FDatabase{{TPayrollTestDatabase::Schema, "payroll/model/readers/tests/data/personnel.sql"}};
};

// A session of user 2 that may use organisation units, held while it lives.
class OrganisationUnitSession {
public:
    // Sets user code 2, activity 36100 and a program security object, then installs the session in
    // the session holder, so readers created while this object lives see it.
    OrganisationUnitSession()
    {
        FSession->UserCode = 2;
        FSession->Activities() = {36100};
        FSession->SetProgramSecurity(FSecurity.Get());
        SessionHolder()->SetSession(FSession.Get());
    }
    // The destructor body clears the holder before the members are freed, so the holder never
    // points at a freed session.
    ~OrganisationUnitSession() { SessionHolder()->SetSession(nullptr); }

private:
    Owned<TKVSession> FSession{rtl::New<TKVSession>()};
    Owned<TDMProgramSecurity> FSecurity{rtl::New<TDMProgramSecurity>()};
};

// ---------------------------------------------------------------- code tables

TEST_F(PersonnelReaders, HealthInsurancesFromOneThousandUpAndServicesBelow)
{
    // The insurance reader with no ids yields 1000 and 1001 only, and the service reader 12 and
    // 999. The split lies at 1000.
    Owned<TkelClassReaderDataSetItem> insurances(THealthInsuranceDataReader().Read(""));
    EXPECT_EQ(insurances->GetName(), "THealthInsurance");
    EXPECT_EQ(Column(insurances.Get(), "ID"), (Texts{"1000", "1001"}));
    EXPECT_EQ(Column(insurances.Get(), "Category"), (Texts{"HI", "HI"}));
    EXPECT_EQ(Column(insurances.Get(), "SerializationName"), (Texts{"HealthInsurance1000", "HealthInsurance1001"}));
    Owned<TkelClassReaderDataSetItem> services(THealthServiceDataReader().Read(""));
    EXPECT_EQ(Column(services.Get(), "ID"), (Texts{"12", "999"}));
    EXPECT_EQ(Column(services.Get(), "Category"), (Texts{"HS", "HS"}));
    // With ids both read exactly the numbers given.
    Owned<TkelClassReaderDataSetItem> someInsurances(THealthInsuranceDataReader().Read("12,1001"));
    EXPECT_EQ(Column(someInsurances.Get(), "ID"), (Texts{"12", "1001"}));
    Owned<TkelClassReaderDataSetItem> someServices(THealthServiceDataReader().Read("1000"));
    EXPECT_EQ(Column(someServices.Get(), "ID"), (Texts{"1000"}));
    // An id list that is not comma-separated integers is rejected with EConvertError.
    EXPECT_THROW(THealthServiceDataReader().Read("1000) or (1=1"), rtl::EConvertError);
}

TEST_F(PersonnelReaders, CodeTablesHoldEveryTableWithNamesUniqueAcrossThem)
{
    // The code tables are read for a list of employee ids and come back as one name-ordered set
    // keyed by class name.
    Owned<TkelNameOrderedSet> tables(TEmployeeDataReader::ReadCodeTables("100,101,102"));
    std::set<std::string> names;
    size_t rows = 0;
    // The twelve tables every read of code tables must contain.
    for (const char* table : {"TBank", "TCivilStatus", "TRelationKind", "TTitle", "TLabourRelation", "THealthService",
                              "THealthInsurance", "TFunction", "TWageGroup", "TWageKind", "TIncomeTax",
                              "TIncomeTaxTemplate"}) {
        auto* item = rtl::As<TkelClassReaderDataSetItem>(tables->GetByName(table));
        ASSERT_NE(item, nullptr) << table;
        for (const std::string& name : Column(item, "SerializationName")) {
            names.insert(name);
            ++rows;
        }
    }
    // Equal counts mean no serialization name occurs twice across all twelve tables.
    EXPECT_EQ(names.size(), rows);
    // Code 4 exists both as a wage group and as a wage kind. The class-specific prefix keeps the
    // two names apart.
    EXPECT_EQ(names.count("WageGroup4"), 1u);  // a wage kind and a wage group of code 4
    EXPECT_EQ(names.count("WageKind4"), 1u);

    auto* functions = rtl::As<TkelClassReaderDataSetItem>(tables->GetByName("TFunction"));
    EXPECT_EQ(Column(functions, "CategoryID"), (Texts{"10", "9"}));
    EXPECT_EQ(Column(functions, "FunctionNiveau"), (Texts{"3", "2"}));
    auto* kinds = rtl::As<TkelClassReaderDataSetItem>(tables->GetByName("TRelationKind"));
    EXPECT_EQ(Column(kinds, "SerializationId"), (Texts{"13", "2"}));
    EXPECT_EQ(Column(kinds, "RelationType"), (Texts{"3", "1"}));
    auto* wageKinds = rtl::As<TkelClassReaderDataSetItem>(tables->GetByName("TWageKind"));
    // Wage kinds carry no Name field at all.
    EXPECT_EQ(wageKinds->DataSet()->FindField("Name"), nullptr);
    auto* titles = rtl::As<TkelClassReaderDataSetItem>(tables->GetByName("TTitle"));
    EXPECT_EQ(Column(titles, "Name"), (Texts{"DRS"}));
    // The single-table readers accept ids the same way.
    Owned<TkelClassReaderDataSetItem> someKinds(TRelationKindDataReader().Read("2"));
    EXPECT_EQ(Column(someKinds.Get(), "Description"), (Texts{"Debiteur"}));
    Owned<TkelClassReaderDataSetItem> banks(TBankDataReader().Read("9"));
    EXPECT_EQ(Column(banks.Get(), "Description"), (Texts{"ING"}));
}

TEST_F(PersonnelReaders, IncomeTaxesOfOtherOrganisationUnitsDropOut)
{
    // Without organisation units every link row is read.
    Owned<TkelClassReaderDataSetItem> all(TIncomeTaxDataReader().Read("100,101"));
    EXPECT_EQ(Column(all.Get(), "ID"), (Texts{"7", "9", "12"}));
    EXPECT_EQ(Column(all.Get(), "IncomeTaxes"), (Texts{"1", "1", "1"}));

    // While the session lives, income-tax links are filtered by the organisation units of the
    // given employees.
    OrganisationUnitSession session;
    // Tax 7 (the first row) belongs to unit 2 only, where none of these
    // employees is; tax 9 to unit 1, where employee 100 is; tax 12 to none.
    Owned<TkelClassReaderDataSetItem> filtered(TIncomeTaxDataReader().Read("100,101"));
    EXPECT_EQ(Column(filtered.Get(), "ID"), (Texts{"9", "12"}));
    Owned<TkelClassReaderDataSetItem> south(TIncomeTaxDataReader().Read("110"));
    // Employee 110 sees tax 7, which belongs only to unit 2, and tax 12, which belongs to no unit.
    EXPECT_EQ(Column(south.Get(), "ID"), (Texts{"7", "12"}));
    // Without employees nothing is filtered.
    Owned<TkelClassReaderDataSetItem> everyone(TIncomeTaxDataReader().Read(""));
    EXPECT_EQ(Column(everyone.Get(), "ID"), (Texts{"7", "9", "12"}));
    // A malformed id list is rejected even while filtering is on.
    EXPECT_THROW(TIncomeTaxDataReader().Read("100) or (1=1"), rtl::EConvertError);
}

// ---------------------------------------------------------------- accounts

TEST_F(PersonnelReaders, AccountsOfADutchEmployer)
{
    // The code is read from the first employer and then kept.
    EXPECT_EQ(TAccountDataReader::GetEmployerCountryCode(), "NL");  // the first employer's
    Owned<TkelClassReaderDataSetItem> accounts(TAccountDataReader().Read("100,101"));
    EXPECT_EQ(Column(accounts.Get(), "ID"), (Texts{"500", "501", "502"}));
    // BankingAccounts holds the owning employee's id, so account 502 is a second account of
    // employee 100.
    EXPECT_EQ(Column(accounts.Get(), "BankingAccounts"), (Texts{"100", "101", "100"}));
    EXPECT_EQ(Column(accounts.Get(), "Bank"), (Texts{"8", "8", "9"}));
    Owned<TkelClassReaderDataSetItem> everyone(TAccountDataReader().Read(""));
    // An empty list reads all five accounts.
    EXPECT_EQ(everyone->DataSet()->RecordCount(), 5);
    // The code is kept: a changed employer is seen after it is forgotten.
    FDatabase.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'FR';");
    EXPECT_EQ(TAccountDataReader::GetEmployerCountryCode(), "NL");
    TAccountDataReader::ForgetEmployerCountryCode();
    EXPECT_EQ(TAccountDataReader::GetEmployerCountryCode(), "FR");
}

TEST_F(PersonnelReaders, AccountsOfAFrenchEmployerFollowTheLeavingRecords)
{
    // A French employer switches the reader to the leaving-record rules.
    FDatabase.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'FR';");
    Owned<TkelClassReaderDataSetItem> accounts(TAccountDataReader().Read("100,101,102,103"));
    // 100 in service without a leaving record, 102 left in period 1 (not the
    // first open one, 2): their default accounts. 101 leaves in period 2: its
    // account with the leaving record's bank. 103 is out of service; 502 is
    // no default account of kind 1.
    EXPECT_EQ(Column(accounts.Get(), "ID"), (Texts{"500", "501", "503"}));
    EXPECT_EQ(Column(accounts.Get(), "Bank"), (Texts{"8", "9", "8"}));
    // Period is null for an account without a leaving record, otherwise the leaving record's
    // period.
    EXPECT_EQ(Column(accounts.Get(), "Period"), (Texts{"null", "2", "1"}));

    // Every period calculated: the period is 0, and only leaving records of
    // period 0 take the second select.
    FDatabase.RunSql("update TBL_BEREKENING_PERIODE_INDELING set PI_BEREKEND = 'T';"
                     "insert into TBL_LOONRUN_DATUM_UIT_DIENST (REL_ID, PERIODE, LDU_BANK_ID) "
                     "values (100, 0, 9);");
    Owned<TkelClassReaderDataSetItem> closed(TAccountDataReader().Read(""));
    EXPECT_EQ(Column(closed.Get(), "ID"), (Texts{"500", "501", "503"}));
    // The period-0 leaving record inserted for employee 100 now gives account 500 bank 9.
    EXPECT_EQ(Column(closed.Get(), "Bank"), (Texts{"9", "8", "8"}));
}

// ---------------------------------------------------------------- functions

TEST_F(PersonnelReaders, FunctionsAtAReferenceDate)
{
    // A plain read has no ReferenceDate field; only ReadAtDate adds one.
    Owned<TkelClassReaderDataSetItem> plain(TEmployeeFunctionDataReader().Read("100"));
    EXPECT_EQ(Column(plain.Get(), "ID"), (Texts{"400", "401"}));
    EXPECT_EQ(plain->DataSet()->FindField("ReferenceDate"), nullptr);

    Owned<TkelDate> january(rtl::New<TkelDate>(2013, 1, 15));
    Owned<TkelDate> december(rtl::New<TkelDate>(2013, 12, 15));
    Owned<TkelDate> none(rtl::New<TkelDate>(2014, 6, 1));
    // WagePeriodNumberAt maps a date to the number of the TBL_WAGE_PERIODS row whose bounds
    // contain it, and gives 0 when no row contains it.
    EXPECT_EQ(WagePeriodNumberAt(january.Get()), 1);
    EXPECT_EQ(WagePeriodNumberAt(december.Get()), 14);
    EXPECT_EQ(WagePeriodNumberAt(none.Get()), 0);

    Owned<TkelClassReaderDataSetItem> inJanuary(TEmployeeFunctionDataReader().ReadAtDate("100,102", january.Get()));
    // Employees 100 and 102 have three functions in all. PeriodWage depends on the reference
    // date's period, as the different values for period 14 show.
    EXPECT_EQ(Column(inJanuary.Get(), "PeriodWage"), (Texts{"2000", "0", "1800"}));
    inJanuary->DataSet()->First();
    EXPECT_EQ(inJanuary->DataSet()->FieldByName("ReferenceDate")->AsDateTime(), rtl::EncodeDate(2013, 1, 15));
    Owned<TkelClassReaderDataSetItem> inPeriod14(TEmployeeFunctionDataReader().ReadAtDate("100,102", december.Get()));
    EXPECT_EQ(Column(inPeriod14.Get(), "PeriodWage"), (Texts{"500", "0", "450"}));
    // Without a date, ReadAtDate still fills ReferenceDate, using a fixed start date.
    Owned<TkelClassReaderDataSetItem> atStart(TEmployeeFunctionDataReader().ReadAtDate("102", nullptr));
    atStart->DataSet()->First();
    EXPECT_EQ(atStart->DataSet()->FieldByName("ReferenceDate")->AsDateTime(), rtl::EncodeDate(2012, 1, 1));
}

// ---------------------------------------------------------------- employees

// The employees of Ids with everything the two bundles read, through the
// relational dataset reader.
class EmployeeGraph {
public:
    EmployeeGraph(const std::string& Ids, TkelDate* ReferenceDate)
    {
        // The employees item is added first. The code tables and relation data are then moved into
        // the same set, so the dataset reader resolves every reference from one place.
        FItems->Add(TEmployeeDataReader().Read(Ids));
        Take(TEmployeeDataReader::ReadCodeTables(Ids));
        Take(TEmployeeDataReader::ReadRelationData(Ids, ReferenceDate));
        // The reader reports resolution problems to FLog.
        FReader = rtl::New<TkelDataSetReader>(FItems.Get(), FLog.Get());
    }
    // The raw reader is freed in the destructor body, before the Owned members holding the items
    // and the log it was given are released.
    ~EmployeeGraph() { rtl::Free(FReader); }

    // Reads the object serialized as "Employee<id>". The tests wrap the result in Owned.
    TEmployee* Employee(int32_t Id) { return rtl::As<TEmployee>(FReader->ReadObject("Employee" + std::to_string(Id))); }
    const std::string& Problems() const { return FLog->Problems; }

private:
    // Moves every element of Items into FItems. The Owned handle frees the emptied set at the end.
    void Take(TkelNameOrderedSet* Items)
    {
        Owned<TkelNameOrderedSet> items(Items);
        while (items->GetSize() > 0) {
            rtl::TObject* item = items->GetElement(0);
            // The ItemRef is taken before Remove and kept until after Add, covering the moment the
            // item belongs to neither set.
            rtl::ItemRef<TkelItem> hold(rtl::As<TkelItem>(item));
            items->Remove(item);
            FItems->Add(item);
        }
    }

    Owned<TReaderProblemLog> FLog{rtl::New<TReaderProblemLog>()};
    Owned<TkelNameOrderedSet> FItems{rtl::New<TkelNameOrderedSet>()};
    TkelDataSetReader* FReader = nullptr;
};

TEST_F(PersonnelReaders, EmployeesReadWithTheirRelationData)
{
    Owned<TkelDate> january(rtl::New<TkelDate>(2013, 1, 15));
    EmployeeGraph graph("100,101,102", january.Get());
    Owned<TEmployee> jansen(graph.Employee(100));
    // On failure the logged problems explain why the employee could not be built.
    ASSERT_TRUE(jansen) << graph.Problems();
    EXPECT_EQ(jansen->GetReference(), "JANSEN");
    EXPECT_EQ(jansen->GetReferenceNumber(), 7);
    EXPECT_EQ(jansen->GetSocialSecurityNumber(), "123456782");
    ASSERT_TRUE(jansen->GetKind());
    EXPECT_EQ(jansen->GetKind()->GetRelationType(), rtEmployee);
    ASSERT_TRUE(jansen->GetInService());
    EXPECT_EQ(jansen->GetInService()->AsDateTime(), rtl::EncodeDate(2010, 1, 1));
    EXPECT_EQ(jansen->GetHealthInsurance()->GetDescription(), "Zilveren Kruis");
    EXPECT_EQ(jansen->GetHealthService()->GetDescription(), "Arbo Unie");
    EXPECT_EQ(jansen->GetLabourRelation()->GetDescription(), "Vast");
    EXPECT_EQ(jansen->GetWageKind()->GetDescription(), "Maandloner");

    TPersonalData* personal = jansen->GetPersonalData();
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->GetFirstName(), "Zo\xEB");
    EXPECT_EQ(personal->GetPrefix(), "van");
    EXPECT_EQ(personal->GetSex(), sxFemale);
    ASSERT_TRUE(personal->GetTitle());
    EXPECT_EQ(personal->GetTitle()->GetDescription(), "Drs.");
    ASSERT_TRUE(personal->GetCivilStatus());
    EXPECT_EQ(personal->GetCivilStatus()->GetDescription(), "Gehuwd");

    ASSERT_EQ(jansen->GetAddresses()->GetSize(), 1);
    EXPECT_EQ(rtl::As<TAddress>(jansen->GetAddresses()->GetElement(0))->GetStreet(), "Dorpsstraat");
    ASSERT_EQ(jansen->GetBankingAccounts()->GetSize(), 2);
    ASSERT_EQ(jansen->GetFunctions()->GetSize(), 2);
    TEmployeeFunction* main = jansen->GetDefaultFunction();
    ASSERT_TRUE(main);
    // The function's person link resolves back to the same employee object.
    EXPECT_EQ(main->GetPerson(), jansen.Get());
    EXPECT_TRUE(main->GetUsePeriodWage());
    EXPECT_EQ(main->GetFunctionYears(), 3);
    EXPECT_EQ(main->GetFunctionItem()->GetDescription(), "Schoonmaker");
    EXPECT_EQ(main->GetWageGroup()->GetDescription(), "Groep 4");
    ASSERT_EQ(jansen->GetTaxTemplates()->GetSize(), 1);
    auto* link = rtl::As<TEmployeeIncomeTaxTemplate>(jansen->GetTaxTemplates()->GetElement(0));
    ASSERT_TRUE(link->GetIncomeTaxTemplate());
    EXPECT_EQ(link->GetIncomeTaxTemplate()->GetDescription(), "Standaard");
    // No organisation-unit session is active here, so the template sees all three income taxes (7,
    // 9 and 12).
    EXPECT_EQ(link->GetIncomeTaxTemplate()->GetIncomeTaxes()->GetSize(), 3);

    Owned<TkelExpressionTree> tree(jansen->CreateExpressionTree());
    auto text = [&](const char* Location) {
        return rtl::As<TkelExpression>(tree->GetByLocation(Location))->ExpressionText();
    };
    // The expression tree shows the same period wage as the January function read (2000).
    EXPECT_EQ(text("Data.PeriodWage"), "2000");
    EXPECT_EQ(text("Data.DefaultHourlyWage"), "12.5");
    EXPECT_EQ(text("Data.BirthYear"), "1970");
}

TEST_F(PersonnelReaders, ThePartnerJoinFindsThePersonalDataKeyedByTheRelationId)
{
    // The partner column is the employee's relation id, while personal data
    // are keyed by their contact id. Employee 100's contact is 100: the
    // partner is its own personal data. Employee 101's contact is 205, and
    // contact 101 belongs to employee 102: 101's partner is 102's personal data.
    EmployeeGraph graph("100,101,102", nullptr);
    Owned<TEmployee> jansen(graph.Employee(100));
    Owned<TEmployee> deVries(graph.Employee(101));
    Owned<TEmployee> bakker(graph.Employee(102));
    ASSERT_TRUE(jansen && deVries && bakker) << graph.Problems();
    EXPECT_EQ(jansen->GetPartner(), jansen->GetPersonalData());
    EXPECT_EQ(deVries->GetPersonalData()->GetLastName(), "De Vries");
    ASSERT_TRUE(deVries->GetPartner());
    EXPECT_EQ(deVries->GetPartner(), bakker->GetPersonalData());
    EXPECT_EQ(deVries->GetPartner()->GetLastName(), "Bakker");
    // 102's relation id names no contact that was read: no partner.
    EXPECT_EQ(bakker->GetPartner(), nullptr);
}

TEST_F(PersonnelReaders, EmployeeIdsReachSqlOnlyAsIntegers)
{
    // Each value is refused by every id-taking reader: a closing parenthesis, a semicolon and
    // exponent notation are not plain integers.
    for (const char* bad : {"100) or (1=1", "100;drop table TBL_RELATIONS", "1e3"}) {
        EXPECT_THROW(TEmployeeDataReader().Read(bad), rtl::Exception) << bad;
        EXPECT_THROW(TAddressDataReader().Read(bad), rtl::Exception) << bad;
        EXPECT_THROW(TPersonalDataDataReader().Read(bad), rtl::Exception) << bad;
        EXPECT_THROW(TEmployeeFunctionDataReader().Read(bad), rtl::Exception) << bad;
        EXPECT_THROW(TEmployeeIncomeTaxTemplateDataReader().Read(bad), rtl::Exception) << bad;
        EXPECT_THROW(TAccountDataReader().Read(bad), rtl::Exception) << bad;
    }
    // The relations table still holds its five seeded rows after all the refused reads.
    EXPECT_EQ(FDatabase.Rows("select count(*) from TBL_RELATIONS")[0], "5");
}

}  // namespace
