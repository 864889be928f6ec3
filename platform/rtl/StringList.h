// TStrings (the abstract list of strings with associated objects) and TStringList.
//
// Text form: Text joins the strings, each followed by CR LF; setting it splits on
// CR LF, LF or CR. Files and streams hold the Text bytes unchanged.
//
// Comparison (IndexOf, Find, Sort, IndexOfName): without CaseSensitive (the
// default) strings compare with ASCII letters folded to lower case, then byte by
// byte; with CaseSensitive the same order decides first and, between strings that
// differ only in case, the lower-case letter comes first. Bytes from 0x80 up
// compare by value.
#pragma once

#include "Component.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStream;
class TStringList;

class TStrings : public TPersistent {
    RTL_DECLARE_CLASS(TStrings)
public:
    TStrings() = default;

    // Copies strings, objects, Delimiter, QuoteChar and NameValueSeparator from
    // another TStrings; any other source raises EConvertError.
    void Assign(TPersistent* Source) override;

    virtual int32_t Count() const = 0;
    virtual std::string Get(int32_t Index) const = 0;
    virtual void Put(int32_t Index, const std::string& S);
    virtual TObject* GetObject(int32_t Index) const;
    virtual void PutObject(int32_t Index, TObject* AObject);

    std::string Strings(int32_t Index) const { return Get(Index); }
    void SetStrings(int32_t Index, const std::string& S) { Put(Index, S); }
    TObject* Objects(int32_t Index) const { return GetObject(Index); }
    void SetObjects(int32_t Index, TObject* AObject) { PutObject(Index, AObject); }

    virtual int32_t Add(const std::string& S);
    virtual int32_t AddObject(const std::string& S, TObject* AObject);
    void Append(const std::string& S) { Add(S); }
    void AddStrings(const TStrings* Strings);
    virtual void Insert(int32_t Index, const std::string& S) = 0;
    virtual void InsertObject(int32_t Index, const std::string& S, TObject* AObject);
    virtual void Delete(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t Index1, int32_t Index2);
    // Moves the string and its object; both indexes are checked before anything changes.
    virtual void Move(int32_t CurIndex, int32_t NewIndex);

    virtual int32_t IndexOf(const std::string& S) const;
    int32_t IndexOfObject(const TObject* AObject) const;
    // Same strings (byte by byte) in the same order.
    bool Equals(const TStrings* Strings) const;

    // Name=value access. Names(i) is "" for a string without the separator.
    int32_t IndexOfName(const std::string& Name) const;
    std::string Names(int32_t Index) const;
    std::string Values(const std::string& Name) const;
    // Replaces or adds "Name=Value"; an empty Value deletes the entry.
    void SetValues(const std::string& Name, const std::string& Value);
    // The part after the separator; "" for a string without it.
    std::string ValueFromIndex(int32_t Index) const;
    void SetValueFromIndex(int32_t Index, const std::string& Value);

    char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }
    char Delimiter() const { return FDelimiter; }
    void SetDelimiter(char Value) { FDelimiter = Value; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }

    std::string Text() const;
    void SetText(const std::string& Value);
    // The strings separated by Delimiter; a string holding a control character, a
    // space, the quote or the delimiter is quoted (inner quotes doubled). A list of
    // one empty string gives two quotes.
    std::string DelimitedText() const;
    // Splits on Delimiter; spaces and control characters around items are skipped
    // and end an unquoted item; quoted items keep them (doubled quotes read as one).
    void SetDelimitedText(const std::string& Value);
    // DelimitedText with ',' and '"'.
    std::string CommaText() const;
    void SetCommaText(const std::string& Value);

    void LoadFromStream(TStream* Stream);  // from the position to the end
    void SaveToStream(TStream* Stream) const;
    void LoadFromFile(const std::string& FileName);
    void SaveToFile(const std::string& FileName) const;

    // Changes between BeginUpdate and the matching EndUpdate fire no change events;
    // the outermost pair fires OnChanging and OnChange once.
    void BeginUpdate();
    void EndUpdate();

protected:
    int32_t UpdateCount() const { return FUpdateCount; }
    virtual void SetUpdateState(bool Updating);
    virtual int CompareStrings(std::string_view S1, std::string_view S2) const;
    [[noreturn]] static void IndexError(int32_t Index);

private:
    int32_t FUpdateCount = 0;
    char FDelimiter = ',';
    char FQuoteChar = '"';
    char FNameValueSeparator = '=';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A custom order for TStringList::CustomSort: compares List's strings at Index1 and
// Index2 (negative, zero, positive).
using TStringListSortCompare = std::function<int(TStringList* List, int32_t Index1, int32_t Index2)>;

class TStringList : public TStrings {
    RTL_DECLARE_CLASS(TStringList)
public:
    TStringList() = default;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    int32_t Count() const override { return static_cast<int32_t>(FList.size()); }
    std::string Get(int32_t Index) const override;
    void Put(int32_t Index, const std::string& S) override;
    TObject* GetObject(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;

    // Sorted lists insert at the sorted place and apply Duplicates; the answer is
    // the index of the string (of the existing one for an ignored duplicate).
    int32_t Add(const std::string& S) override;
    int32_t AddObject(const std::string& S, TObject* AObject) override;
    void Insert(int32_t Index, const std::string& S) override;
    void InsertObject(int32_t Index, const std::string& S, TObject* AObject) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    void Exchange(int32_t Index1, int32_t Index2) override;
    void Move(int32_t CurIndex, int32_t NewIndex) override;
    int32_t IndexOf(const std::string& S) const override;

    // Binary search of a sorted list: true when S is there; Index is its place (the
    // first equal string) or the place where it would be inserted.
    bool Find(const std::string& S, int32_t& Index) const;
    // Sort and CustomSort do nothing on a list that is Sorted already.
    void Sort();
    void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    // Applies to sorted lists only.
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);

protected:
    void SetUpdateState(bool Updating) override;
    int CompareStrings(std::string_view S1, std::string_view S2) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct TStringItem {
        std::string FString;
        TObject* FObject = nullptr;
    };

    void CheckIndex(int32_t Index) const;
    void CheckNotSorted() const;
    void InsertItem(int32_t Index, const std::string& S, TObject* AObject);
    void SortItems(const TStringListSortCompare& Compare);
    void QuickSort(int32_t L, int32_t R, const TStringListSortCompare& Compare);

    std::vector<TStringItem> FList;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
};

}  // namespace rtl
