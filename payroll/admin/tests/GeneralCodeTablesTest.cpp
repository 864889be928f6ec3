// The general code tables: new keys and defaults, the checks before saving
// and deleting, and the calculated texts.
#include "AdminFixture.h"
#include "DMAlgemeen.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "UniKv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a new TDM_Algemeen, built before the seed rows because members are made before
// the constructor body runs.
class GeneralCodeTables : public TAdminFixture {
protected:
    GeneralCodeTables()
    {
        // The seed puts codes in use. Bank 4 is used by employees 101 and 102, and banks 7, 5 and
        // 6 are the employer's first, second and G account. Fund 2 is used by all three employees.
        // FR, NL, BE and X"Y are birth countries, NL is a nationality and O'B a language. Bank 8,
        // fund 3 and language EN are free.
        Database.RunSql(
            "insert into TBL_WERKGEVER_BEREKENING (WG_ID, DISPLAY_NAAM) values (1, 'T');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (1, 'Postbank');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (2, 'Kas');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (3, 'Onbekend');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (4, 'Twee werknemers');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (5, 'Werkgever 2');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (6, 'Werkgever G');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (7, 'Werkgever 1');"
            "insert into TBL_ALGEMEEN_KODE_BANK (BK_KODE_BANK, BK_BANKNAAM) values (8, 'Vrij');"
            "insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_BANK, WG_KODE_BANK2, WG_KODE_BANKG) values (1, 7, 5, 6);"
            "insert into TBL_ALGEMEEN_KODE_ZIEKENFONDS (ZF_KODE_ZIEKENFONDS, ZF_NAAM) values (1, 'Onbekend');"
            "insert into TBL_ALGEMEEN_KODE_ZIEKENFONDS (ZF_KODE_ZIEKENFONDS, ZF_NAAM) values (2, 'Fonds');"
            "insert into TBL_ALGEMEEN_KODE_ZIEKENFONDS (ZF_KODE_ZIEKENFONDS, ZF_NAAM) values (3, 'Vrij');"
            "insert into TBL_ALGEMEEN_KODE_LAND (LD_KODE_LAND, LD_LANDNAAM) values ('NL', 'Nederland');"
            "insert into TBL_ALGEMEEN_KODE_LAND (LD_KODE_LAND, LD_LANDNAAM) values ('BE', 'Belgi\xEB');"
            "insert into TBL_ALGEMEEN_KODE_LAND (LD_KODE_LAND, LD_LANDNAAM) values ('X\"Y', 'Quote');"
            "insert into TBL_ALGEMEEN_KODE_LAND (LD_KODE_LAND, LD_LANDNAAM) values ('FR', 'Frankrijk');"
            "insert into TBL_ALGEMEEN_KODE_NATIONALITEIT (KN_KODE_NATIONALITEIT, KN_NATIONALITEITNAAM) "
            "values ('NL', 'Nederlandse');"
            "insert into TBL_ALGEMEEN_KODE_TAAL (TA_TAALCODE, TA_TAALNAAM) values ('O''B', 'Apostrof');"
            "insert into TBL_ALGEMEEN_KODE_TAAL (TA_TAALCODE, TA_TAALNAAM) values ('EN', 'Engels');"
            "insert into TBL_WERKNEMER_DIVERSEN (WE_REL_ID, WE_KODE_BANK, WE_KODE_ZIEKENFONDS, WE_LAND_HERKOMST, "
            "  WE_GEBOORTEVADER, WE_GEBOORTEMOEDER, WE_NATIONALITEIT, WE_TAALCODE) "
            "  values (101, 4, 2, 'FR', 'NL', 'NL', 'NL', 'O''B');"
            "insert into TBL_WERKNEMER_DIVERSEN (WE_REL_ID, WE_KODE_BANK, WE_KODE_ZIEKENFONDS, WE_GEBOORTEMOEDER) "
            "  values (102, 4, 2, 'X\"Y');"
            "insert into TBL_WERKNEMER_DIVERSEN (WE_REL_ID, WE_KODE_ZIEKENFONDS, WE_GEBOORTEMOEDER) "
            "  values (103, 2, 'BE');");
    }

    TUniKvTable* Open(const std::string& Name)
    {
        // The same object comes back for a name each time, so the tests can close and reopen it
        // through either path.
        TUniKvTable* table = Module->Table(Name);
        table->Open();
        return table;
    }

