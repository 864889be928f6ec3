/*
 * Implements the region objects. A region names itself by its language and country, owns a set of
 * offered time zones and holds a counted item reference to one selected zone. The Initialize
 * overloads copy its settings into a date/time value and into the date/time, period and number
 * formatters. With a translator, each word a formatter currently holds is passed through the
 * translator and the result replaces it, so a second call translates the already translated words.
 * The selected zone is released in BeforeDestruction and the offered set is freed in the
 * destructor.
 */
#include "kelRegion.h"

#include "ClassBuilder.h"
#include "kelCustomDateTime.h"
#include "kelDTFormat.h"
#include "kelDateTime.h"
#include "kelNumberFormat.h"
#include "kelPeriodFormat.h"
#include "kelSets.h"
#include "kelTranslator.h"

RTL_IMPLEMENT_CLASS(TkelRegionItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelRegion, TkelRegionItem)

TkelRegionItem::TkelRegionItem(const std::string& Language, const std::string& Country)
    : FLanguage(Language), FCountry(Country)
{
}

// The offered-zone set lives as long as the region; the destructor frees it.
TkelRegion::TkelRegion(const std::string& Language, const std::string& Country)
    : TkelRegionItem(Language, Country), FTimeZones(rtl::New<TkelNameOrderedSet>())
{
}

TkelRegion::~TkelRegion()
{
    rtl::Free(FTimeZones);
}

void TkelRegion::BeforeDestruction()
{
    TkelRegionItem::BeforeDestruction();
    // Dropping the reference here leaves FTimeZone empty before the destructor frees the offered
    // set.
    FTimeZone.Free();
}

void TkelRegion::SetTimeZone(TkelTimeZone* Zone)
{
    // Reset moves the reference to Zone and releases the zone selected before; nil clears the
    // selection, which is what ParseRegion passes for an unknown zone name.
    FTimeZone.Reset(Zone);
}

void TkelRegion::SelectTimeZone(const std::string& Name)
{
    // When the lookup gives nothing usable as a zone, the current selection stays.
    if (auto* zone = rtl::As<TkelTimeZone>(FTimeZones->GetByName(Name)))
        SetTimeZone(zone);
}

void TkelRegion::Initialize(TkelDateTime* DateTime)
{
    DateTime->SetTimeZone(FTimeZone.Get());
}

void TkelRegion::Initialize(TkelDTFormat* Format, IkelTranslator* Translator)
{
    Format->SetShortDateFormat(ShortDateFormat);
    Format->SetLongDateFormat(LongDateFormat);
    Format->SetShortTimeFormat(ShortTimeFormat);
    Format->SetLongTimeFormat(LongTimeFormat);
    // Without a translator only the four patterns change; the names and words keep what the
    // formatter held.
    if (!Translator)
        return;
    // Days are numbered 1 to 7 and months 1 to 12; each name is read from the formatter,
    // translated and written back.
    for (int32_t i = 1; i <= 7; ++i)
        Format->SetShortDayName(i, Translator->Translate(Format->GetShortDayName(i)));
    for (int32_t i = 1; i <= 7; ++i)
        Format->SetDayName(i, Translator->Translate(Format->GetDayName(i)));
    for (int32_t i = 1; i <= 12; ++i)
        Format->SetShortMonthName(i, Translator->Translate(Format->GetShortMonthName(i)));
    for (int32_t i = 1; i <= 12; ++i)
        Format->SetMonthName(i, Translator->Translate(Format->GetMonthName(i)));
    Format->SetSummertime(Translator->Translate(Format->GetSummertime()));
    Format->SetWintertime(Translator->Translate(Format->GetWintertime()));
    Format->SetToday(Translator->Translate(Format->GetToday()));
    Format->SetYesterday(Translator->Translate(Format->GetYesterday()));
    Format->SetTomorrow(Translator->Translate(Format->GetTomorrow()));
}

void TkelRegion::Initialize(TkelPeriodFormat* Format, IkelTranslator* Translator)
{
    Format->SetPrefix(PeriodText1);
    Format->SetSuffix(PeriodText2);
    Format->SetOpenText(PeriodText3);
    // Only the first char of DecimalSymbol is handed over; any further bytes of a longer symbol
    // are not used.
    if (!DecimalSymbol.empty())
        Format->SetDecimalChar(DecimalSymbol[0]);
    if (!Translator)
        return;
    // Unit indexes run 0 to 10, eleven units, first singular then plural names.
    for (int32_t i = 0; i <= 10; ++i)
        Format->SetUnitName(i, Translator->Translate(Format->GetUnitName(i)));
    for (int32_t i = 0; i <= 10; ++i)
        Format->SetPluralUnitName(i, Translator->Translate(Format->GetPluralUnitName(i)));
}

void TkelRegion::Initialize(TkelNumberFormat* Format)
{
    // The formatter picks French only for "fr", Dutch only for "nl" and English for any other
    // code, an upper-case "FR" included.
    Format->SetLanguage(Language());
}
