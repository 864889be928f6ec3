/*
 * Gathers the payroll library's helpers: character-aware padding of texts, keys numbered as MAX +
 * 1 over tables whose names are checked as identifiers, owned lists that stream in the
 * component-stream value layout, and collections kept sorted by inserting where a shared binary
 * search points. TPeriode's constructor reads and updates one shared TPeriodState, so the periods
 * of a year must be built in number order with period 1 first. Period 1 resets the numbering
 * choice and the year offset, and each later period continues from the day counter the one before
 * left. ResetPeriodState creates the two period lists that PeriodDayNumber reads, and
 * FreePeriodState frees them and restores every state field to its default.
 */
#include "AlgCol.h"

#include "AlgDatabase.h"
#include "AlgFunc.h"
#include "ClassBuilder.h"
#include "DbCommon.h"
#include "Exceptions.h"
#include "Handles.h"
#include "SqlText.h"
#include "StringList.h"
#include "TextCodec.h"
#include "UniKv.h"

#include <algorithm>

RTL_IMPLEMENT_CLASS(StrObject, rtl::TPersistent)
RTL_IMPLEMENT_CLASS(StreamList, rtl::TObject)
RTL_IMPLEMENT_CLASS(StrCol, StreamList)
RTL_IMPLEMENT_CLASS(Int_Object, rtl::TObject)
RTL_IMPLEMENT_CLASS(Dbl_Obj, rtl::TObject)
RTL_IMPLEMENT_CLASS(Int_Col, rtl::TObject)
RTL_IMPLEMENT_CLASS(TPeriode, Int_Object)
RTL_IMPLEMENT_CLASS(TPeriodes, Int_Col)

int32_t PlatformKind = 2;
const std::array<int32_t, 12> MonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr size_t MaxShortString = 255;

// Table and field names are pasted into SQL text, not bound as parameters, so every name is first
// checked to be a plain SQL identifier and otherwise rejected through db::DatabaseError.
void CheckIdentifier(const std::string& Name)
{
    if (!db::IsSqlIdentifier(Name))
        db::DatabaseError("Invalid identifier '" + Name + "'");
}

// Component-stream value tags.
enum : uint8_t { vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaLString = 12 };

// Reads the one-byte value tag that starts each value in the component-stream layout.
uint8_t ReadTag(rtl::TStream* Stream)
{
    uint8_t tag = 0;
    Stream->ReadBuffer(&tag, 1);
    return tag;
}

// Reads an integer in whichever width its tag names (1, 2 or 4 bytes), and narrower values are
// sign-extended on return, so a vaInt8 byte 0xFF comes back as -1. Any other tag raises
// EReadError.
int32_t ReadStreamInteger(rtl::TStream* Stream)
{
    switch (ReadTag(Stream)) {
    case vaInt8: {
        int8_t v;
        Stream->ReadBuffer(&v, 1);
        return v;
    }
    case vaInt16: {
        int16_t v;
        Stream->ReadBuffer(&v, 2);
        return v;
    }
    case vaInt32: {
        int32_t v;
        Stream->ReadBuffer(&v, 4);
        return v;
    }
    default: throw rtl::EReadError("Invalid property value");
    }
}

std::string ReadStreamString(rtl::TStream* Stream)
{
    uint8_t tag = ReadTag(Stream);
    int64_t length = 0;
    if (tag == vaString) {
        uint8_t n;
        Stream->ReadBuffer(&n, 1);
        length = n;
    } else if (tag == vaLString) {
        int32_t n;
        Stream->ReadBuffer(&n, 4);
        length = n;
    } else {
        throw rtl::EReadError("Invalid property value");
    }
    // The declared length is checked against the bytes left before the string is allocated, so a
    // damaged or negative vaLString length raises EReadError instead of reading past the data or
    // reserving a huge buffer.
    if (length < 0 || length > Stream->Size() - Stream->Position())
        throw rtl::EReadError("Stream read error");
    std::string text(static_cast<size_t>(length), '\0');
    Stream->ReadBuffer(text.data(), length);
    return text;
}