    // Deletes the row whose KeyField holds Key.
    TOutcome Delete(const std::string& Name, const std::string& KeyField, const db::Variant& Key)
    {
        TUniKvTable* table = Open(Name);
        EXPECT_TRUE(table->Locate(KeyField, Key)) << Key.AsString();
        return Attempt([table] { table->Delete(); });
    }

    rtl::Owned<TDM_Algemeen> Module{rtl::New<TDM_Algemeen>()};
};

TEST_F(GeneralCodeTables, CreationReadsTheDisplayNameSetting)
{
    // The fixture's module was made before the setting was stored.
    EXPECT_FALSE(Module->ShowDisplayName);
    // A module made after the setting row holds T shows display names.
    EXPECT_TRUE(rtl::Owned<TDM_Algemeen>(rtl::New<TDM_Algemeen>())->ShowDisplayName);
    Database.RunSql("update TBL_WERKGEVER_BEREKENING set DISPLAY_NAAM = 'F';");
    // The value F turns the setting off.
    EXPECT_FALSE(rtl::Owned<TDM_Algemeen>(rtl::New<TDM_Algemeen>())->ShowDisplayName);
    Database.RunSql("delete from TBL_WERKGEVER_BEREKENING;");
    // With no setting row at all, it also stays off.
    EXPECT_FALSE(rtl::Owned<TDM_Algemeen>(rtl::New<TDM_Algemeen>())->ShowDisplayName);
}

// One delete to try: the dataset name, the key field and value to locate, and the expected
// outcome.
struct TDeleteCase {
    const char* Table;
    const char* KeyField;
    db::Variant Key;
    TOutcome Expected;
};

