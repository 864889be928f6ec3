/*
 * Tests TStringList, a list of strings that can each carry an object. It covers sorted mode,
 * duplicate handling, name=value access, conversion to and from text and delimited text, file and
 * stream I/O, change events and Assign. The fixture creates a fresh list with New before each test
 * and frees it with Free afterwards, and objects made inside a test are freed by hand as well.
 * Errors are checked through ErrorOf, which returns the EStringListError message, so expected
 * texts compare directly.
 */
#include "Exceptions.h"
#include "Streams.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace rtl;

namespace {

namespace fs = std::filesystem;

using Strings = std::vector<std::string>;

class StringListTest : public testing::Test {
protected:
    void SetUp() override { list = New<TStringList>(); }
    void TearDown() override { list->Free(); }

    // Copies the strings out through Count and Get, so a test can compare a whole list in one
    // expectation.
    static Strings Items(const TStrings* strings)
    {
        Strings result;
        for (int32_t i = 0; i < strings->Count(); ++i)
            result.push_back(strings->Get(i));
        return result;
    }

    void AddAll(const Strings& items)
    {
        for (const std::string& s : items)
            list->Add(s);
    }

    // Runs the action and returns the message of the EStringListError it throws. Other exceptions
    // pass through, and if nothing is thrown a marker text comes back that never equals an
    // expected message.
    template <class F>
    static std::string ErrorOf(F&& action)
    {
        try {
            action();
        } catch (const EStringListError& e) {
            return e.Message();
        }
        return "(no EStringListError)";
    }

    TStringList* list = nullptr;
};

}  // namespace