// Writes the narrowest form that holds Value, as ReadStreamInteger reads it back: -5 becomes
// vaInt8 plus one byte, 200 becomes vaInt16 plus two bytes, and 40000 becomes vaInt32 plus four
// bytes.
void WriteStreamInteger(rtl::TStream* Stream, int32_t Value)
{
    if (Value >= -128 && Value <= 127) {
        uint8_t data[2] = {vaInt8, static_cast<uint8_t>(static_cast<int8_t>(Value))};
        Stream->WriteBuffer(data, 2);
    } else if (Value >= -32768 && Value <= 32767) {
        uint8_t tag = vaInt16;
        auto v = static_cast<int16_t>(Value);
        Stream->WriteBuffer(&tag, 1);
        Stream->WriteBuffer(&v, 2);
    } else {
        uint8_t tag = vaInt32;
        Stream->WriteBuffer(&tag, 1);
        Stream->WriteBuffer(&Value, 4);
    }
}

// Texts of up to 255 bytes use vaString with a one-byte length, and longer ones use vaLString with
// a four-byte length. The length counts bytes, not characters.
void WriteStreamString(rtl::TStream* Stream, const std::string& Text)
{
    if (Text.size() <= 255) {
        uint8_t head[2] = {vaString, static_cast<uint8_t>(Text.size())};
        Stream->WriteBuffer(head, 2);
    } else {
        uint8_t tag = vaLString;
        auto n = static_cast<int32_t>(Text.size());
        Stream->WriteBuffer(&tag, 1);
        Stream->WriteBuffer(&n, 4);
    }
    Stream->WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

}  // namespace

// ---- characters and padding

std::vector<size_t> AlgCharacterStarts(std::string_view Text)
{
    std::vector<size_t> starts;
    starts.reserve(Text.size() + 1);
    // When Text is not valid UTF-8, every byte starts a character. Example: 'aé' in UTF-8 is three
    // bytes and gives {0, 1, 3}. The final entry is always Text.size(), so starts[k] is the byte
    // length of the first k characters.
    const bool utf8 = rtl::IsValidUtf8(Text);
    for (size_t i = 0; i < Text.size(); ++i) {
        // In valid UTF-8 a byte 10xxxxxx only continues a character.
        if (!utf8 || (static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    starts.push_back(Text.size());
    return starts;
}

namespace {

// Counts characters through AlgCharacterStarts, so a cut never splits a UTF-8 sequence. Length is
// clamped to 0..255, and a negative Length gives an empty text. Example: 'abcdef' with Length 3
// gives 'abc', and 'ab' with Length 5 and Fill '*' gives 'ab***' padded right or '***ab' padded
// left. Fill is added once per missing character whatever its byte size.
std::string Pad(const std::string& Text, int32_t Length, std::string_view Fill, bool Left)
{
    const auto n = static_cast<size_t>(std::clamp<int32_t>(Length, 0, MaxShortString));
    const std::vector<size_t> starts = AlgCharacterStarts(Text);
    const size_t count = starts.size() - 1;
    if (n <= count)
        return Text.substr(0, starts[n]);
    std::string padding;
    padding.reserve((n - count) * Fill.size());
    for (size_t i = count; i < n; ++i)
        padding += Fill;
    return Left ? padding + Text : Text + padding;
}

}  // namespace

std::string AlgPadRight(const std::string& Text, int32_t Length, std::string_view Fill)
{
    return Pad(Text, Length, Fill, false);
}

std::string AlgPadLeft(const std::string& Text, int32_t Length, std::string_view Fill)
{
    return Pad(Text, Length, Fill, true);
}

// ---- keys

bool AlgKeyValueUnused(const std::string& DatabaseName, const std::string& TableName, const std::string& FieldName,
                       const std::string& Value)
{
    // MAX over the rows equal to Value is null when none match. Together with the empty-result
    // test, this answers true whenever no row holds Value.
    CheckIdentifier(TableName);
    CheckIdentifier(FieldName);
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DatabaseName));
    query->SQL()->Add("SELECT MAX(" + FieldName + ") AS DEL_ID FROM " + TableName);
    query->SQL()->Add("WHERE " + FieldName + "=:KEYVALUE");
    query->ParamByName("KEYVALUE")->SetAsString(Value);
    query->Open();
    return query->IsEmpty() || query->FieldByName("DEL_ID")->IsNull();
}

int32_t AlgNewId(const std::string& DatabaseName, const std::string& TableName, const std::string& FieldName)
{
    CheckIdentifier(TableName);
    CheckIdentifier(FieldName);
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DatabaseName));
    query->SQL()->Add("SELECT MAX(" + FieldName + ") AS NEW_ID FROM " + TableName);
    query->Open();
    if (query->IsEmpty())
        return 1;
    // Example: a table whose highest FieldName is 41 gives 42.
    return query->FieldByName("NEW_ID")->AsInteger() + 1;
}

