// The collective labour agreement module: functions, hour wages, the start
// date, the changed flags and the calculated texts.
#include "AdminFixture.h"
#include "DMCao.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSettings.h"
#include "UniKv.h"
#include "kelScriptedMessageDialogs.h"
#include "kelUserMessaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets its own TDM_Cao on the fixture's fresh database, plus a helper that opens one of
// its tables by name.
class AgreementTables : public TAdminFixture {
protected:
    TUniKvTable* Open(const std::string& Name)
    {
        // The same object comes back for a name each time, so a table opened here can later be
        // checked, closed or reopened through Module->Table.
        TUniKvTable* table = Module->Table(Name);
        table->Open();
        return table;
    }

    // It is created before the test body runs, so it is the newest TDM_Cao and CurrentCaoModule
    // points at it. It reads the start date while the database holds no agreement periods.
    rtl::Owned<TDM_Cao> Module{rtl::New<TDM_Cao>()};
};

// One attempt to store a function: the code typed in, the description or nullptr to leave it
// empty, and the outcome the post must give.
struct TFunctionCase {
    const char* Code;
    const char* Description;
    TOutcome Expected;
    const char* Stored;  // the code in the table afterwards, nullptr when refused
};

TEST_F(AgreementTables, FunctionCodesAreWholeNumbersStoredAsTheirValue)
{
    // Only 007 and +12 get through, and their leading zeros and plus sign are dropped on storing.
    // A point, a letter, an empty code or an empty description each stops the post with its own
    // message.
    const std::vector<TFunctionCase> cases{
        {"007", "Schoonmaker", {}, "7"},
        {"+12", "Glazenwasser", {}, "12"},
        {"7.5", "Half", {TOutcome::Refused, "Functiekode moet een getal zijn (geen punten etc.)"}, nullptr},
        {"7a", "Letter", {TOutcome::Refused, "Functiekode moet een getal zijn (geen punten etc.)"}, nullptr},
        {"", "Leeg", {TOutcome::Refused, "Er moet een kode aan de functie worden toegekend"}, nullptr},
        {"8", nullptr, {TOutcome::Refused, "Er moet een omschrijving aan de functie worden toegekend"}, nullptr},
    };
    TUniKvTable* functions = Open("Tbl_Cao_Funktie_Omschrijvingen");
    for (const TFunctionCase& c : cases) {
        SCOPED_TRACE(c.Code);
        functions->Append();
        // A new row starts with an empty code and a manager flag that reads Nee. Such a row is
        // stored with LEIDINGGEVEND F.
        EXPECT_EQ(functions->FieldByName("FO_KODE_FUNCTIE")->AsString(), "");
        EXPECT_EQ(functions->FieldByName("Leiding")->AsString(), "Nee");
        functions->FieldByName("FO_KODE_FUNCTIE")->SetAsString(c.Code);
        if (c.Description)
            functions->FieldByName("FO_OMSCHRIJVING")->SetAsString(c.Description);
        // A refused post leaves the row in insert state, so it is cancelled below before the next
        // Append.
        EXPECT_EQ(Attempt([functions] { functions->Post(); }), c.Expected);
        // The row is found by its description, because the stored code differs from the typed one,
        // e.g. 007 comes back as 7.
        if (c.Stored)
            EXPECT_EQ(Rows(std::string("select FO_KODE_FUNCTIE, LEIDINGGEVEND from TBL_CAO_FUNKTIE_OMSCHRIJVINGEN "
                                       "where FO_OMSCHRIJVING = '") + c.Description + "'"),
                      std::vector<std::string>{std::string(c.Stored) + "|F"});
        else
            functions->Cancel();
    }
    // Two rows, one for each case that ended Done.
    EXPECT_EQ(Rows("select count(*) from TBL_CAO_FUNKTIE_OMSCHRIJVINGEN"), std::vector<std::string>{"2"});
}

