/*
 * Helpers of the annual conversion: they refresh the stored standard wage calculation, read the
 * employer's country code and CAO code, and rebuild an administration's period table.
 * RebuildPeriodTable splits the year from FromDate to ToDate with SplitPeriods, where Kind chooses
 * months, weeks or four-week parts. It then writes an opening-balance row numbered 0 and one row
 * for each part, numbered from 1. A month part is described by its month name, any other part by
 * its number and dates. TAnnualConversionPeriod carries the target database name and owns the
 * opening period, which it frees when destroyed.
 */
#include "UpdateOperations.h"

#include "AlgDatabase.h"
#include "Handles.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "VantrelLibrary.h"
#include "kelDate.h"
#include "kelDateSupport.h"
#include "kelIterator.h"

#include <cmath>

// RefreshStandardWageCalculation sets this global again before it stores both blobs under it.
std::string StandardCalculationName = "Standaard schoonmaak berekening";

const char* const MonthNames[12] = {"Januari", "Februari", "Maart",     "April",   "Mei",      "Juni",
                                    "Juli",    "Augustus", "September", "Oktober", "November", "December"};

// Takes ownership of OpeningPeriod; a null one gives the opening row no dates.
TAnnualConversionPeriod::TAnnualConversionPeriod(std::string DatabaseName, TkelDatePeriod* OpeningPeriod)
    : DatabaseName(std::move(DatabaseName)), OpeningPeriod(OpeningPeriod)
{
}

TAnnualConversionPeriod::~TAnnualConversionPeriod()
{
    rtl::Free(OpeningPeriod);
}

void RefreshStandardWageCalculation()
{
    StandardCalculationName = "Standaard schoonmaak berekening";
    RefreshWageCalcBlob("WAGE_CALCULATION", StandardCalculationName, "nl_wage_calculation2013.bin");
    RefreshWageCalcBlob("WAGE_JOURNALDATA", StandardCalculationName, "nl_wage_journaldata2013.bin");
}

std::string GetEmployerCountryCodeOnce()
{
    // The module is made without an owner and serves this one call.
    rtl::Owned<TDMKorVane> module(rtl::New<TDMKorVane>(nullptr));
    return module->GetEmployerCountryCode();
}

std::string GetCaoCode()
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select WG_CAO_KODE from TBL_WERKGEVER_AANSLUIT ");
    query->Open();
    // An empty code when the table has no row, otherwise the first row's code.
    std::string code = query->Eof() ? std::string() : query->FieldByName("WG_CAO_KODE")->AsString();
    query->Close();
    return code;
}

namespace {

// A copy of Date moved by Days days.
rtl::Owned<TkelDate> MovedDate(TkelDate* Date, int32_t Days)
{
    rtl::Owned<TkelDate> moved(rtl::New<TkelDate>(static_cast<const TkelDate*>(Date)));
    moved->AddDays(Days);
    return moved;
}

TkelDatePeriodSet* SplitFourWeeksAfter(TkelDatePeriod* Period, TkelDate* Date)
{
    // The days of the first part (from the period's start to Date, both
    // included) against a year of 365 days: merge the rest into the last part
    // when at least twelve parts of 28 days remain.
    double firstPart = TkelDateSupport::Days(Period->GetLowerBound(), Date);
    // Worked example: a first part of 28 days leaves 337 days, and 337 / 28 ≈ 12.04 gives mode 0.
    // A first part of 60 days leaves 305, and 305 / 28 ≈ 10.9 gives mode 2.
    double rest = std::floor(365 - firstPart);
    uint8_t mode = rest / 28 >= 12 ? 0 : 2;
    return TkelDateSupport::SplitByDaysAfter(Period, 28, Date, mode);
}

std::string TwoDigits(int32_t Value)
{
    // Pads to at least two digits: 5 becomes "05".
    return rtl::Format("%.2d", {Value});
}

// dd-MM-yyyy
std::string DayText(TkelDate* Date)
{
    return TwoDigits(Date->GetDay()) + "-" + TwoDigits(Date->GetMonth()) + "-" + rtl::Format("%.4d", {Date->GetYear()});
}

std::string PeriodDescription(int32_t Kind, int32_t Number, TkelDatePeriod* Part)
{
    if (Kind == 0)
        return TranslateText(MonthNames[Part->GetLowerBound()->GetMonth() - 1]);
    // For example "Periode 3 " followed by the part's first and last day in dd-MM-yyyy, joined by
    // " tot ".
    return "Periode " + rtl::IntToStr(Number) + " " + DayText(Part->GetLowerBound()) + " tot " +
           DayText(Part->GetUpperBound());
}

void SetDate(TUniKvTable* Table, const char* Field, TkelDate* Date)
{
    // A null date leaves the field as it was.
    if (Date)
        Table->FieldByName(Field)->SetAsDateTime(Date->AsDateTime());
}

void AppendPeriod(TUniKvTable* Table, int32_t Number, const std::string& Description, TkelDatePeriod* Period)
{
    Table->Append();
    Table->FieldByName("PI_PERIODENUMMER")->SetAsInteger(Number);
    Table->FieldByName("PI_OMSCHRIJVING")->SetAsString(Description);
    if (Period) {
        SetDate(Table, "PI_DATUM_BEGIN_PERIODE", Period->GetLowerBound());
        SetDate(Table, "PI_DATUM_EINDE_PERIODE", Period->GetUpperBound());
    }
    Table->Post();
}

}  // namespace