int32_t AlgAppendWithNewKey(TUniKvQuery* Query, db::TDataSet* Table, const std::string& KeyField, bool DoInsert,
                            const std::vector<std::pair<std::string, std::string>>& Values)
{
    auto* table = rtl::As<TUniKvTable>(Table);
    CheckIdentifier(KeyField);
    CheckIdentifier(table->TableName());
    // Query belongs to the caller and may still hold an earlier statement, so it is closed and its
    // SQL cleared before the MAX statement is added.
    Query->Close();
    Query->SQL()->Clear();
    Query->SQL()->Add("SELECT MAX(" + KeyField + ") FROM " + table->TableName());
    Query->Open();
    int32_t key = 1;
    // Table is touched only when a row comes back. With DoInsert false, the key and Values are
    // written into whatever record Table is on.
    if (!Query->IsEmpty()) {
        key = Query->Fields()->Fields(0)->AsInteger() + 1;
        if (DoInsert)
            Table->Insert();
        Table->FieldByName(KeyField)->SetAsInteger(key);
        for (const auto& [name, value] : Values)
            Table->FieldByName(name)->SetAsString(value);
    }
    Query->Close();
    return key;
}

// ---- StreamList

StreamList::~StreamList() { Clear(); }

// Entries are owned, so each is destroyed before the pointers are dropped. The destructor calls
// this as well.
void StreamList::Clear()
{
    for (StrObject* item : FItems)
        rtl::Destroy(item);
    FItems.clear();
}

// Appends to the present entries rather than replacing them. All strings are read into a local
// vector and turned into entries only after the closing vaNull tag is seen, so damaged data raises
// EReadError and leaves the list as it was.
void StreamList::CreateFromStream(rtl::TStream* Stream)
{
    if (ReadTag(Stream) != vaList)
        throw rtl::EReadError("Invalid property value");
    int32_t count = ReadStreamInteger(Stream);
    // Every string takes at least two bytes.
    if (count < 0 || count > (Stream->Size() - Stream->Position()) / 2)
        throw rtl::EReadError("Stream read error");
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(ReadStreamString(Stream));
    if (ReadTag(Stream) != vaNull)
        throw rtl::EReadError("Invalid property value");
    for (std::string& text : texts)
        FItems.push_back(new StrObject(std::move(text)));
}

// Writes the layout that CreateFromStream reads: vaList, the count as a stream integer, each text,
// then vaNull.
void StreamList::SaveToStream(rtl::TStream* Stream)
{
    uint8_t tag = vaList;
    Stream->WriteBuffer(&tag, 1);
    WriteStreamInteger(Stream, Count());
    for (StrObject* item : FItems)
        WriteStreamString(Stream, item->Text());
    tag = vaNull;
    Stream->WriteBuffer(&tag, 1);
}

// ---- StrCol

int32_t StrCol::CompareKeys(const std::string& KeyA, const std::string& KeyB) const
{
    int32_t order = 0;
    AlgCompareStrings(KeyA, KeyB, order);
    return order;
}

