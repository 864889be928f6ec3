/*
 * Helper routines of the payroll library that strip characters, switch the process-wide
 * separators, round, compare texts, convert dates, test paths, ask Yes/No questions, cut texts by
 * characters, count ISO weeks and export a dataset as text. The local helper IsoWeek serves both
 * AlgWeekOfYear and AlgWeeksBetween, and FieldText formats each value for AlgDataSetToText, whose
 * text AlgCopyDataSetToClipboard hands to the clipboard. TSeparatorScope saves the separators when
 * it is made and restores them when it ends, which undoes any AlgSet...Separators call made inside
 * the scope.
 */
#include "AlgFunc.h"

#include "AlgCol.h"
#include "DataSet.h"
#include "Fields.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "SysUtils.h"
#include "kelExpressionParseTree.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

std::string Without(const std::string& Text, char Ch)
{
    std::string result;
    result.reserve(Text.size());
    for (char c : Text)
        if (c != Ch)
            result += c;
    return result;
}

int32_t YearOf(rtl::TDateTime Date)
{
    int y, m, d;
    rtl::DecodeDate(Date, y, m, d);
    return y;
}

// The ISO week of Date and the year that week belongs to.
int32_t IsoWeek(rtl::TDateTime Date, int32_t* IsoYear = nullptr)
{
    // The floor drops the time of day, so every moment of a day maps to the same day number, also
    // before day 0.
    auto day = static_cast<int64_t>(std::floor(Date));
    // Day 0 (1899-12-30) was a Saturday: ISO weekday 6.
    int64_t weekday = ((day + 5) % 7 + 7) % 7 + 1;
    // The Thursday of Date's ISO week decides both the ISO year and the week. For example, Friday
    // 1 January 2021 has weekday 5, so its Thursday is 31 December 2020, and it falls in week 53
    // of 2020.
    int64_t thursday = day - weekday + 4;
    int32_t year = YearOf(static_cast<rtl::TDateTime>(thursday));
    if (IsoYear)
        *IsoYear = year;
    auto jan1 = static_cast<int64_t>(rtl::EncodeDate(year, 1, 1));
    // The week's Thursday lies 0 to 6 days after 1 January in week 1. Each further 7 days adds a
    // week, so (365 / 7) + 1 = 53 for 31 December 2020.
    return static_cast<int32_t>((thursday - jan1) / 7 + 1);
}

std::string FieldText(db::TField* Field, int32_t Decimals)
{
    // A null value still yields an empty cell, so its tab keeps the columns aligned.
    if (Field->IsNull())
        return "";
    switch (Field->DataType()) {
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
    case db::TFieldType::ftBCD:
        // ffNumber uses the process-wide separators, so the thousands and decimal marks follow the
        // last AlgSet...Separators call.
        return rtl::FloatToStrF(Field->AsFloat(), rtl::TFloatFormat::ffNumber, 16, Decimals);
    case db::TFieldType::ftTime:
        return rtl::FormatDateTime("hh:nn:ss", Field->AsDateTime());
    case db::TFieldType::ftDateTime:
        return rtl::FormatDateTime("dd-mm-yyyy hh:nn:ss", Field->AsDateTime());
    case db::TFieldType::ftDate:
        return rtl::FormatDateTime("dd-mm-yyyy", Field->AsDateTime());
    default:
        return Field->AsString();
    }
}

}  // namespace

std::string AlgRemoveSpaces(const std::string& Text) { return Without(Text, ' '); }
std::string AlgRemoveDots(const std::string& Text) { return Without(Text, '.'); }
std::string AlgRemoveCommas(const std::string& Text) { return Without(Text, ','); }

void AlgSetDutchSeparators()
{
    rtl::FormatSettings.ThousandSeparator = '.';
    rtl::FormatSettings.DecimalSeparator = ',';
}

const rtl::TFormatSettings& AlgStatementFormatSettings()
{
    static const rtl::TFormatSettings settings;  // the English (US) defaults
    return settings;
}

void AlgSetEnglishSeparators()
{
    rtl::FormatSettings.ThousandSeparator = ',';
    rtl::FormatSettings.DecimalSeparator = '.';
}

TSeparatorScope::TSeparatorScope()
    : FDecimal(rtl::FormatSettings.DecimalSeparator), FThousand(rtl::FormatSettings.ThousandSeparator)
{
}

TSeparatorScope::~TSeparatorScope()
{
    rtl::FormatSettings.DecimalSeparator = FDecimal;
    rtl::FormatSettings.ThousandSeparator = FThousand;
}

double AlgRound(double Value, int32_t Decimals) { return RoundValue(Value, Decimals); }

bool AlgCompareStrings(const std::string& A, const std::string& B, int32_t& Order)
{
    // The result of compare is reduced to its sign. For example, "a" against "B" gives 1, because
    // byte 97 is greater than byte 66.
    int c = A.compare(B);
    Order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return Order == 0;
}