TEST_F(StringListTest, EditingAndIndexErrors)
{
    TObject* tag = New<TObject>();
    list->Add("b");
    // AddObject returns the new index, 1 after b.
    EXPECT_EQ(list->AddObject("d", tag), 1);
    list->Insert(0, "a");
    list->InsertObject(2, "c", nullptr);
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(list->Objects(3), tag);
    EXPECT_EQ(list->IndexOfObject(tag), 3);

    list->SetStrings(1, "B");
    list->SetObjects(1, tag);
    // Exchange swaps the objects too, so the tag set on B moves with it to index 0.
    list->Exchange(0, 1);
    EXPECT_EQ(Items(list), (Strings{"B", "a", "c", "d"}));
    EXPECT_EQ(list->Objects(0), tag);
    list->Move(0, 3);  // the object moves along
    EXPECT_EQ(Items(list), (Strings{"a", "c", "d", "B"}));
    EXPECT_EQ(list->Objects(3), tag);
    list->Delete(1);
    EXPECT_EQ(Items(list), (Strings{"a", "d", "B"}));

    // IndexOf ignores case by default.
    EXPECT_EQ(list->IndexOf("b"), 2);
    EXPECT_EQ(list->IndexOf("x"), -1);

    struct Case {
        std::function<void()> action;
        const char* message;
    };
    // Every bad index throws with that index in the message. Insert at 4 lies past the 3 items,
    // and Move checks its target index as well.
    const Case cases[] = {
        {[&] { list->Get(3); }, "List index out of bounds (3)"},
        {[&] { list->Get(-1); }, "List index out of bounds (-1)"},
        {[&] { list->Objects(5); }, "List index out of bounds (5)"},
        {[&] { list->SetStrings(3, "x"); }, "List index out of bounds (3)"},
        {[&] { list->Insert(4, "x"); }, "List index out of bounds (4)"},
        {[&] { list->Delete(3); }, "List index out of bounds (3)"},
        {[&] { list->Exchange(0, 7); }, "List index out of bounds (7)"},
        {[&] { list->Move(0, 3); }, "List index out of bounds (3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.action), c.message);
    EXPECT_EQ(Items(list), (Strings{"a", "d", "B"}));  // nothing changed

    list->Clear();
    EXPECT_EQ(list->Count(), 0);
    // The list does not own the tag, so the test frees it.
    tag->Free();
}

TEST_F(StringListTest, SortedInsertionAndFind)
{
    list->SetSorted(true);
    // The order ignores case, so Apple comes first and apple2 follows it.
    AddAll({"pear", "Apple", "fig", "banana", "apple2"});
    EXPECT_EQ(Items(list), (Strings{"Apple", "apple2", "banana", "fig", "pear"}));

    int32_t index = -1;
    EXPECT_TRUE(list->Find("APPLE", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list->Find("cherry", index));
    // On a miss, Find returns false and sets index to the insertion point: cherry would go before
    // fig, at 3.
    EXPECT_EQ(index, 3);  // where it would go
    EXPECT_EQ(list->IndexOf("FIG"), 3);
    EXPECT_EQ(list->IndexOf("cherry"), -1);

    // Setting Sorted on an unsorted list sorts it; '_' sorts before letters.
    TStringList* other = New<TStringList>();
    for (const char* s : {"b", "_x", "A", "a1", "10", "9"})
        other->Add(s);
    other->SetSorted(true);
    // Comparison goes character by character, so 10 sorts before 9, and digits sort before '_'.
    EXPECT_EQ(Items(other), (Strings{"10", "9", "_x", "A", "a1", "b"}));
    other->Free();
}

TEST_F(StringListTest, Duplicates)
{
    struct Case {
        TDuplicates mode;
        Strings expected;
    };
    // In a sorted list that ignores case, b equals the B that is already there.
    const Case cases[] = {
        {dupIgnore, {"a", "B", "c"}},
        {dupAccept, {"a", "b", "B", "c"}},  // an equal string goes before the ones there
        {dupError, {"a", "B", "c"}},
    };
    for (const Case& c : cases) {
        TStringList* sorted = New<TStringList>();
        sorted->SetSorted(true);
        sorted->SetDuplicates(c.mode);
        sorted->Add("c");
        sorted->Add("B");
        sorted->Add("a");
        if (c.mode == dupError) {
            // With dupError the Add throws, and the list keeps its three strings.
            EXPECT_EQ(ErrorOf([&] { sorted->Add("b"); }), "String list does not allow duplicates");
        } else {
            const int32_t index = sorted->Add("b");
            EXPECT_EQ(index, 1) << c.mode;  // the existing string's index when ignored
        }
        EXPECT_EQ(Items(sorted), c.expected) << c.mode;
        sorted->Free();
    }

    // Unsorted lists accept duplicates whatever Duplicates says.
    list->SetDuplicates(dupError);
    AddAll({"a", "a"});
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(StringListTest, CaseSensitiveOrder)
{
    list->SetSorted(true);
    AddAll({"b", "B", "a", "A"});
    EXPECT_EQ(list->Count(), 2);  // ignored duplicates without regard to case
    list->Clear();

    list->SetCaseSensitive(true);
    AddAll({"b", "B", "a", "A", "ab", "Ab", "aB"});
    // Case-sensitive order puts lowercase before uppercase at each character: a, A, then ab, aB,
    // Ab, then b, B.
    EXPECT_EQ(Items(list), (Strings{"a", "A", "ab", "aB", "Ab", "b", "B"}));
    EXPECT_EQ(list->IndexOf("aB"), 3);
    // With case sensitivity on, AB matches none of the three spellings.
    EXPECT_EQ(list->IndexOf("AB"), -1);

    // Turning it off re-sorts and keeps the list usable for Find.
    list->SetCaseSensitive(false);
    int32_t index = -1;
    EXPECT_TRUE(list->Find("AB", index));
    std::string found = list->Get(index);
    // The test does not rely on which spelling of ab Find returns, so it lowers the found string;
    // c | 0x20 lowers ASCII letters.
    std::transform(found.begin(), found.end(), found.begin(), [](char c) { return c | 0x20; });
    EXPECT_EQ(found, "ab");
    EXPECT_EQ(index, 2);
}

TEST_F(StringListTest, SortedListRefusesOrderChanges)
{
    list->SetSorted(true);
    AddAll({"a", "b", "c"});
    // A sorted list refuses any change that could break its order, and the list stays as it was.
    const std::function<void()> actions[] = {
        [&] { list->Insert(0, "z"); },
        [&] { list->InsertObject(3, "z", nullptr); },
        [&] { list->Exchange(0, 2); },
        [&] { list->Move(0, 2); },
        [&] { list->SetStrings(0, "z"); },
    };
    for (const auto& action : actions)
        EXPECT_EQ(ErrorOf(action), "Operation not allowed on sorted list");
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));

    // Sort and CustomSort leave a sorted list as it is.
    list->CustomSort([](TStringList* l, int32_t a, int32_t b) { return l->Get(b).compare(l->Get(a)); });
    EXPECT_EQ(Items(list), (Strings{"a", "b", "c"}));
}

TEST_F(StringListTest, SortAndCustomSort)
{
    AddAll({"ccc", "a", "Bb", "dddd", "b"});
    // Sort orders the items once, ignoring case, and leaves Sorted off, so later Adds still go at
    // the end.
    list->Sort();
    EXPECT_EQ(Items(list), (Strings{"a", "b", "Bb", "ccc", "dddd"}));
    EXPECT_FALSE(list->Sorted());

    // The comparison reads the list by index while it sorts.
    list->CustomSort([](TStringList* l, int32_t a, int32_t b) {
        // A positive result puts a after b, so subtracting a's length from b's sorts the longest
        // strings first.
        return static_cast<int>(l->Get(b).size()) - static_cast<int>(l->Get(a).size());
    });
    EXPECT_EQ(list->Get(0), "dddd");
    EXPECT_EQ(list->Get(1), "ccc");
    EXPECT_EQ(list->Get(2), "Bb");

    // A larger list against the standard sort.
    list->Clear();
    // A fixed seed repeats the 2000 values on every run. The values are digits only, so case plays
    // no part and std::sort must give the same order.
    std::mt19937 random(7);
    Strings expected;
    for (int i = 0; i < 2000; ++i) {
        const std::string s = std::to_string(random() % 500);
        list->Add(s);
        expected.push_back(s);
    }
    std::sort(expected.begin(), expected.end());
    list->Sort();
    EXPECT_EQ(Items(list), expected);

    // A comparison that contradicts itself cannot make the sort run off the list.
    for (int answer : {-1, 1}) {
        // A constant answer claims every pair is out of order in the same direction. The sort must
        // still finish and keep exactly the same strings.
        list->CustomSort([answer](TStringList*, int32_t, int32_t) { return answer; });
        Strings after = Items(list);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected);
    }
}

TEST_F(StringListTest, NameValuePairs)
{
    // The entries cover a plain pair, a line with no separator, an empty value, and a value that
    // holds the separator itself.
    AddAll({"Host=example.org", "Port=80", "plain", "Empty=", "a=b=c"});
    EXPECT_EQ(list->Names(0), "Host");
    EXPECT_EQ(list->Names(2), "");
    EXPECT_EQ(list->Values("host"), "example.org");  // names ignore case
    EXPECT_EQ(list->Values("Empty"), "");
    // Only the first = separates the name from the value, so a's value is b=c.
    EXPECT_EQ(list->Values("a"), "b=c");
    EXPECT_EQ(list->Values("plain"), "");
    EXPECT_EQ(list->IndexOfName("PORT"), 1);
    EXPECT_EQ(list->IndexOfName("plain"), -1);
    EXPECT_EQ(list->ValueFromIndex(1), "80");
    EXPECT_EQ(list->ValueFromIndex(2), "");  // no separator, no value
    EXPECT_EQ(list->ValueFromIndex(-1), "");

    list->SetValues("PORT", "8080");  // replaces in place, with the name as given
    list->SetValues("User", "me");    // adds
    list->SetValues("Host", "");      // removes
    list->SetValues("Missing", "");   // nothing to remove
    EXPECT_EQ(Items(list), (Strings{"PORT=8080", "plain", "Empty=", "a=b=c", "User=me"}));

    list->SetValueFromIndex(0, "1");
    // An index of -1 appends a new entry with an empty name, giving =x at index 5.
    list->SetValueFromIndex(-1, "x");
    EXPECT_EQ(list->Get(0), "PORT=1");
    EXPECT_EQ(list->Get(5), "=x");

    // The new separator applies to every lookup that follows.
    list->SetNameValueSeparator(':');
    list->Add("Key:value");
    EXPECT_EQ(list->Values("key"), "value");

    // A sorted list takes a new value at its sorted place.
    TStringList* sorted = New<TStringList>();
    sorted->SetSorted(true);
    sorted->SetValues("b", "2");
    sorted->SetValues("a", "1");
    EXPECT_EQ(Items(sorted), (Strings{"a=1", "b=2"}));
    EXPECT_EQ(sorted->Values("B"), "2");
    sorted->Free();
}

TEST_F(StringListTest, TextUsesCrLf)
{
    AddAll({"one", "", "three"});
    // Text ends every line with CR LF, the last one too, and keeps empty lines.
    EXPECT_EQ(list->Text(), "one\r\n\r\nthree\r\n");

    struct Case {
        std::string text;
        Strings expected;
    };
    // SetText accepts LF, CR or CR LF as a line break. A trailing break adds no empty item, and
    // NUL bytes stay inside a line.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
        {std::string("x\0y\nz", 5), {std::string("x\0y", 3), "z"}},
    };
    for (const Case& c : cases) {
        list->SetText(c.text);
        EXPECT_EQ(Items(list), c.expected) << testing::PrintToString(c.text);
    }
}

