/*
 * Implements TStrings, a list of strings with attached object pointers, whose shared operations
 * (names and values, plain and delimited text, moving, searching, stream and file loading) rest
 * only on the virtual item accessors, and TStringList, which keeps its items in a vector. Changes
 * that touch many items run between BeginUpdate and EndUpdate, whose outermost pair calls
 * SetUpdateState; TStringList turns that into OnChanging and OnChange and fires those per item
 * only while UpdateCount() is zero. A sorted TStringList places new items by binary search and
 * refuses positional writes. Comparisons fold ASCII letters only, case-insensitive unless the list
 * is made case-sensitive.
 */
#include "StringList.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "Streams.h"

#include <algorithm>
#include <utility>

namespace rtl {

RTL_IMPLEMENT_CLASS(TStrings, TPersistent)
RTL_IMPLEMENT_CLASS(TStringList, TStrings)

namespace {

// Text ends every item with this, the last one included.
const char* const kLineBreak = "\r\n";

unsigned char FoldAscii(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Only A to Z fold; bytes of 128 and above compare by value unchanged.
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool IsLowerAscii(char c)
{
    return c >= 'a' && c <= 'z';
}

// ASCII letters folded to lower case, then byte values; a prefix comes first.
int CompareTextAscii(std::string_view a, std::string_view b)
{
    // Example: "abc" against "ABD" answers -1 at the third letter, and "ab" against "abc" answers
    // -1 as the prefix.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(a[i]);
        const unsigned char y = FoldAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// As CompareTextAscii; texts that differ only in case: the first lower-case letter
// where they differ comes first.
int CompareStrAscii(std::string_view a, std::string_view b)
{
    // Texts that are equal once folded have equal lengths, so indexing b by a's positions stays in
    // range. Example: "abc" against "Abc" differs at the first byte and answers -1, so lower case
    // sorts first.
    if (int r = CompareTextAscii(a, b))
        return r;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return IsLowerAscii(a[i]) ? -1 : 1;
    return 0;
}

bool IsSpaceOrControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes 1 to 32; NUL is excluded because the texts here end at a NUL.
    return u >= 1 && u <= ' ';
}

std::string QuotedStr(const std::string& s, char quote)
{
    std::string result(1, quote);
    // Each quote inside is doubled: ab"c with quote " becomes "ab""c".
    for (char c : s) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

// Reads a quoted item that starts at text[pos] (the quote): doubled quotes read as
// one, an unterminated item runs to the end. pos ends after the closing quote.
std::string ExtractQuoted(std::string_view text, size_t& pos, char quote)
{
    std::string result;
    // Trace: in "a""b",x from pos 0, "a" is read, the doubled quote adds one quote, "b" follows,
    // and the comma after the closing quote ends the item as a"b with pos 6.
    ++pos;
    while (pos < text.size()) {
        const size_t close = text.find(quote, pos);
        if (close == std::string_view::npos) {
            result.append(text.substr(pos));
            pos = text.size();
            break;
        }
        result.append(text.substr(pos, close - pos));
        pos = close + 1;
        if (pos >= text.size() || text[pos] != quote)
            break;
        result += quote;
        ++pos;
    }
    return result;
}

// Runs action between BeginUpdate and EndUpdate (EndUpdate also when it raises).
template <class F>
void Updating(TStrings& strings, F&& action)
{
    // The update count stays balanced even when action raises.
    strings.BeginUpdate();
    try {
        action();
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

std::string JoinDelimited(const TStrings& strings, char delimiter, char quote)
{
    const int32_t count = strings.Count();
    // A single empty item is written as two quotes so that it reads back as one empty item; an
    // empty list gives an empty text.
    if (count == 1 && strings.Get(0).empty())
        return std::string(2, quote);
    std::string result;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            result += delimiter;
        const std::string s = strings.Get(i);
        // Only the part before a NUL byte decides, as for a C string.
        const std::string_view visible(s.c_str());
        // Example: the items "a b" and "c" with ',' and '"' join as "a b",c.
        const bool needsQuotes = std::any_of(visible.begin(), visible.end(), [&](char c) {
            return IsSpaceOrControl(c) || c == quote || c == delimiter;
        });
        result += needsQuotes ? QuotedStr(s, quote) : s;
    }
    return result;
}

void SplitDelimited(TStrings& strings, const std::string& value, char delimiter, char quote)
{
    // The text ends at a NUL byte, as a C string would.
    const std::string_view text(value.c_str());
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && IsSpaceOrControl(text[pos]))
            ++pos;
    };
    Updating(strings, [&] {
        strings.Clear();
        skipBlanks();
        while (pos < text.size()) {
            // Trace: ' a, "b c" ,' gives "a", then "b c", then an empty item for the trailing
            // comma.
            if (text[pos] == quote) {
                strings.Add(ExtractQuoted(text, pos, quote));
            } else {
                const size_t start = pos;
                while (pos < text.size() && static_cast<unsigned char>(text[pos]) > ' ' && text[pos] != delimiter)
                    ++pos;
                strings.Add(std::string(text.substr(start, pos - start)));
            }
            skipBlanks();
            if (pos < text.size() && text[pos] == delimiter) {
                // A delimiter at the very end stands before an empty item.
                if (pos + 1 == text.size())
                    strings.Add(std::string());
                ++pos;
                skipBlanks();
            }
        }
    });
}

}  // namespace

// ---------------------------------------------------------------- TStrings

void TStrings::IndexError(int32_t Index)
{
    // Every out-of-range index raises this, with the index in the message.
    throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TStrings::Assign(TPersistent* Source)
{
    // Any other source goes to the inherited Assign.
    if (!Is<TStrings>(Source)) {
        TPersistent::Assign(Source);
        return;
    }
    const TStrings* source = As<TStrings>(Source);
    // Assigning a list to itself would clear the source before copying it, hence the early return.
    if (source == this)
        return;
    Updating(*this, [&] {
        Clear();
        // The delimiter, quote and separator settings are copied along with the strings and
        // objects.
        FDelimiter = source->FDelimiter;
        FQuoteChar = source->FQuoteChar;
        FNameValueSeparator = source->FNameValueSeparator;
        AddStrings(source);
    });
}

void TStrings::Put(int32_t Index, const std::string& S)
{
    // The base has no slot to overwrite, so the item is deleted and re-inserted with its object.
    TObject* object = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, object);
}

// The base keeps no objects: every lookup answers nullptr and PutObject does nothing.
TObject* TStrings::GetObject(int32_t) const
{
    return nullptr;
}

void TStrings::PutObject(int32_t, TObject*)
{
}

int32_t TStrings::Add(const std::string& S)
{
    // Appends by inserting at Count and answers that index.
    const int32_t index = Count();
    Insert(index, S);
    return index;
}

int32_t TStrings::AddObject(const std::string& S, TObject* AObject)
{
    // Stores the object at the index Add answered, which in a sorted list need not be the end.
    const int32_t index = Add(S);
    PutObject(index, AObject);
    return index;
}

void TStrings::AddStrings(const TStrings* Strings)
{
    Updating(*this, [&] {
        // Count is read on each pass, so the loop sees items it has already added.
        for (int32_t i = 0; i < Strings->Count(); ++i)
            AddObject(Strings->Get(i), Strings->GetObject(i));
    });
}

void TStrings::InsertObject(int32_t Index, const std::string& S, TObject* AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Exchange(int32_t Index1, int32_t Index2)
{
    Updating(*this, [&] {
        // The string and object at Index1 are read before they are overwritten.
        const std::string s = Get(Index1);
        TObject* object = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, s);
        PutObject(Index2, object);
    });
}

void TStrings::Move(int32_t CurIndex, int32_t NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    // Both indices are checked before the delete, so an invalid NewIndex cannot lose the item.
    for (int32_t index : {CurIndex, NewIndex})
        if (index < 0 || index >= Count())
            IndexError(index);
    Updating(*this, [&] {
        const std::string s = Get(CurIndex);
        TObject* object = GetObject(CurIndex);
        // Example: Move(0, 2) on a, b, c deletes a, leaving b, c, then inserts it at 2, giving b,
        // c, a.
        Delete(CurIndex);
        InsertObject(NewIndex, s, object);
    });
}

int32_t TStrings::IndexOf(const std::string& S) const
{
    // A linear scan by CompareStrings answers the first match, case-insensitive in the base.
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int32_t TStrings::IndexOfObject(const TObject* AObject) const
{
    // Matches by pointer identity.
    for (int32_t i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

bool TStrings::Equals(const TStrings* Strings) const
{
    if (Count() != Strings->Count())
        return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

int32_t TStrings::IndexOfName(const std::string& Name) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const std::string s = Get(i);
        // The name is everything before the first separator; items without a separator never
        // match. Example: "Key=Val" has the name "Key", which "key" matches in the base.
        const size_t separator = s.find(FNameValueSeparator);
        if (separator != std::string::npos && CompareStrings(std::string_view(s).substr(0, separator), Name) == 0)
            return i;
    }
    return -1;
}

std::string TStrings::Names(int32_t Index) const
{
    const std::string s = Get(Index);
    const size_t separator = s.find(FNameValueSeparator);
    // An item without a separator has an empty name.
    return separator == std::string::npos ? std::string() : s.substr(0, separator);
}

std::string TStrings::Values(const std::string& Name) const
{
    const int32_t index = IndexOfName(Name);
    // A missing name and an empty value both answer an empty string.
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValues(const std::string& Name, const std::string& Value)
{
    const int32_t index = IndexOfName(Name);
    // An empty Value removes the entry instead of storing "Name=".
    if (Value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // Example: SetValues("a", "1") appends "a=1", or replaces the existing "a=..." in place.
    const std::string entry = Name + FNameValueSeparator + Value;
    if (index < 0)
        Add(entry);
    else
        Put(index, entry);
}

std::string TStrings::ValueFromIndex(int32_t Index) const
{
    if (Index < 0)
        return {};
    const std::string s = Get(Index);
    const size_t separator = s.find(FNameValueSeparator);
    // Everything after the first separator: "a=b=c" answers "b=c".
    return separator == std::string::npos ? std::string() : s.substr(separator + 1);
}

void TStrings::SetValueFromIndex(int32_t Index, const std::string& Value)
{
    if (Value.empty()) {
        if (Index >= 0)
            Delete(Index);
        return;
    }
    if (Index < 0)
        Add(FNameValueSeparator + Value);
    else
        Put(Index, Names(Index) + FNameValueSeparator + Value);
}

std::string TStrings::Text() const
{
    std::string result;
    // Example: the items a and b give "a\r\nb\r\n".
    for (int32_t i = 0; i < Count(); ++i) {
        result += Get(i);
        result += kLineBreak;
    }
    return result;
}

void TStrings::SetText(const std::string& Value)
{
    Updating(*this, [&] {
        Clear();
        size_t pos = 0;
        while (pos < Value.size()) {
            // A line ends at CR, LF or CRLF, and a break at the very end adds no empty item.
            // Example: "a\r\nb\n\nc" gives a, b, an empty item, then c.
            const size_t end = std::min(Value.find_first_of("\r\n", pos), Value.size());
            Add(Value.substr(pos, end - pos));
            pos = end;
            if (pos < Value.size() && Value[pos] == '\r')
                ++pos;
            if (pos < Value.size() && Value[pos] == '\n')
                ++pos;
        }
    });
}

std::string TStrings::DelimitedText() const
{
    return JoinDelimited(*this, FDelimiter, FQuoteChar);
}

void TStrings::SetDelimitedText(const std::string& Value)
{
    SplitDelimited(*this, Value, FDelimiter, FQuoteChar);
}

std::string TStrings::CommaText() const
{
    return JoinDelimited(*this, ',', '"');
}

void TStrings::SetCommaText(const std::string& Value)
{
    SplitDelimited(*this, Value, ',', '"');
}

void TStrings::LoadFromStream(TStream* Stream)
{
    // Reads what lies between the position and the end; a negative difference reads nothing.
    const int64_t size = Stream->Size() - Stream->Position();
    std::string bytes(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    size_t total = 0;
    while (total < bytes.size()) {
        const auto piece = static_cast<int32_t>(std::min<size_t>(bytes.size() - total, 1u << 30));
        const int32_t n = Stream->Read(bytes.data() + total, piece);
        // A short or failed Read ends the loading quietly, and the text read so far is kept.
        if (n <= 0)
            break;
        total += static_cast<size_t>(n);
    }
    bytes.resize(total);
    SetText(bytes);
}

void TStrings::SaveToStream(TStream* Stream) const
{
    const std::string bytes = Text();
    // WriteBuffer raises when the stream takes fewer bytes than the text has.
    Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStrings::LoadFromFile(const std::string& FileName)
{
    // The stream is freed on both paths, and an exception is passed on.
    TFileStream* stream = New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    try {
        LoadFromStream(stream);
    } catch (...) {
        stream->Free();
        throw;
    }
    stream->Free();
}

void TStrings::SaveToFile(const std::string& FileName) const
{
    // fmCreate empties an existing file; the stream is freed even when saving raises.
    TFileStream* stream = New<TFileStream>(FileName, fmCreate);
    try {
        SaveToStream(stream);
    } catch (...) {
        stream->Free();
        throw;
    }
    stream->Free();
}

void TStrings::BeginUpdate()
{
    // SetUpdateState(true) runs before the count rises and SetUpdateState(false) after it returns
    // to zero, so only the outermost pair calls it.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool)
{
}

int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const
{
    // The base compares without regard to case.
    return CompareTextAscii(S1, S2);
}

// ---------------------------------------------------------------- TStringList

void TStringList::CheckIndex(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
}

void TStringList::CheckNotSorted() const
{
    // Writing at a position could break the order that Find relies on.
    if (FSorted)
        throw EStringListError("Operation not allowed on sorted list");
}

void TStringList::Changed()
{
    // Suppressed while updating, and skipped when no handler is set.
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    // Gives the outermost BeginUpdate and EndUpdate one OnChanging and one OnChange.
    if (Updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(std::string_view S1, std::string_view S2) const
{
    // Case-sensitive order puts lower case first among texts equal apart from case: "a" < "A" <
    // "b".
    return FCaseSensitive ? CompareStrAscii(S1, S2) : CompareTextAscii(S1, S2);
}

std::string TStringList::Get(int32_t Index) const
{
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(int32_t Index, const std::string& S)
{
    CheckNotSorted();
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

TObject* TStringList::GetObject(int32_t Index) const
{
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(int32_t Index, TObject* AObject)
{
    // Allowed on a sorted list, since the order depends on the strings alone.
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
}

int32_t TStringList::Add(const std::string& S)
{
    return AddObject(S, nullptr);
}

int32_t TStringList::AddObject(const std::string& S, TObject* AObject)
{
    int32_t index = Count();
    // Find leaves index at the insertion point even when no match exists. Example: adding b to the
    // sorted a, c inserts at 1; dupAccept places a duplicate before its equal items.
    if (FSorted && Find(S, index)) {
        switch (FDuplicates) {
        case dupIgnore: return index;
        case dupError: throw EStringListError("String list does not allow duplicates");
        case dupAccept: break;
        }
    }
    InsertItem(index, S, AObject);
    return index;
}

void TStringList::Insert(int32_t Index, const std::string& S)
{
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int32_t Index, const std::string& S, TObject* AObject)
{
    CheckNotSorted();
    // Index may equal Count, which appends.
    if (Index < 0 || Index > Count())
        IndexError(Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int32_t Index, const std::string& S, TObject* AObject)
{
    // No checks here; the callers have checked the index and the sort state.
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int32_t Index)
{
    CheckIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear()
{
    // Clearing an empty list sends no notifications.
    if (FList.empty())
        return;
    Changing();
    FList.clear();
    Changed();
}

void TStringList::Exchange(int32_t Index1, int32_t Index2)
{
    CheckNotSorted();
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    // Swaps whole items, so each object travels with its string.
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

void TStringList::Move(int32_t CurIndex, int32_t NewIndex)
{
    // Checked first: the inherited Move deletes before it inserts.
    CheckNotSorted();
    TStrings::Move(CurIndex, NewIndex);
}

int32_t TStringList::IndexOf(const std::string& S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    // A sorted list is searched by binary search.
    int32_t index = 0;
    return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::string& S, int32_t& Index) const
{
    int32_t low = 0;
    int32_t high = Count();
    // Lower-bound search: Index ends at the first item not less than S and is correct only while
    // the items are in CompareStrings order. Example: on a, b, b, d, "b" gives 1 and true, and "c"
    // gives 3 and false.
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (CompareStrings(FList[static_cast<size_t>(mid)].FString, S) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    Index = low;
    return low < Count() && CompareStrings(FList[static_cast<size_t>(low)].FString, S) == 0;
}

void TStringList::Sort()
{
    // A sorted list is already in order, so Sort and CustomSort leave it alone.
    if (!FSorted && Count() > 1)
        SortItems(nullptr);
}

void TStringList::CustomSort(const TStringListSortCompare& Compare)
{
    if (!FSorted && Count() > 1)
        SortItems(Compare);
}

void TStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // The list is sorted before the flag is set; switching the flag off keeps the current order.
    if (Value && Count() > 1)
        SortItems(nullptr);
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    // A sorted list keeps its order under the new comparison.
    if (FSorted && Count() > 1)
        SortItems(nullptr);
}

// Sorts by Compare, or by CompareStrings when Compare is empty.
void TStringList::SortItems(const TStringListSortCompare& Compare)
{
    // Compares through the list's CompareStrings, so the case setting decides the order.
    const TStringListSortCompare byStrings = [](TStringList* list, int32_t a, int32_t b) {
        return list->CompareStrings(list->FList[static_cast<size_t>(a)].FString,
                                    list->FList[static_cast<size_t>(b)].FString);
    };
    Changing();
    QuickSort(0, Count() - 1, Compare ? Compare : byStrings);
    Changed();
}

// In place, so that Compare can read the list by index while it sorts. The scans
// are bounded so that an inconsistent Compare cannot run off the range.
void TStringList::QuickSort(int32_t L, int32_t R, const TStringListSortCompare& Compare)
{
    while (L < R) {
        int32_t i = L;
        int32_t j = R;
        // The pivot is tracked by index, and when a swap moves the pivot item, pivot follows it to
        // its new slot.
        int32_t pivot = L + (R - L) / 2;
        do {
            // The i < R and j > L bounds stop the scans even if Compare never answers 0 for the
            // pivot.
            while (i < R && Compare(this, i, pivot) < 0)
                ++i;
            while (j > L && Compare(this, j, pivot) > 0)
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(FList[static_cast<size_t>(i)], FList[static_cast<size_t>(j)]);
                if (pivot == i)
                    pivot = j;
                else if (pivot == j)
                    pivot = i;
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurse into the smaller part and go on with the larger one.
        if (j - L < R - i) {
            if (L < j)
                QuickSort(L, j, Compare);
            L = i;
        } else {
            if (i < R)
                QuickSort(i, R, Compare);
            R = j;
        }
    }
}

}  // namespace rtl