TEST_F(GeneralCodeTables, DeletingACodeInUseIsRefusedOrRaised)
{
    // These message tails are shared by the fund, country, nationality and language cases.
    const std::string inUseBy = " maal in werknemer gegevens gebruikt u kunt deze niet laten vervallen";
    const std::string keep = ", U kunt deze niet laten vervallen";
    // Bank codes 1 and 3 and fund code 1 are protected and refused with a message. A code in use
    // raises a database error naming where it is used and, for employees, how often (bank 4: 2,
    // fund 2: 3). Unused codes are deleted. Countries are checked as birthplace, then father's,
    // then mother's: NL is both the father's and mother's country for employee 101, and the
    // message names the father's.
    const std::vector<TDeleteCase> cases{
        {"Tbl_KodeBank", "BK_KODE_BANK", 1,
         {TOutcome::Refused, "Kode postbank, kasbetaling, bank naam niet bekend kunt U niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 3,
         {TOutcome::Refused, "Kode postbank, kasbetaling, bank naam niet bekend kunt U niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 4,
         {TOutcome::Raised,
          "Kode bank wordt nog 2maal in werknemer gegevens gebruikt u kunt deze niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 7,
         {TOutcome::Raised, "Kode bank wordt nog gebruikt bij de werkgever bank 1, u kunt deze niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 5,
         {TOutcome::Raised, "Kode bank wordt nog gebruikt bij de werkgever bank 2, u kunt deze niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 6,
         {TOutcome::Raised,
          "Kode bank wordt nog gebruikt bij de werkgever G-rekening , u kunt deze niet laten vervallen"}},
        {"Tbl_KodeBank", "BK_KODE_BANK", 8, {}},
        {"TBl_kodeZiekenfonds", "ZF_KODE_ZIEKENFONDS", 1,
         {TOutcome::Refused, "Kode ziekenfonds onbekend kunt U niet laten vervallen"}},
        {"TBl_kodeZiekenfonds", "ZF_KODE_ZIEKENFONDS", 2, {TOutcome::Raised, "Kode ziekenfonds 3" + inUseBy}},
        {"TBl_kodeZiekenfonds", "ZF_KODE_ZIEKENFONDS", 3, {}},
        {"Tbl_Kodeland", "LD_KODE_LAND", "FR",
         {TOutcome::Raised,
          "Land : Frankrijk wordt nog 1 maal in het geboorteland (werknemergegevens) gebruikt" + keep}},
        {"Tbl_Kodeland", "LD_KODE_LAND", "NL",
         {TOutcome::Raised,
          "Land : Nederland wordt nog 1 maal in het geboorteland vader (werknemergegevens) gebruikt" + keep}},
        {"Tbl_Kodeland", "LD_KODE_LAND", "BE",
         {TOutcome::Raised,
          "Land : Belgi\xEB wordt nog 1 maal in het geboorteland moeder (werknemergegevens) gebruikt" + keep}},
        // A code with a double quote is only a value: it is counted like any other.
        {"Tbl_Kodeland", "LD_KODE_LAND", "X\"Y",
         {TOutcome::Raised,
          "Land : Quote wordt nog 1 maal in het geboorteland moeder (werknemergegevens) gebruikt" + keep}},
        {"Tbl_Nationailteit", "KN_KODE_NATIONALITEIT", "NL",
         {TOutcome::Raised,
          "Nationaliteit : Nederlandse wordt nog 1 maal in nationaliteit (werknemergegevens) gebruikt" + keep}},
        {"Tbl_Algemeen_Kode_Taal", "TA_TAALCODE", "O'B",
         {TOutcome::Raised, "talen : Apostrof wordt nog 1 maal in taalcode (werknemergegevens) gebruikt" + keep}},
        {"Tbl_Algemeen_Kode_Taal", "TA_TAALCODE", "EN", {}},
    };
    for (const TDeleteCase& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + " " + c.Key.AsString());
        TUniKvTable* table = Module->Table(c.Table);
        // The rows are counted before the delete, in a freshly opened dataset.
        const int32_t before = Open(c.Table)->RecordCount();
        EXPECT_EQ(Delete(c.Table, c.KeyField, c.Key), c.Expected);
        // Whatever stopped the delete left the row, in the dataset and in the table.
        const int32_t expected = c.Expected.Kind == TOutcome::Done ? before - 1 : before;
        EXPECT_EQ(table->RecordCount(), expected);
        // Closing and reopening rereads the database, so a row dropped only from the dataset's
        // buffer would show up here.
        table->Close();
        EXPECT_EQ(Open(c.Table)->RecordCount(), expected);
        // The table is left closed so that the next case, which may use the same table, opens it
        // afresh.
        table->Close();
    }
}

TEST_F(GeneralCodeTables, ProtectedCodesAreRefusedBeforeAnyQueryRuns)
{
    // These rows are inserted only so that Locate finds them; nothing else refers to them.
    Database.RunSql("insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING) values (10);"
                    "insert into TBL_BAO_TOESLAGEN (TU_KODE_TOESLAG) values (2);");
    const std::vector<TDeleteCase> cases{
        {"Tbl_KodeBank", "BK_KODE_BANK", 1,
         {TOutcome::Refused, "Kode postbank, kasbetaling, bank naam niet bekend kunt U niet laten vervallen"}},
        {"Tbl_Bao_Vergoedingen", "VG_KODE_VERGOEDING", 10,
         {TOutcome::Refused, "Deze door KorVane aangemaakte vergoeding/inhhouding kan niet worden verwijderd"}},
        {"Tbl_Bao_toeslagen", "TU_KODE_TOESLAG", 2,
         {TOutcome::Refused, "Persoonlijke, Functie- en Jubileumtoeslag kunt u niet laten vervallen"}},
    };
    for (const TDeleteCase& c : cases) {
        SCOPED_TRACE(c.Table);
        TUniKvTable* table = Open(c.Table);
        ASSERT_TRUE(table->Locate(c.KeyField, c.Key));
        // The counter counts each statement from here on, as a dataset shows the SQL wait cursor
        // for each one.
        TStatementCounter statements;
        EXPECT_EQ(Attempt([table] { table->Delete(); }), c.Expected);
        // Zero statements means these codes are refused on their value alone, without asking the
        // database whether they are in use.
        EXPECT_EQ(statements.Count, 0);
    }
}

TEST_F(GeneralCodeTables, AnAllowanceInUseAnywhereStays)
{
    // Allowance 11 is used in TBL_LOONRUN_COR_VERGOEDINGEN and 13 in TBL_HULP_VERGOEDINGEN, while
    // 12 is used nowhere.
    Database.RunSql("insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING) values (11);"
                    "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING) values (12);"
                    "insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING) values (13);"
                    "insert into TBL_LOONRUN_COR_VERGOEDINGEN (CV_ID, CV_KODE_VERGOEDING) values (1, 11);"
                    "insert into TBL_HULP_VERGOEDINGEN (ID, PV_KODE_VERGOEDING) values (1, 13);");
    const std::string used = "Deze vergoeding/inhhouding kan niet worden verwijderd omdat hij in het systeem wordt "
                             "gebruikt";
    EXPECT_EQ(Delete("Tbl_Bao_Vergoedingen", "VG_KODE_VERGOEDING", 11), (TOutcome{TOutcome::Refused, used}));
    EXPECT_EQ(Delete("Tbl_Bao_Vergoedingen", "VG_KODE_VERGOEDING", 13), (TOutcome{TOutcome::Refused, used}));
    // Allowance 12 is deleted without a message.
    EXPECT_EQ(Delete("Tbl_Bao_Vergoedingen", "VG_KODE_VERGOEDING", 12), TOutcome{});
    EXPECT_EQ(Rows("select VG_KODE_VERGOEDING from TBL_BAO_VERGOEDINGEN order by 1"),
              (std::vector<std::string>{"11", "13"}));
}

TEST_F(GeneralCodeTables, NewRecordsTakeTheNextKeyAndTheirDefaults)
{
    TUniKvTable* banks = Open("Tbl_KodeBank");
    banks->Append();
    // The new bank code is one past the highest: 8 + 1 = 9.
    EXPECT_EQ(banks->FieldByName("BK_KODE_BANK")->AsInteger(), 9);
    banks->Cancel();

    Database.RunSql("insert into TBL_BAO_VERGOEDINGEN (VG_KODE_VERGOEDING) values (40);");
    TUniKvTable* allowances = Open("Tbl_Bao_Vergoedingen");
    allowances->Append();
    // 40 + 1 = 41, and the other defaults below are filled in on Append.
    EXPECT_EQ(allowances->FieldByName("VG_KODE_VERGOEDING")->AsInteger(), 41);
    EXPECT_EQ(allowances->FieldByName("VG_IS_VERGOEDING_OF_INHOUDING")->AsInteger(), 1);
    EXPECT_EQ(allowances->FieldByName("VG_KODE_VERMENIGVULDIG")->AsInteger(), 1);
    EXPECT_EQ(allowances->FieldByName("VG_KODE_BEREKENING")->AsInteger(), 6);
    EXPECT_TRUE(allowances->FieldByName("VG_DRUKT_OP_GEBOUWEN")->AsBoolean());
    // omschrVergInh follows the kind: 1 reads Vergoeding and 2 reads Inhouding, and it changes as
    // soon as the field does.
    EXPECT_EQ(allowances->FieldByName("omschrVergInh")->AsString(), "Vergoeding");
    allowances->FieldByName("VG_IS_VERGOEDING_OF_INHOUDING")->SetAsInteger(2);
    EXPECT_EQ(allowances->FieldByName("omschrVergInh")->AsString(), "Inhouding");
    EXPECT_EQ(Attempt([allowances] { allowances->Post(); }), TOutcome{});
    EXPECT_EQ(Rows("select VG_KODE_VERGOEDING, VG_IS_VERGOEDING_OF_INHOUDING from TBL_BAO_VERGOEDINGEN "
                   "where VG_KODE_VERGOEDING = 41"),
              std::vector<std::string>{"41|2"});

    TUniKvTable* agencies = Open("TBL_ALG_UITZENDBURO");
    agencies->Append();
    EXPECT_EQ(agencies->FieldByName("UIT_NUMMER")->AsInteger(), 1);  // an empty table starts at 1
    // The coefficient starts at 1.
    EXPECT_EQ(agencies->FieldByName("UIT_COEF")->AsFloat(), 1.0);
    agencies->Cancel();

    TUniKvTable* registrations = Open("Tbl_Algemeen_Kode_Registratie");
    registrations->Append();
    EXPECT_EQ(registrations->FieldByName("SR_KODE_SOORT_REGISTRATIE")->AsInteger(), 1);
    // SR_OFFICEEL shows through Officieel as Nee or Ja.
    EXPECT_EQ(registrations->FieldByName("Officieel")->AsString(), "Nee");
    registrations->FieldByName("SR_OFFICEEL")->SetAsBoolean(true);
    EXPECT_EQ(registrations->FieldByName("Officieel")->AsString(), "Ja");
    registrations->Cancel();

    // The sickness kinds above 3 number from the whole table.
    Database.RunSql("insert into TBL_ALG_SOORT_ZIEKTE (ZK_NUMMER) values (2);"
                    "insert into TBL_ALG_SOORT_ZIEKTE (ZK_NUMMER) values (3);");
    TUniKvTable* sickness = Open("Tbl_Hulp_Soort_Ziekte");
    // The dataset shows neither of the rows numbered 2 and 3, yet the new number is 4, one past
    // the highest in the whole table.
    EXPECT_EQ(sickness->RecordCount(), 0);
    sickness->Append();
    EXPECT_EQ(sickness->FieldByName("ZK_NUMMER")->AsInteger(), 4);
    sickness->Post();
    // Only the newly posted row is counted.
    EXPECT_EQ(sickness->RecordCount(), 1);
}

// One surcharge to post: the kind T (percentage) or F (amount), then the percentage and amount
// texts. A nullptr leaves a field empty.
struct TSurchargeCase {
    const char* Kind;  // TU_BEDRAG_OF_PERC, nullptr for none
    const char* Percentage;
    const char* Amount;
    TOutcome Expected;
};

TEST_F(GeneralCodeTables, SurchargesAreCheckedBeforeTheyAreStored)
{
    // There are three refusal texts: one for a missing kind, one for a bad percentage and one for
    // a bad amount.
    const std::string choose = "Er dient gekozen te worden tussen een bedrag of percentage";
    const std::string percentage =
        "U kiest een voor toeslagpercentage, geef een pecentage tussen een en honderd op in het veld percentage ";
    const std::string amount =
        "U kiest een voor toeslag bedrag, u dient een waarde groter als nul in het veld bedrag op te geven";
    // An amount of -0.01 is refused, but 0 is stored. Percentage 50 with kind T is stored.
    const std::vector<TSurchargeCase> cases{
        {nullptr, "10", "10", {TOutcome::Refused, choose}},
        {"T", nullptr, "10", {TOutcome::Refused, percentage}},
        {"F", "10", nullptr, {TOutcome::Refused, amount}},
        {"F", nullptr, "-0.01", {TOutcome::Refused, amount}},
        {"F", nullptr, "0", {}},
        {"T", "50", nullptr, {}},
    };
    TUniKvTable* surcharges = Open("Tbl_Bao_toeslagen");
    int32_t stored = 0;
    for (const TSurchargeCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind ? c.Kind : "-") + " " + (c.Percentage ? c.Percentage : "-") + " " +
                     (c.Amount ? c.Amount : "-"));
        surcharges->Append();
        // A new row reads as Bedrag before any kind is chosen.
        EXPECT_EQ(surcharges->FieldByName("Bedrag_Perc")->AsString(), "Bedrag");
        db::TField* kind = surcharges->FieldByName("TU_BEDRAG_OF_PERC");
        if (c.Kind)
            kind->SetAsString(c.Kind);
        else
            kind->Clear();
        if (c.Percentage)
            surcharges->FieldByName("TU_PERCENTAGE")->SetAsString(c.Percentage);
        if (c.Amount)
            surcharges->FieldByName("TU_BEDRAGE")->SetAsString(c.Amount);
        // A refused post leaves the row in insert state, so it is cancelled. The count after each
        // case shows that a refusal stores nothing.
        EXPECT_EQ(Attempt([surcharges] { surcharges->Post(); }), c.Expected);
        if (c.Expected.Kind == TOutcome::Done)
            ++stored;
        else
            surcharges->Cancel();
        EXPECT_EQ(Rows("select count(*) from TBL_BAO_TOESLAGEN"), std::vector<std::string>{std::to_string(stored)});
    }
    surcharges->Last();
    // The last stored row has kind T, which reads Percentage.
    EXPECT_EQ(surcharges->FieldByName("Bedrag_Perc")->AsString(), "Percentage");
}

TEST_F(GeneralCodeTables, AllowancesAndSpecialDaysNeedTheirFields)
{
    TUniKvTable* allowances = Open("Tbl_Bao_Vergoedingen");
    // Each field is cleared on a new row whose other defaults stay, so each check shows its own
    // message.
    const std::vector<std::pair<const char*, const char*>> allowanceFields{
        {"VG_IS_VERGOEDING_OF_INHOUDING", "Er is niet gekozen tussen een vergoeding of inhouding"},
        {"VG_KODE_VERMENIGVULDIG", "Kies tussen vergoeding per periode of gewerkte dag"},
        {"VG_KODE_BEREKENING", "U dient een vergoedingssoort aan te geven"},
    };
    for (const auto& [field, text] : allowanceFields) {
        allowances->Append();
        allowances->FieldByName(field)->Clear();
        EXPECT_EQ(Attempt([allowances] { allowances->Post(); }), (TOutcome{TOutcome::Refused, text}));
        allowances->Cancel();
    }

    TUniKvTable* days = Open("Tbl_Algemeen_Bijzondere_Dagen");
    days->Append();
    // The first special day in an empty table gets ID 1.
    EXPECT_EQ(days->FieldByName("BD_ID")->AsInteger(), 1);
    EXPECT_EQ(days->FieldByName("Nationaal")->AsString(), "Nee");
    // The checks run in the order country, date, description, and each post fails on the first
    // field that is still empty.
    EXPECT_EQ(Attempt([days] { days->Post(); }), (TOutcome{TOutcome::Refused, "U moet een land nationaliteit"}));
    days->FieldByName("BD_KODE_LAND")->SetAsString("NL");
    EXPECT_EQ(Attempt([days] { days->Post(); }), (TOutcome{TOutcome::Refused, "U moet een datum opgeven"}));
    days->FieldByName("BD_DATUM")->SetAsDateTime(rtl::EncodeDate(2013, 4, 30));
    EXPECT_EQ(Attempt([days] { days->Post(); }),
              (TOutcome{TOutcome::Refused, "U moet een omschrijving aan de feestdag meegeven"}));
    days->FieldByName("BD_OMSCHRIJVING")->SetAsString("Koninginnedag");
    // The national flag is stored as T and reads through Nationaal as Ja.
    days->FieldByName("BD_NATIONALE_FEESTDAG")->SetAsBoolean(true);
    EXPECT_EQ(Attempt([days] { days->Post(); }), TOutcome{});
    EXPECT_EQ(days->FieldByName("Nationaal")->AsString(), "Ja");
    EXPECT_EQ(Rows("select BD_ID, BD_KODE_LAND, BD_NATIONALE_FEESTDAG from TBL_ALGEMEEN_BIJZONDERE_DAGEN"),
              std::vector<std::string>{"1|NL|T"});
}

TEST_F(GeneralCodeTables, TheFiscalAllowanceTypesAreLeftToThemselves)
{
    Database.RunSql("insert into TBL_BELASTING_TYPE_VERGOEDING (BTV_ID, BTV_CODE) values (1, 'VRIJ');");
    TUniKvTable* types = Open("Tbl_Belasting_Type_Vergoeding");
    // This table has no checks: a new type posts and an existing one deletes, both without a
    // message.
    types->Append();
    types->FieldByName("BTV_ID")->SetAsInteger(2);
    EXPECT_EQ(Attempt([types] { types->Post(); }), TOutcome{});
    ASSERT_TRUE(types->Locate("BTV_ID", 1));
    EXPECT_EQ(Attempt([types] { types->Delete(); }), TOutcome{});
    EXPECT_EQ(Rows("select BTV_ID from TBL_BELASTING_TYPE_VERGOEDING"), std::vector<std::string>{"2"});
}

TEST_F(GeneralCodeTables, AddressesTellTheirKindAndTheirChanges)
{
    // Kind 1 reads Arbo dienst and any other kind reads Ziekteverz. Contract kind 1 is STANDAARD,
    // kind 2 is UITGEBREID, and kind 3 has no text.
    Database.RunSql("insert into TBL_ALG_ADRES (AD_NUMMER, AD_NAAM, AD_SOORT_CONTRACT) values (999, 'Arbo', 1);"
                    "insert into TBL_ALG_ADRES (AD_NUMMER, AD_NAAM, AD_SOORT_CONTRACT) values (1000, 'Zorg', 2);"
                    "insert into TBL_ALG_ADRES (AD_NUMMER, AD_NAAM, AD_SOORT_CONTRACT) values (1001, 'Ander', 3);");
    std::vector<int32_t> changes;
    // The handler is set before the table opens, so the walk below reports the AD_NUMMER of the
    // row it reaches.
    Module->OnAddressChange = [&](int32_t Number) { changes.push_back(Number); };
    TUniKvTable* addresses = Open("Tbl_Adressen");
    std::vector<std::string> texts;
    for (addresses->First(); !addresses->Eof(); addresses->Next())
        texts.push_back(addresses->FieldByName("ArboOfZiek")->AsString() + "/" +
                        TDM_Algemeen::ContractKindText(addresses->FieldByName("AD_SOORT_CONTRACT")));
    EXPECT_EQ(texts, (std::vector<std::string>{"Arbo dienst/STANDAARD CONTRACT", "Ziekteverz./UITGEBREID CONTRACT",
                                               "Ziekteverz./"}));
    ASSERT_FALSE(changes.empty());
    // After the walk, the last report is for the last row, 1001.
    EXPECT_EQ(changes.back(), 1001);
    changes.clear();
    addresses->First();
    // Moving back to the first row reports 999 exactly once.
    EXPECT_EQ(changes, std::vector<int32_t>{999});
    Module->CloseTables();
    // CloseTables closes the addresses table as well.
    EXPECT_FALSE(addresses->Active());
}

}  // namespace