std::string AlgDateToMDY(const std::string& DateText)
{
    int y, m, d;
    rtl::DecodeDate(rtl::StrToDate(DateText), y, m, d);
    // The numbers have no padding: 5 March 2024 becomes "3/5/2024".
    return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

bool AlgFileExists(const std::string& Path)
{
    std::error_code ec;
    // symlink_status counts a link whose target is gone as existing. Any error in the lookup gives
    // false.
    return !Path.empty() && std::filesystem::symlink_status(Path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
}

bool AlgConfirm(const std::string& Question)
{
    int32_t answer = ShowUserMessage(UserMessaging(), "", Question, rtl::TMsgDlgType::mtConfirmation,
                                     TkelButtons{mbtnYes, mbtnNo}, mbtnYes, 0, "AlgConfirm");
    // Any answer other than Yes, such as No or a closed dialog, gives false.
    return answer == mbtnYes;
}

int32_t AlgLastCharPos(char Ch, const std::string& Text)
{
    size_t pos = Text.rfind(Ch);
    // rfind counts from 0, so 1 is added. For '.' in "a.b.c" the result is 4.
    return pos == std::string::npos ? -1 : static_cast<int32_t>(pos) + 1;
}

std::string AlgLeftStr(const std::string& Text, int32_t N)
{
    if (N <= 0)
        return "";
    const std::vector<size_t> starts = AlgCharacterStarts(Text);
    const size_t count = starts.size() - 1;
    // The last entry of starts is the text's length. For "héllo" and N = 2, starts is
    // {0,1,3,4,5,6}, and the text is cut at byte 3, giving "hé".
    return Text.substr(0, starts[std::min(count, static_cast<size_t>(N))]);
}

std::string AlgRightStr(const std::string& Text, int32_t N)
{
    if (N <= 0)
        return "";
    const std::vector<size_t> starts = AlgCharacterStarts(Text);
    const size_t count = starts.size() - 1;
    // When N is at least the character count, the cut starts at starts[0] and returns the whole
    // text.
    return Text.substr(starts[count - std::min(count, static_cast<size_t>(N))]);
}

int32_t AlgWeekOfYear(rtl::TDateTime Date) { return IsoWeek(Date); }

int32_t AlgMonthsBetween(rtl::TDateTime Date1, rtl::TDateTime Date2)
{
    int y1, m1, d1, y2, m2, d2;
    rtl::DecodeDate(Date1, y1, m1, d1);
    rtl::DecodeDate(Date2, y2, m2, d2);
    // The days are ignored: 31 January to 1 February gives 1.
    return (y2 - y1) * 12 + m2 - m1;
}

int32_t AlgWeeksBetween(rtl::TDateTime Date1, rtl::TDateTime Date2)
{
    int32_t w1 = IsoWeek(Date1), y1 = YearOf(Date1);
    int32_t w2 = IsoWeek(Date2), y2 = YearOf(Date2);
    if (y1 == y2)
        return w2 - w1;
    int32_t sum = 0;
    int32_t c = w2;
    // On its first pass, sum takes w2. On each later pass above y1, it takes the week count held
    // from the year above. c ends as the week count of y1, because 28 December always lies in a
    // year's last ISO week.
    for (int32_t y = y2; y >= y1; --y) {
        if (y1 < y)
            sum += c;
        c = IsoWeek(rtl::EncodeDate(y, 12, 28));
    }
    if (y1 > y2)
        c = w2;
    // For 1 June 2020 (week 23) to 11 January 2021 (week 2), the result is 53 + 2 - 23 + 1 = 33.
    // When Date1's year is later, the loop never runs and the result is w2 - w1 + 1.
    return c + sum - w1 + 1;
}

int32_t AlgDaysBetween(rtl::TDateTime From, rtl::TDateTime To)
{
    // trunc drops the time of day, so 1 January 23:00 to 2 January 01:00 counts as 1 day.
    return static_cast<int32_t>(std::trunc(To) - std::trunc(From));
}

int32_t AlgDaysInclusive(rtl::TDateTime From, rtl::TDateTime To) { return AlgDaysBetween(From, To) + 1; }

std::string AlgDataSetToText(db::TDataSet* DataSet, int32_t Decimals, int32_t Tag, bool OnlyTagged)
{
    std::vector<db::TField*> fields;
    // The fields are chosen once, so the header line and every record line list the same fields in
    // the same order.
    for (db::TField* field : *DataSet->Fields())
        if (!OnlyTagged || field->Tag() == Tag)
            fields.push_back(field);
    std::string text;
    for (db::TField* field : fields)
        text += field->DisplayName() + "\t";
    text += "\r\n";
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        for (db::TField* field : fields)
            text += FieldText(field, Decimals) + "\t";
        text += "\r\n";
    }
    return text;
}

void AlgCopyDataSetToClipboard(db::TDataSet* DataSet, int32_t Decimals, int32_t Tag, bool OnlyTagged)
{
    std::string text = AlgDataSetToText(DataSet, Decimals, Tag, OnlyTagged);
    // Nothing is copied when no clipboard is returned.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
