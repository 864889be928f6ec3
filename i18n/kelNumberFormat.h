// Numbers and money amounts written out in words, in English, Dutch or French,
// for cheques, payslips and other printed documents.
//
// A TkelNumberFormat holds the converter of one language. The converters share
// the steps for signs, decimals and money in TkelNumberToTextConverter; each
// language has its own word table and its own way of writing a group of three
// digits (Triplet) and of joining the groups. Whole parts above
// 999 999 999 999 raise EIncorrectNumber, and so do values that have no finite
// text (NaN, infinities, the lowest Int64 and Currency values). Words are UTF-8.
#pragma once

#include "Currency.h"
#include "Exceptions.h"
#include "Object.h"

#include <cstdint>
#include <string>

RTL_DECLARE_EXCEPTION(EIncorrectNumber, rtl::Exception)

class TkelNumberToTextConverter : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelNumberToTextConverter)
public:
    // The whole number in words; raises EIncorrectNumber beyond 999 999 999 999.
    virtual std::string ConvertNumberToText(int64_t Value) const = 0;
    virtual std::string IntToText(int64_t Value) const;
    // Value with Decimals decimals, read from the digits the number text prints
    // for it (rtl::FloatToFixedDigits: 18 significant digits, rounded once,
    // halves away from zero); the decimals follow the decimal word as one
    // number, each leading zero spoken as zero. Raises EIncorrectNumber for more
    // than 12 digits after the leading zeros.
    virtual std::string DoubleToText(double Value, int32_t Decimals) const;
    // Whole units and cents (the third and fourth decimals never count).
    virtual std::string CurrencyToText(rtl::Currency Value) const;

protected:
    // Raises EIncorrectNumber.
    [[noreturn]] static void RaiseIncorrectNumber();
    // Raises EIncorrectNumber for negative values that cannot be negated and for
    // values beyond the words' limit.
    static void CheckRange(int64_t Value);
    // The zero-amount text: "zero Pound".
    std::string ZeroAmountText() const;
    // The whole units and cents of |Value|; raises EIncorrectNumber for the
    // lowest Currency value, which has no positive counterpart.
    static void SplitAmount(rtl::Currency Value, int64_t& WholeUnits, int64_t& Cents);
    // "fifty Pence", "one Penny", or empty for no cents.
    std::string CentsText(int64_t Cents) const;

    std::string DecimalWord;
    std::string AndWord;
    std::string CurrencyUnit;
    std::string CurrencyUnits;
    std::string MinorUnit;
    std::string MinorUnits;
    std::string Hundred;
    std::string Hundreds;
    std::string Thousand;
    std::string Thousands;
    std::string Million;
    std::string Millions;
    std::string Billion;
    std::string Billions;
    std::string MinusWord;
    std::string Units[20];
    std::string Tens[10];  // 1 to 9
};

class TkelNumberToTextEn : public TkelNumberToTextConverter {
    RTL_DECLARE_CLASS(TkelNumberToTextEn)
public:
    TkelNumberToTextEn();
    std::string ConvertNumberToText(int64_t Value) const override;

private:
    std::string Triplet(int32_t N) const;
};

class TkelNumberToTextNl : public TkelNumberToTextConverter {
    RTL_DECLARE_CLASS(TkelNumberToTextNl)
public:
    TkelNumberToTextNl();
    std::string ConvertNumberToText(int64_t Value) const override;

private:
    std::string Triplet(int32_t N) const;

    std::string Connector;
};

class TkelNumberToTextFr : public TkelNumberToTextConverter {
    RTL_DECLARE_CLASS(TkelNumberToTextFr)
public:
    TkelNumberToTextFr();
    std::string ConvertNumberToText(int64_t Value) const override;
    std::string CurrencyToText(rtl::Currency Value) const override;

private:
    // Plural "cents" and "quatre-vingts" only where the group is not followed by
    // "mille" (Plural false).
    std::string Triplet(int32_t N, bool Plural) const;

    std::string Connector;
};

class TkelNumberFormat : public rtl::TObject {
    RTL_DECLARE_CLASS(TkelNumberFormat)
public:
    explicit TkelNumberFormat(const std::string& Language);
    ~TkelNumberFormat() override;

    // "fr" French, "nl" Dutch, anything else English (exact comparison).
    void SetLanguage(const std::string& Language);
    // "fr", "nl" or "en".
    std::string GetLanguage() const;

    std::string IntToText(int64_t Value) const;
    std::string DoubleToText(double Value, int32_t Decimals) const;
    std::string CurrencyToText(rtl::Currency Value) const;

private:
    TkelNumberToTextConverter* Converter = nullptr;
};
