// Key helpers for tables that number their rows with MAX + 1, the sorted
// collections of the payroll library, and the payroll period with its day
// numbering.
#pragma once

#include "Component.h"
#include "DateUtils.h"
#include "Streams.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TUniKvQuery;
namespace db {
class TDataSet;
}

// ---- characters and padding
//
// Texts are counted in characters: a text that is valid UTF-8 is read as UTF-8,
// any other text as Windows-1252 (one byte, one character), so that no
// operation cuts a character in two.

// The byte offset at which each character of Text starts, then Text's size:
// one entry more than Text has characters.
std::vector<size_t> AlgCharacterStarts(std::string_view Text);

// Text cut to Length characters when longer, else followed (AlgPadRight) or
// preceded (AlgPadLeft) by copies of Fill (one character) up to Length
// characters. Lengths above 255 count as 255, as the stored keys expect.
std::string AlgPadRight(const std::string& Text, int32_t Length, std::string_view Fill);
std::string AlgPadLeft(const std::string& Text, int32_t Length, std::string_view Fill);

// ---- keys numbered by MAX + 1 (table and field names must be identifiers)

// True when no row of TableName holds Value in FieldName. Value goes to the
// database as a parameter.
bool AlgKeyValueUnused(const std::string& DatabaseName, const std::string& TableName, const std::string& FieldName,
                       const std::string& Value);
// MAX(FieldName) + 1; 1 for an empty table.
int32_t AlgNewId(const std::string& DatabaseName, const std::string& TableName, const std::string& FieldName);
// Runs SELECT MAX(KeyField) on Query over Table's table; when a row comes back,
// starts an insert on Table when DoInsert, sets KeyField to MAX + 1 and writes
// the Values (field name, value text) into the fields of those names. Answers
// the new key; 1 without touching Table when no row comes back. Table must be
// a TUniKvTable (its TableName is read).
int32_t AlgAppendWithNewKey(TUniKvQuery* Query, db::TDataSet* Table, const std::string& KeyField, bool DoInsert,
                            const std::vector<std::pair<std::string, std::string>>& Values = {});

// ---- collections (entries in ascending key order, found by binary search)

class StrObject : public rtl::TPersistent {
    RTL_DECLARE_CLASS(StrObject)
public:
    StrObject() = default;
    explicit StrObject(std::string Text) : FText(std::move(Text)) {}
    const std::string& Text() const { return FText; }
    void SetText(std::string Value) { FText = std::move(Value); }

private:
    std::string FText;
};

// A list of StrObject entries, owned. Streams in the component-stream value
// layout: list begin, the count as an integer, the strings, list end.
class StreamList : public rtl::TObject {
    RTL_DECLARE_CLASS(StreamList)
public:
    StreamList() = default;
    ~StreamList() override;
    StreamList(const StreamList&) = delete;
    StreamList& operator=(const StreamList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    StrObject* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Clear();

    // Appends the strings read from Stream; damaged data raises EReadError.
    virtual void CreateFromStream(rtl::TStream* Stream);
    virtual void SaveToStream(rtl::TStream* Stream);

protected:
    std::vector<StrObject*> FItems;
};

class StrCol : public StreamList {
    RTL_DECLARE_CLASS(StrCol)
public:
    StrCol() = default;
    explicit StrCol(bool AllowDuplicates) : FAllowDuplicates(AllowDuplicates) {}

    bool AllowDuplicates() const { return FAllowDuplicates; }
    // False (the caller keeps Item) when its key is present.
    virtual bool AddItem(StrObject* Item);
    // False when Text is present (nothing is kept then).
    virtual bool AddString(const std::string& Text);
    virtual int32_t CompareKeys(const std::string& KeyA, const std::string& KeyB) const;
    virtual std::string KeyOf(const StrObject* Item) const { return Item->Text(); }
    // True on a match (Index is its position without duplicates, the first of
    // equals with them); otherwise Index is the insertion point.
    bool FindKey(const std::string& Key, int32_t& Index) const;

protected:
    bool FAllowDuplicates = false;
};

class Int_Object : public rtl::TObject {
    RTL_DECLARE_CLASS(Int_Object)
public:
    Int_Object() = default;
    explicit Int_Object(int32_t Key) : FKey(Key) {}
    int32_t Key() const { return FKey; }

protected:
    int32_t FKey = 0;
};

// An integer key (left 0) and a double value.
class Dbl_Obj : public rtl::TObject {
    RTL_DECLARE_CLASS(Dbl_Obj)
public:
    Dbl_Obj() = default;
    explicit Dbl_Obj(double Value) : FValue(Value) {}
    int32_t Key() const { return FKey; }
    double Value() const { return FValue; }

private:
    int32_t FKey = 0;
    double FValue = 0;
};

// Owns its entries (Int_Object or Dbl_Obj), ordered by integer key.
class Int_Col : public rtl::TObject {
    RTL_DECLARE_CLASS(Int_Col)
public:
    Int_Col() = default;
    ~Int_Col() override;
    Int_Col(const Int_Col&) = delete;
    Int_Col& operator=(const Int_Col&) = delete;