TkelDatePeriodSet* SplitPeriods(TAnnualConversionPeriod* /*Conversion*/, TkelDatePeriod* Period, int32_t Kind,
                                TkelDate* Date)
{
    // Every kind but 0 needs a split date; the null answer makes RebuildPeriodTable raise.
    if (Kind != 0 && !Date)
        return nullptr;
    switch (Kind) {
    case 0: {
        // Start plus one month minus one day: a year starting on the 1st of a month first splits
        // at that month's last day.
        rtl::Owned<TkelDate> endOfFirstMonth(rtl::New<TkelDate>(static_cast<const TkelDate*>(Period->GetLowerBound())));
        endOfFirstMonth->AddMonths(1);
        endOfFirstMonth->SubDays(1);
        return TkelDateSupport::SplitByMonthsAfter(Period, 1, endOfFirstMonth.Get(), 2);
    }
    case 1:
    case 2: {
        // Week parts split 21 days before Date; kind 1 passes mode 0, kind 2 mode 2.
        rtl::Owned<TkelDate> splitDate = MovedDate(Date, -21);
        return TkelDateSupport::SplitByDaysAfter(Period, 7, splitDate.Get(), Kind == 1 ? 0 : 2);
    }
    case 3:
        return SplitFourWeeksAfter(Period, Date);
    case 4:
        // Kind 4 splits at Date itself with mode 2 always; kind 3 chooses its mode from the days
        // left.
        return TkelDateSupport::SplitByDaysAfter(Period, 28, Date, 2);
    default:
        return nullptr;
    }
}

void RebuildPeriodTable(TAnnualConversionPeriod* Conversion, TkelDate* FromDate, TkelDate* ToDate,
                        TkelDate* SplitDate, int32_t Kind)
{
    // The year is built from copies, so the caller's FromDate and ToDate are never changed.
    rtl::Owned<TkelDatePeriod> year(new TkelDatePeriod(rtl::New<TkelDate>(static_cast<const TkelDate*>(FromDate)),
                                                       rtl::New<TkelDate>(static_cast<const TkelDate*>(ToDate))));
    rtl::Owned<TkelDatePeriodSet> parts(SplitPeriods(Conversion, year.Get(), Kind, SplitDate));
    if (!parts)
        throw rtl::Exception(rtl::Format("The periods of kind %d cannot be made: the split date lies outside "
                                         "the year or the kind is unknown",
                                         {Kind}));
    rtl::Owned<TUniKvTable> table(rtl::New<TUniKvTable>());
    table->SetDatabaseName(Conversion->DatabaseName);
    table->SetTableName("TBL_ADMIN_PERIODE_INDELING");
    table->SetExclusive(true);
    table->Open();
    // The opening-balance row comes first, as number 0, before the numbered parts.
    AppendPeriod(table.Get(), 0, TranslateText("Beginbalans"), Conversion->OpeningPeriod);
    rtl::Owned<TkelIterator> it(parts->Iterator());
    // Parts are numbered from 1 in the iterator's order.
    for (int32_t number = 1; it->HasNext(); ++number) {
        auto* part = rtl::As<TkelDatePeriod>(it->Next());
        AppendPeriod(table.Get(), number, PeriodDescription(Kind, number, part), part);
    }
    table->Close();
}