TEST_F(AgreementTables, AFunctionGoesOnlyWhenUnusedAndConfirmed)
{
    // Function 7 is held by an employee function row (FC_FUNCTIEKODE 7). Function 8 is used by no
    // one and has no manager value set.
    Database.RunSql("insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING, LEIDINGGEVEND) "
                    "values ('7', 'Chef', 'T');"
                    "insert into TBL_CAO_FUNKTIE_OMSCHRIJVINGEN (FO_KODE_FUNCTIE, FO_OMSCHRIJVING) "
                    "values ('8', 'Hulp');"
                    "insert into TBL_WERKNEMER_FUNCTIES (FC_ID, FC_REL_ID, FC_FUNCTIEKODE) values (1, 101, 7);");
    TUniKvTable* functions = Open("Tbl_Cao_Funktie_Omschrijvingen");
    ASSERT_TRUE(functions->Locate("FO_KODE_FUNCTIE", "7"));
    // LEIDINGGEVEND T reads as Ja.
    EXPECT_EQ(functions->FieldByName("Leiding")->AsString(), "Ja");
    // The use by an employee refuses the delete with one information message.
    EXPECT_EQ(Attempt([functions] { functions->Delete(); }),
              (TOutcome{TOutcome::Refused,
                        "Deze functie mag niet verwijderd worden omdat deze in gebruik is bij een werknemer."}));

    // The question goes to the user messaging; No leaves the function silently.
    TkelScriptedMessageDialogs dialogs;
    // Questions now go to the scripted dialogs, and each Expect queues the button that answers the
    // next question.
    SetUserMessaging(new TkelUserMessaging(&dialogs, nullptr, nullptr));
    ASSERT_TRUE(functions->Locate("FO_KODE_FUNCTIE", "8"));
    dialogs.Expect(0, mbtnNo);
    // Answering No aborts the delete with EAbort and leaves function 8 in place.
    EXPECT_THROW(functions->Delete(), rtl::EAbort);
    dialogs.Expect(0, mbtnYes);
    functions->Delete();
    EXPECT_TRUE(dialogs.Done()) << dialogs.Report();
    // There is one question per delete attempt, and the first names the function by its
    // description.
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].Text, "Weet u zeker dat u de funktie Hulp wilt verwijderen ?");
    // The messaging is replaced before dialogs goes out of scope, so nothing later is left
    // pointing at the local object.
    SetUserMessaging(new TkelUserMessaging(nullptr, nullptr, nullptr));
    // Only 7 is left: the employee use kept it, and the Yes removed 8.
    EXPECT_EQ(Rows("select FO_KODE_FUNCTIE from TBL_CAO_FUNKTIE_OMSCHRIJVINGEN"), std::vector<std::string>{"7"});
}

TEST_F(AgreementTables, HourWageFormatFollowsTheDecimalsSetting)
{
    // The default is two decimals, which gives a format with a thousands group, a minus form and a
    // zero form.
    EXPECT_EQ(Module->HourWageDecimals, 2);
    EXPECT_EQ(Module->HourWageFormat(), "#,##0.00;-#,##0.00;0.00");
    // The settings row holds the decimal count as the text 3. The hour wage 1234.5 is there to see
    // the format applied.
    Database.RunSql("insert into TBL_INSTELLINGEN (INS_ID, INS_DESCRIPTION, INS_VALUE, INS_MODULE) "
                    "values (1, 'HOURWAGENBROFDECIMALS', '3', 23);"
                    "insert into TBL_CAO_UURLONEN (UU_LEEFTIJD, UU_LOONGROEP, UU_BEDRAG) values (21, 1, 1234.5);");
    TUniKvTable* wages = Open("Tbl_Cao_Uurlonen");
    // This rereads the setting. The wages table is already open, and its amount shows three
    // decimals at once.
    Module->SetHourWageFormat();
    EXPECT_EQ(Module->HourWageDecimals, 3);
    EXPECT_EQ(Module->HourWageFormat(), "#,##0.000;-#,##0.000;0.000");
    const std::string shown = wages->FieldByName("UU_BEDRAG")->DisplayText();
    wages->Close();
    // A new opening shows the amounts in the same format.
    wages->Open();
    EXPECT_EQ(wages->FieldByName("UU_BEDRAG")->DisplayText(), shown);
    // With three decimals, 1234.5 shows as 1, a thousands separator, 234, the decimal separator
    // and 500. Only 234, the decimal separator and 500 are searched, so the check holds for any
    // thousands separator.
    EXPECT_NE(shown.find("234" + std::string(1, rtl::FormatSettings.DecimalSeparator) + "500"), std::string::npos)
        << shown;

    // Zero decimals keep the point in each part of the format, and a count of 99 gives the same
    // format as 10.
    EXPECT_EQ(HourWageDisplayFormat(0), "#,##0.;-#,##0.;0.");
    EXPECT_EQ(HourWageDisplayFormat(99), HourWageDisplayFormat(10));
}

TEST_F(AgreementTables, StartDateComesFromAgreementPeriodTwo)
{
    // With no agreement periods, the start date keeps 1-3-1999.
    EXPECT_EQ(CaoStartDate, "1-3-1999");
    EXPECT_EQ(CurrentCaoModule, Module.Get());
    Database.RunSql("insert into TBL_CAO_TIJDSPERIODE (CAO_ID, DATE_FROM) values (1, '01/01/2012');"
                    "insert into TBL_CAO_TIJDSPERIODE (CAO_ID, DATE_FROM) values (2, '01/01/2013');");
    rtl::Owned<TDM_Cao> second(rtl::New<TDM_Cao>());
    // The new module takes DATE_FROM of CAO_ID 2 (1 January 2013), not that of period 1. The
    // comparison goes through DateTimeToStr, so it follows the locale's date format.
    EXPECT_EQ(CaoStartDate, rtl::DateTimeToStr(rtl::EncodeDate(2013, 1, 1)));
    EXPECT_EQ(CurrentCaoModule, second.Get());
    second.Reset();
    // Freeing the newest module clears CurrentCaoModule rather than handing it back to the
    // fixture's module, which still lives.
    EXPECT_EQ(CurrentCaoModule, nullptr);
}