    bool AllowDuplicates = false;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    rtl::TObject* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void Clear();

    // Inserted (true) when its key is absent or duplicates are allowed;
    // otherwise Item is freed (false).
    virtual bool AddItem(rtl::TObject* Item);
    virtual bool InsertItem(rtl::TObject* Item) { return AddItem(Item); }
    virtual bool AddInteger(int32_t Value);
    // A Dbl_Obj holding Value, placed by the key Value (its own key stays 0).
    virtual bool AddNumber(double Value);
    virtual int32_t CompareKeys(int32_t A, int32_t B) const { return A < B ? -1 : (A > B ? 1 : 0); }
    virtual bool FindKey(int32_t Key, int32_t& Index) const;
    virtual int32_t KeyOf(const rtl::TObject* Item) const;

private:
    bool Place(rtl::TObject* Item, int32_t Key);

    std::vector<rtl::TObject*> FItems;
};

// ---- payroll periods

class TPeriode : public Int_Object {
    RTL_DECLARE_CLASS(TPeriode)
public:
    TPeriode() = default;
    // Numbers the period's days from the shared period state (see PeriodState).
    TPeriode(int32_t Number, rtl::TDateTime BeginDate, rtl::TDateTime EndDate, bool Calculated);

    int32_t Number() const { return FKey; }
    int16_t FirstDay() const { return FFirstDay; }
    int16_t LastDay() const { return FLastDay; }
    rtl::TDateTime BeginDate() const { return FBeginDate; }
    rtl::TDateTime EndDate() const { return FEndDate; }
    bool Calculated() const { return FCalculated; }

private:
    int16_t FFirstDay = 0;
    int16_t FLastDay = 0;
    rtl::TDateTime FBeginDate = 0;
    rtl::TDateTime FEndDate = 0;
    bool FCalculated = false;
};

// The periods of a year, ordered by number.
class TPeriodes : public Int_Col {
    RTL_DECLARE_CLASS(TPeriodes)
public:
    TPeriodes() = default;
    TPeriode* Periode(int32_t Index) const;
};

// The shared period state that the payroll calculation sets before it creates
// the periods of a year (period 1 first).
struct TPeriodState {
    int32_t AdministrationYear = 2001;  // the working year
    bool DayOfYearNumbering = true;
    int32_t MarkedPeriod = 0;
    int32_t PeriodDivisionKind = 0;     // from the local configuration
    int32_t DivisionKindCopy = 0;       // the payroll calculation's copy
    int32_t DayCounter = 0;
    int32_t PeriodsPerYear = 0;
    int32_t PeriodCount = 0;
    int32_t MaxHolidayRound = 0;
    rtl::TDateTime FirstBegin = 0;
    int32_t YearOffset = 0;
    rtl::TDateTime MarkedEnd = 0;
    std::array<int32_t, 2> MarkedPeriodDays{};
    TPeriodes* PayrollPeriods = nullptr;  // from the period-division table; the day numbering reads it
    TPeriodes* WeekPeriods = nullptr;     // from the weeks table
};
TPeriodState& PeriodState();
// Resets the state (the two lists freed and made anew): the library's start.
void ResetPeriodState();
void FreePeriodState();

// The day number of Date in the payroll periods list: the first period whose end
// is not before Date gives its last day number minus the days from Date to its
// end; 0 when none.
int32_t PeriodDayNumber(rtl::TDateTime Date);

// Platform flag and month lengths kept for callers of the old unit.
extern int32_t PlatformKind;
extern const std::array<int32_t, 12> MonthLengths;