namespace {

// Binary search over Count sorted places; CompareAt(i) compares place i with the
// key. Index is where the key stands or belongs; with duplicates allowed it is
// the first of equal keys, without them the one found.
template <class CompareAt>
bool FindSorted(int32_t Count, bool AllowDuplicates, CompareAt compareAt, int32_t& Index)
{
    // Example over keys [1, 3, 3, 5], looking for 3: with duplicates allowed, the search keeps
    // going left after each match and ends with Index 1, the first 3. Without duplicates, the
    // first match at mid 1 sets low to 1, above high, and stops there. Looking for 4 ends with low
    // 3, the place before 5, and answers false.
    int32_t low = 0, high = Count - 1;
    bool found = false;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        int32_t c = compareAt(mid);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // Setting low to mid while high is mid - 1 ends the loop at once, with Index on
                // the match.
                if (!AllowDuplicates)
                    low = mid;
            }
        }
    }
    Index = low;
    return found;
}

}  // namespace

bool StrCol::FindKey(const std::string& Key, int32_t& Index) const
{
    return FindSorted(Count(), FAllowDuplicates,
                      [&](int32_t At) { return CompareKeys(KeyOf(FItems[static_cast<size_t>(At)]), Key); }, Index);
}

// With duplicates allowed, the new item goes in at the first of its equal keys, so it comes before
// entries already holding that key. A rejected Item is not freed here.
bool StrCol::AddItem(StrObject* Item)
{
    int32_t index = 0;
    if (FindKey(KeyOf(Item), index) && !FAllowDuplicates)
        return false;
    FItems.insert(FItems.begin() + index, Item);
    return true;
}

// AddItem leaves a rejected item with its caller, so the item made here is destroyed when the text
// is already present.
bool StrCol::AddString(const std::string& Text)
{
    auto* item = new StrObject(Text);
    if (AddItem(item))
        return true;
    rtl::Destroy(item);
    return false;
}

// ---- Int_Col

Int_Col::~Int_Col() { Clear(); }

void Int_Col::Clear()
{
    for (rtl::TObject* item : FItems)
        rtl::Destroy(item);
    FItems.clear();
}

// Only the two entry classes carry keys. Any other object raises EInvalidCast, which also stops
// AddItem before anything is inserted.
int32_t Int_Col::KeyOf(const rtl::TObject* Item) const
{
    if (auto* i = dynamic_cast<const Int_Object*>(Item))
        return i->Key();
    if (auto* d = dynamic_cast<const Dbl_Obj*>(Item))
        return d->Key();
    throw rtl::EInvalidCast("Invalid class typecast");
}

bool Int_Col::FindKey(int32_t Key, int32_t& Index) const
{
    return FindSorted(Count(), AllowDuplicates,
                      [&](int32_t At) { return CompareKeys(KeyOf(FItems[static_cast<size_t>(At)]), Key); }, Index);
}

// Unlike StrCol::AddItem, a rejected Item is destroyed here, so the caller never keeps Item after
// the call.
bool Int_Col::Place(rtl::TObject* Item, int32_t Key)
{
    int32_t index = 0;
    if (FindKey(Key, index) && !AllowDuplicates) {
        rtl::Destroy(Item);
        return false;
    }
    FItems.insert(FItems.begin() + index, Item);
    return true;
}

bool Int_Col::AddItem(rtl::TObject* Item) { return Place(Item, KeyOf(Item)); }
bool Int_Col::AddInteger(int32_t Value) { return AddItem(new Int_Object(Value)); }
// The placement key is Value truncated toward zero: 2.9 sorts as 2 and -1.5 as -1.
bool Int_Col::AddNumber(double Value) { return Place(new Dbl_Obj(Value), static_cast<int32_t>(Value)); }

// ---- periods

TPeriode* TPeriodes::Periode(int32_t Index) const { return rtl::As<TPeriode>(Items(Index)); }

namespace {

// A function-local static, made on first use and shared by every caller of PeriodState and by
// TPeriode's constructor.
TPeriodState& State()
{
    static TPeriodState state;
    return state;
}

}  // namespace

TPeriodState& PeriodState() { return State(); }