TEST_F(StringListTest, CommaTextQuoting)
{
    struct Case {
        Strings items;
        std::string commaText;
    };
    // An item with blanks, a comma, a quote or a tab is quoted, with inner quotes doubled. A lone
    // empty item is written as a pair of quotes, since an empty text parses to no items, while
    // empty items among others stay bare.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b", "c"}, "a,b,c"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\""},
        {{"", "a", ""}, ",a,"},
        {{"tab\there"}, "\"tab\there\""},
        {{"caf\xC3\xA9"}, "caf\xC3\xA9"},  // bytes from 0x80 up need no quotes
    };
    for (const Case& c : cases) {
        list->Clear();
        AddAll(c.items);
        EXPECT_EQ(list->CommaText(), c.commaText);
        list->SetCommaText(c.commaText);
        EXPECT_EQ(Items(list), c.items) << c.commaText;
    }

    struct Parse {
        std::string text;
        Strings expected;
    };
    // Unquoted items end at a blank or a comma, and blanks around items are skipped.
    const Parse parses[] = {
        {"  a , b  ,c ", {"a", "b", "c"}},
        {"a b", {"a", "b"}},                  // blanks end an unquoted item
        {"a,", {"a", ""}},                    // a delimiter at the end adds an empty item
        {"a, ", {"a"}},                       // ... but not when blanks follow it
        {",a", {"", "a"}},
        {"\"unterminated, rest", {"unterminated, rest"}},
        {"\"ab\"cd,e", {"ab", "cd", "e"}},    // text after a closing quote is an item of its own
        {"\"a\"\"b\"", {"a\"b"}},
    };
    for (const Parse& p : parses) {
        list->SetCommaText(p.text);
        EXPECT_EQ(Items(list), p.expected) << p.text;
    }
}