TEST_F(AgreementTables, EditsSetTheChangedFlags)
{
    Database.RunSql("insert into TBL_CAO_UREN_OVERUREN (OP_KODE_OVERUREN, OP_PERCENTAGE) values (4, 25);"
                    "insert into TBL_CAO_UREN_TOESLAGUREN (TB_KODE, TB_KODE_TIJDSBLOK, TB_PERMANENT_OF_INCIDENTEEL) "
                    "values (1, 3, 1);");
    EXPECT_FALSE(Module->OvertimeChanged);
    EXPECT_FALSE(Module->SurchargeHoursChanged);
    TUniKvTable* overtime = Open("Tbl_Cao_Uren_Overuren");
    overtime->Append();
    // The new overtime code is one past the highest stored: 4 + 1 = 5.
    EXPECT_EQ(overtime->FieldByName("OP_KODE_OVERUREN")->AsInteger(), 5);
    overtime->Cancel();
    // Starting the insert sets the flag, and cancelling does not clear it.
    EXPECT_TRUE(Module->OvertimeChanged);
    // Each table has its own flag, so the overtime insert leaves the surcharge hours flag alone.
    EXPECT_FALSE(Module->SurchargeHoursChanged);
    TUniKvTable* hours = Open("Tbl_Cao_Uren_Toeslaguren");
    hours->Edit();
    // Starting an edit is enough to set the flag, with nothing posted.
    EXPECT_TRUE(Module->SurchargeHoursChanged);
    hours->Cancel();
}

TEST_F(AgreementTables, CalculatedTextsOfTimeBlocksAndSurchargeHours)
{
    // Time block 3 runs from 7:30 to 16:00 on the zero date, so only the time parts count.
    // Surcharge hour 2 points at block 9, which does not exist.
    Database.RunSql("insert into TBL_CAO_TIJDSBLOKKEN (TS_KODE_TIJDSBLOK, TS_BEGIN_TIJDSBLOK, TS_EINDE_TIJDSBLOK) "
                    "values (3, '12/30/1899 07:30:00', '12/30/1899 16:00:00');"
                    "insert into TBL_CAO_UREN_TOESLAGUREN (TB_KODE, TB_KODE_TIJDSBLOK, TB_PERMANENT_OF_INCIDENTEEL) "
                    "values (1, 3, 1);"
                    "insert into TBL_CAO_UREN_TOESLAGUREN (TB_KODE, TB_KODE_TIJDSBLOK, TB_PERMANENT_OF_INCIDENTEEL) "
                    "values (2, 9, 2);");
    const std::string begin = rtl::TimeToStr(rtl::EncodeTime(7, 30, 0, 0));
    const std::string end = rtl::TimeToStr(rtl::EncodeTime(16, 0, 0, 0));
    TUniKvTable* blocks = Open("Tbl_Cao_tijdsblokken");
    // tijdsBlok joins the begin and end times with a space, each in the locale's time format.
    EXPECT_EQ(blocks->FieldByName("tijdsBlok")->AsString(), begin + " " + end);
    TUniKvTable* hours = Open("Tbl_Cao_Uren_Toeslaguren");
    std::vector<std::string> texts;
    for (hours->First(); !hours->Eof(); hours->Next())
        texts.push_back(hours->FieldByName("PermInc")->AsString() + "|" +
                        hours->FieldByName("BeginTijdsblok")->AsString() + "|" +
                        hours->FieldByName("EindeTijdsblok")->AsString());
    // Kind 1 reads Permanent and kind 2 reads Incidenteel. The row whose block is missing gets
    // empty begin and end texts.
    EXPECT_EQ(texts, (std::vector<std::string>{"Permanent|" + begin + "|" + end, "Incidenteel||"}));
}

TEST_F(AgreementTables, CloseTablesLeavesTheOldSurchargesAndThePeriods)
{
    for (const char* name : {"Tbl_Cao_Algemeen", "Tbl_Cao_Uurlonen", "Tbl_CAO_Toeslag_Funktiejaren",
                             "Tbl_Cao_Oude_Toeslag"})
        Open(name);
    // After this, the three tables below are closed while Tbl_Cao_Oude_Toeslag stays open.
    Module->CloseTables();
    for (const char* name : {"Tbl_Cao_Algemeen", "Tbl_Cao_Uurlonen", "Tbl_CAO_Toeslag_Funktiejaren"})
        EXPECT_FALSE(Module->Table(name)->Active()) << name;
    EXPECT_TRUE(Module->Table("Tbl_Cao_Oude_Toeslag")->Active());
    // This table stays active even though the test never opened it.
    EXPECT_TRUE(Module->Table("Tbl_Cao_TijdsPeriode")->Active());
    Module->QryBeroepen()->Open();
    // The query opens on the bare schema and holds no rows.
    EXPECT_TRUE(Module->QryBeroepen()->IsEmpty());
}

}  // namespace