// Frees both lists and then assigns a default TPeriodState, so every field, AdministrationYear and
// DayCounter included, returns to its initial value.
void FreePeriodState()
{
    TPeriodState& s = State();
    rtl::FreeAndNil(s.PayrollPeriods);
    rtl::FreeAndNil(s.WeekPeriods);
    s = TPeriodState();
}

// Used at the library's start. Afterwards the two lists exist and are empty, so PeriodDayNumber
// answers 0 until periods are added.
void ResetPeriodState()
{
    FreePeriodState();
    State().PayrollPeriods = new TPeriodes();
    State().WeekPeriods = new TPeriodes();
}

// Only whole days count, because std::trunc cuts off the time of day before the comparison.
// Periods are visited in list order, which is ascending number, and the first one ending on or
// after Date answers. A missing list, or a Date after every end, gives 0.
int32_t PeriodDayNumber(rtl::TDateTime Date)
{
    TPeriodes* periods = State().PayrollPeriods;
    if (!periods)
        return 0;
    for (int32_t i = 0; i < periods->Count(); ++i) {
        TPeriode* p = periods->Periode(i);
        if (std::trunc(p->EndDate()) >= std::trunc(Date))
            return p->LastDay() + AlgDaysBetween(p->EndDate(), Date);
    }
    return 0;
}

TPeriode::TPeriode(int32_t Number, rtl::TDateTime BeginDate, rtl::TDateTime EndDate, bool Calculated)
    : Int_Object(Number)
{
    // Period 1 starts a year: it records its begin date and decides whether days are numbered by
    // day of the year or counted on from period 1.
    TPeriodState& s = State();
    if (Number == 1) {
        s.DayOfYearNumbering = true;
        s.FirstBegin = BeginDate;
        // An AdministrationYear after 1998 turns day-of-year numbering off for every division
        // kind. Kinds 5 and 7 turn it off in any year, and kind 4 keeps it only when the offset to
        // 1 January is 0. YearOffset is set only for kinds 4, 5 and 7 and otherwise keeps its
        // earlier value.
        if (s.AdministrationYear > 1998)
            s.DayOfYearNumbering = false;
        int32_t offset = AlgDaysBetween(s.FirstBegin, rtl::EncodeDate(s.AdministrationYear, 1, 1));
        if (s.PeriodDivisionKind == 5 || s.PeriodDivisionKind == 7) {
            s.DayOfYearNumbering = false;
            s.YearOffset = offset;
        } else if (s.PeriodDivisionKind == 4) {
            s.YearOffset = offset;
            if (offset != 0)
                s.DayOfYearNumbering = false;
        }
    }
    FBeginDate = BeginDate;
    FEndDate = EndDate;
    FCalculated = Calculated;
    if (s.DayOfYearNumbering) {
        // The lookup reads the payroll periods list only; numbering by day of
        // the year ends with it.
        s.DayOfYearNumbering = false;
        // Both day numbers come from PeriodDayNumber, which reads PayrollPeriods. DayCounter does
        // not move on in this branch.
        FFirstDay = static_cast<int16_t>(PeriodDayNumber(BeginDate));
        FLastDay = static_cast<int16_t>(PeriodDayNumber(EndDate));
    } else {
        // Counted numbering: period 1 starts at day 1, and each later period starts at DayCounter,
        // the last day number the period before stored, so adjacent periods share that boundary
        // number. The last day adds AlgDaysInclusive of the period's own dates.
        if (Number == 1) {
            FFirstDay = 1;
            FLastDay = static_cast<int16_t>(AlgDaysInclusive(BeginDate, EndDate) + 1);
        } else {
            FFirstDay = static_cast<int16_t>(s.DayCounter);
            FLastDay = static_cast<int16_t>(FFirstDay + AlgDaysInclusive(BeginDate, EndDate));
        }
        s.DayCounter = FLastDay;
    }
    // For the period whose number equals MarkedPeriod, the state keeps its end date and, in
    // MarkedPeriodDays[1] only, its distance in days from the first period's begin.
    if (Number == s.MarkedPeriod) {
        s.MarkedEnd = EndDate;
        s.MarkedPeriodDays[1] = AlgDaysBetween(s.FirstBegin, EndDate);
    }
}