TEST_F(StringListTest, DelimitedTextWithOwnDelimiterAndQuote)
{
    list->SetDelimiter(';');
    list->SetQuoteChar('\'');
    AddAll({"a,b", "c;d", "it's", "e"});
    // The item a,b needs no quotes under the ; delimiter, while it's has its ' doubled inside the
    // quotes.
    EXPECT_EQ(list->DelimitedText(), "a,b;'c;d';'it''s';e");
    EXPECT_EQ(list->CommaText(), "\"a,b\",c;d,it's,e");  // CommaText keeps its own characters
    EXPECT_EQ(list->Delimiter(), ';');

    list->SetDelimitedText("x;'y;z';'o''k'");
    // Quoted items may contain the delimiter, and a doubled quote reads as one.
    EXPECT_EQ(Items(list), (Strings{"x", "y;z", "o'k"}));
}

TEST_F(StringListTest, FilesAndStreamsHoldTheTextBytes)
{
    // mkdtemp fills in the XXXXXX in place, which gives this test its own folder.
    std::string pattern = (fs::temp_directory_path() / "stringlisttest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string path = (dir / "list.txt").string();

    AddAll({"first", "caf\xE9", "last"});
    list->SaveToFile(path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // SaveToFile writes the Text form, so lines end in CR LF and the byte 0xE9 is written as it
    // is.
    EXPECT_EQ(bytes, "first\r\ncaf\xE9\r\nlast\r\n");

    TStringList* loaded = New<TStringList>();
    loaded->LoadFromFile(path);
    // Equals compares the loaded strings with the saved list.
    EXPECT_TRUE(loaded->Equals(list));

    // LoadFromStream reads from the position on.
    TStringStream* stream = New<TStringStream>("skip|a\nb");
    stream->SetPosition(5);
    // LoadFromStream replaces the earlier contents, and from position 5 only a\nb is read.
    loaded->LoadFromStream(stream);
    EXPECT_EQ(Items(loaded), (Strings{"a", "b"}));
    TStringStream* saved = New<TStringStream>();
    loaded->SaveToStream(saved);
    EXPECT_EQ(saved->DataString(), "a\r\nb\r\n");

    // A failed load throws EFOpenError and leaves the list as it was.
    EXPECT_THROW(loaded->LoadFromFile((dir / "missing.txt").string()), EFOpenError);
    EXPECT_EQ(Items(loaded), (Strings{"a", "b"}));

    saved->Free();
    stream->Free();
    loaded->Free();
    fs::remove_all(dir);
}

TEST_F(StringListTest, ChangeEventsAndUpdates)
{
    Strings events;
    // OnChanging fires before a change and OnChange after it, each seeing the count at that
    // moment.
    list->OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, list);
        events.push_back("changing " + std::to_string(list->Count()));
    };
    list->OnChange = [&](TObject*) { events.push_back("change " + std::to_string(list->Count())); };

    list->Add("a");
    list->Delete(0);
    list->Clear();  // an empty list does not change
    // Clear on an empty list fires no events.
    EXPECT_EQ(events, (Strings{"changing 0", "change 1", "changing 1", "change 0"}));

    events.clear();
    // Nested updates fire OnChanging once, at the first change, and OnChange only when the
    // outermost EndUpdate is reached.
    list->BeginUpdate();
    list->BeginUpdate();
    list->Add("a");
    list->Add("b");
    list->EndUpdate();
    EXPECT_EQ(events, (Strings{"changing 0"}));
    list->EndUpdate();
    EXPECT_EQ(events, (Strings{"changing 0", "change 2"}));

    // Text and CommaText change the list inside one update.
    events.clear();
    list->SetText("x\r\ny\r\nz");
    // SetText replaced 2 items with 3 under a single pair of events.
    EXPECT_EQ(events, (Strings{"changing 2", "change 3"}));
    list->EndUpdate();  // unbalanced: ignored
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(StringListTest, Assign)
{
    TObject* tag = New<TObject>();
    TStringList* source = New<TStringList>();
    source->AddObject("x", tag);
    source->Add("y");
    source->SetDelimiter(';');
    source->SetNameValueSeparator(':');

    AddAll({"old"});
    // Assign replaces the old contents with the source's strings and objects, and also copies its
    // Delimiter and NameValueSeparator.
    list->Assign(source);
    EXPECT_EQ(Items(list), (Strings{"x", "y"}));
    EXPECT_EQ(list->Objects(0), tag);
    EXPECT_EQ(list->Delimiter(), ';');
    EXPECT_EQ(list->NameValueSeparator(), ':');
    list->Assign(list);  // assigning to itself keeps the strings
    EXPECT_EQ(Items(list), (Strings{"x", "y"}));

    // Assign from nil, or between classes that cannot copy each other, throws EConvertError naming
    // both sides, in either direction.
    try {
        list->Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a nil to a TStringList");
    }
    TPersistent* persistent = New<TPersistent>();
    try {
        list->Assign(persistent);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TPersistent to a TStringList");
    }
    try {
        persistent->Assign(list);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TStringList to a TPersistent");
    }
    persistent->Free();
    source->Free();
    tag->Free();
}
