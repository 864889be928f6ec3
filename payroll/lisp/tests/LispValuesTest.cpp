/*
 * Tests for the rule language's value types, variable lists and binary image format, using the
 * capture helper to check which information messages each step shows. The value tests cover how
 * TParam is built from text and how numbers, booleans, texts and lists are rendered. The variable
 * tests show that dotted names create nested lists, that lookups answer copies and that scopes are
 * searched innermost first. The image tests write a list with WriteLispImage and read it back with
 * ReadLispImage, hand-build byte layouts, and damage images to check which single message the
 * reader shows and whether it fails.
 */
#include "LispImage.h"
#include "LispValues.h"
#include "SysUtils.h"
#include "tests/LispTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using rtl::Owned;

TEST(LispValues, ConstructionCodesConvertText)
{
    // An empty text is kept as a single blank, whether made with NewString or from text with
    // pcStringText.
    EXPECT_EQ(Owned<TParam>(TParam::NewString(""))->AsString(), " ");
    EXPECT_TRUE(Owned<TParam>(TParam::FromText(pcBooleanText, "T"))->AsBoolean());
    EXPECT_TRUE(Owned<TParam>(TParam::FromText(pcBooleanText, "TRUE"))->AsBoolean());
    EXPECT_FALSE(Owned<TParam>(TParam::FromText(pcBooleanText, "NIL"))->AsBoolean());
    EXPECT_EQ(Owned<TParam>(TParam::FromText(pcBooleanText, "T"))->TypeCode(), ptBoolean);
    Owned<TParam> number(TParam::FromText(pcNumberText, "12.5"));
    EXPECT_EQ(number->TypeCode(), ptNumber);
    EXPECT_EQ(number->AsNumber(), 12.5);
    // The triple text has only two numbers, so the missing third component comes back as 0.
    Owned<TParam> triple(TParam::FromText(pcTripleText, "1 2.5 "));
    EXPECT_EQ(triple->TypeCode(), ptTriple);
    EXPECT_EQ(triple->AsTriple(), (std::array<double, 3>{1, 2.5, 0}));
    Owned<TParam> text(TParam::FromText(pcStringText, ""));
    EXPECT_EQ(text->AsString(), " ");
}

TEST(LispValues, PlainTextTypeNameAndXml)
{
    Owned<TParam> n(TParam::NewNumber(3.14159));
    // AsText and XmlText give a number with two decimals, so 3.14159 becomes "3.14"; a boolean's
    // AsText is "1" and a list's is the fixed "<lijst>".
    EXPECT_EQ(n->AsText(), "3.14");
    EXPECT_EQ(n->TypeName(), "Getal");
    EXPECT_EQ(n->XmlText(), "<Param><Type>Getal</Type><Value>3.14</Value></Param>");
    Owned<TParam> b(TParam::NewBoolean(true));
    EXPECT_EQ(b->AsText(), "1");
    Owned<TParam> blank(TParam::NewString(" "));
    EXPECT_EQ(blank->AsText(), " ");
    Owned<TParam> list(new TParam(ptList));
    EXPECT_EQ(list->AsText(), "<lijst>");
    EXPECT_EQ(list->TypeName(), "lijst");
    Owned<TParam> markup(TParam::NewString("a<b & \"c\""));
    // In XmlText the characters <, & and " of a string value become entities.
    EXPECT_EQ(markup->XmlText(), "<Param><Type>String</Type><Value>a&lt;b &amp; &quot;c&quot;</Value></Param>");
}

// The display text is the atom name, a blank and the value. In these cases whole numbers have no
// decimals, negative fractions are rounded to whole numbers (-2.5 to -3, -1234.25 to -1234),
// positive fractions get three decimals, and booleans show as T or F. A text with blanks is
// trimmed and quoted.
TEST(LispValues, AtomDisplayTexts)
{
    struct Case {
        TParam* Value;
        const char* Expected;
    } cases[] = {
        {TParam::NewNumber(1234567), "x 1234567"},
        {TParam::NewNumber(-2), "x -2"},
        {TParam::NewNumber(-2.5), "x -3"},
        {TParam::NewNumber(-1234.25), "x -1234"},
        {TParam::NewNumber(1234.5), "x 1234.500"},
        {TParam::NewNumber(0.25), "x 0.250"},
        {TParam::NewBoolean(true), "x T"},
        {TParam::NewBoolean(false), "x F"},
        {TParam::NewString("abc"), "x abc"},
        {TParam::NewString(" a b "), "x \"a b\""},
    };
    for (const Case& c : cases) {
        Owned<TAtom> atom(TAtom::CreateFrom("x", c.Value));
        EXPECT_EQ(atom->DisplayText(), c.Expected);
    }
    // A name with a blank is quoted in the display text but not in the HTML row.
    Owned<TAtom> named(TAtom::CreateFrom("a b", TParam::NewNumber(1)));
    EXPECT_EQ(named->DisplayText(), "\"a b\" 1");
    Owned<TAtom> longText(TAtom::CreateFrom("t", TParam::NewString(std::string(1024, 'y'))));
    // A 1024-character text comes back whole in quotes from ValueText.
    EXPECT_EQ(longText->ValueText(), "\"" + std::string(1024, 'y') + "\"");
    EXPECT_EQ(named->HtmlRow(), "<tr><td>a b</td><td>1</td></tr>");
}

TEST(LispValues, FieldTexts)
{
    Owned<TLispField> field(new TLispField("loon", ptNumber));
    field->SetNumber(12);
    field->SetDescription("Uurloon");
    field->SetReference("0");
    // A field's display text is the name, the value and the reference; the description is left
    // out.
    EXPECT_EQ(field->DisplayText(), "loon 12 0");
    // In XML a field's number gets two decimals ("12.00") although the display text shows "12".
    EXPECT_EQ(field->XmlText(),
              "<Field><Param><Type>Getal</Type><Value>12.00</Value></Param><Desc>Uurloon</Desc><Ref>0</Ref></Field>");
    // The HTML row shows the description in place of the reference.
    EXPECT_EQ(field->HtmlRow(), "<tr><td>loon</td><td>12</td><td>Uurloon</td></tr>");
    // Clone answers a TLispField, not a plain atom, and keeps the reference.
    Owned<TAtom> clone(field->Clone());
    ASSERT_NE(dynamic_cast<TLispField*>(clone.Get()), nullptr);
    EXPECT_EQ(static_cast<TLispField*>(clone.Get())->Reference(), "0");
}

TEST(LispValues, AddChildOnlyOnLists)
{
    TLispCapture capture;
    Owned<TAtom> plain(TAtom::CreateFrom("p", TParam::NewNumber(1)));
    // A child added to an atom that is not a list is not stored; the information message "Atom is
    // geen lijst" is shown instead.
    plain->AddChild(new TAtom("c", ptNumber));
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"Atom is geen lijst"});
    Owned<TLispField> list(new TLispField("l", ptVarList));
    // Edited is cleared first so that the check below shows that AddChild set it.
    list->SetEdited(false);
    list->AddChild(new TAtom("c", ptNumber));
    EXPECT_TRUE(list->Edited());
    EXPECT_EQ(list->AsVarList()->Count(), 1);
    // The child list's Owner is the field itself.
    EXPECT_EQ(list->AsVarList()->Owner(), list.Get());
}

TEST(LispVariables, DottedSetAndLookup)
{
    TLispTestEnvironment t;
    // Setting "a.b" makes "a" a variable list that did not exist before, and that list is owned by
    // the atom "a".
    t.Scope.SetValue("a.b", TParam::NewNumber(7));
    TAtom* a = t.Scope.FindAtom("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->TypeCode(), ptVarList);
    EXPECT_EQ(a->AsVarList()->Owner(), a);
    t.Scope.SetValue("a.b2.c", TParam::NewString("deep"));
    Owned<TParam> c(Lookup(t.Env, "a.b2.c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->AsString(), "deep");
    Owned<TParam> b(Lookup(t.Env, "a.b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->AsNumber(), 7);
    // A copy: changing it leaves the variable alone.
    b->SetNumber(8);
    EXPECT_EQ(t.Scope.FindAtom("a")->AsVarList()->FindAtom("b")->AsNumber(), 7);
    // A missing member, or a path that goes on through the number "a.b", answers nullptr.
    EXPECT_EQ(Lookup(t.Env, "a.missing"), nullptr);
    EXPECT_EQ(Lookup(t.Env, "a.b.c"), nullptr);
    // A name starting with the dot is looked up whole.
    t.Scope.SetValue(".x", TParam::NewNumber(1));
    EXPECT_NE(t.Scope.FindAtom(".x"), nullptr);
    Owned<TParam> dot(Lookup(t.Env, ".x"));
    ASSERT_TRUE(dot);
    // LookupList answers the stored list itself, not a copy, and nullptr when the name is not a
    // list.
    EXPECT_EQ(LookupList(t.Env, "a"), a->AsVarList());
    EXPECT_EQ(LookupList(t.Env, "a.b"), nullptr);
}

// Names are ordered by their bytes, so capitals come before small letters and the name starting
// with byte 0xC3 comes last, after every ASCII name.
TEST(LispVariables, SortedByteOrderAndReplacement)
{
    TVar_Col list;
    for (const char* name : {"b", "B", "a", "\xc3\xa9", "A"})
        list.SetValue(name, TParam::NewNumber(1));
    // Setting an existing name replaces its value, so five distinct names still give five entries.
    list.SetValue("a", TParam::NewString("again"));
    ASSERT_EQ(list.Count(), 5);
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.push_back(list.Items(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "a", "b", "\xc3\xa9"}));
    EXPECT_EQ(list.FindAtom("a")->AsString(), "again");
    // A field given as the value takes the name and is stored itself.
    auto* field = new TLispField("", ptString);
    list.SetValue("f", field);
    EXPECT_EQ(list.FindAtom("f"), field);
}

TEST(LispVariables, ScopesLocalAndGlobal)
{
    TVar_Col inner, outer;
    TLispEnvironment env({&inner, &outer});
    outer.SetValue("g", TParam::NewNumber(1));
    // SetGlobal changes "g" in the outer scope where it already exists, while a new name such as
    // "new" goes to the innermost scope, the same place SetLocal uses.
    SetGlobal(env, "g", TParam::NewNumber(2));
    SetGlobal(env, "new", TParam::NewNumber(3));
    SetLocal(env, "l", TParam::NewNumber(4));
    EXPECT_EQ(outer.FindAtom("g")->AsNumber(), 2);
    EXPECT_EQ(inner.FindAtom("g"), nullptr);
    EXPECT_NE(inner.FindAtom("new"), nullptr);
    EXPECT_NE(inner.FindAtom("l"), nullptr);
    // The innermost scope wins.
    inner.SetValue("g", TParam::NewNumber(9));
    EXPECT_EQ(Owned<TParam>(Lookup(env, "g"))->AsNumber(), 9);
    // ResolveArgument swaps a string that names a variable for the variable's value, found
    // innermost first; "nope" names nothing and stays as text.
    Owned<TParam> resolved = ResolveArgument(Owned<TParam>(TParam::NewString("g")), env);
    EXPECT_EQ(resolved->AsNumber(), 9);
    Owned<TParam> unresolved = ResolveArgument(Owned<TParam>(TParam::NewString("nope")), env);
    EXPECT_EQ(unresolved->AsString(), "nope");
}

TEST(LispVariables, SameAsComparesWithTolerance)
{
    struct Case {
        double Other;
        bool Same;
    } cases[] = {{1.0, true}, {1.0005, true}, {1.002, false}};
    for (const Case& c : cases) {
        TVar_Col a, b;
        a.SetValue("n", TParam::NewNumber(1.0));
        b.SetValue("n", TParam::NewNumber(c.Other));
        a.SetValue("s", TParam::NewString("x"));
        b.SetValue("s", TParam::NewString("x"));
        EXPECT_EQ(a.SameAs(b), c.Same) << c.Other;
    }
    TVar_Col a, b;
    a.SetValue("v", TParam::NewNumber(1));
    b.SetValue("v", TParam::NewString("different type"));
    // A value of another type under the same name still counts as the same here, but an extra name
    // on one side makes the lists differ.
    EXPECT_TRUE(a.SameAs(b));
    b.SetValue("w", TParam::NewNumber(1));
    EXPECT_FALSE(a.SameAs(b));
}

TEST(LispVariables, CopiesOwnTheirListsAndShareNothingMutable)
{
    TVar_Col list;
    list.SetValue("outer.inner", TParam::NewNumber(1));
    // Copy of a list atom copies the nested list as well, so clearing the source leaves the copy
    // whole, and the copy owns its own list.
    Owned<TParam> copy(list.FindAtom("outer")->Copy());
    list.Clear();  // the copy must not refer into the freed list
    ASSERT_EQ(copy->TypeCode(), ptVarList);
    EXPECT_EQ(copy->AsVarList()->FindAtom("inner")->AsNumber(), 1);
    EXPECT_EQ(copy->AsVarList()->Owner(), copy.Get());
}

// ---- image

namespace {

// The sample has a number, a text, a boolean, a nested list, a field with flag and reference, and
// an empty plain list, giving six top-level entries.
void FillSample(TVar_Col& list)
{
    list.SetValue("getal", TParam::NewNumber(-2.5));
    list.SetValue("tekst", TParam::NewString("caf\xc3\xa9 \xe9"));  // UTF-8 and a Windows-1252 byte
    list.SetValue("waar", TParam::NewBoolean(true));
    list.SetValue("sub.diep", TParam::NewNumber(42));
    auto* field = new TLispField("veld", ptString);
    field->SetString("v");
    field->SetFlag(3);
    field->SetReference("E");
    list.SetValue("veld", field);
    list.SetValue("leeg", new TParam(ptList));
}

// Both helpers write the value in the machine's own byte order, which the expected images are
// compared with byte for byte.
void Append16(std::vector<uint8_t>& out, int16_t v)
{
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    out.insert(out.end(), b, b + 2);
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

}  // namespace

TEST(LispImage, RoundTrip)
{
    TLispCapture capture;
    TVar_Col list;
    FillSample(list);
    std::vector<uint8_t> image = WriteLispImage(list);
    // LispImageSize predicts the exact length of the written image.
    EXPECT_EQ(image.size(), LispImageSize(list));
    TVar_Col back;
    ASSERT_TRUE(ReadLispImage(image, back));
    EXPECT_TRUE(capture.Messages.empty());
    EXPECT_TRUE(list.SameAs(back));
    // The text bytes come back unchanged, including the byte that is not UTF-8.
    EXPECT_EQ(back.FindAtom("tekst")->AsString(), "caf\xc3\xa9 \xe9");
    EXPECT_EQ(back.FindAtom("sub")->AsVarList()->FindAtom("diep")->AsNumber(), 42);
    auto* field = dynamic_cast<TLispField*>(back.FindAtom("veld"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Flag(), 3);
    EXPECT_EQ(field->Reference(), "E");
    EXPECT_EQ(back.FindAtom("leeg")->TypeCode(), ptList);
    // Writing the list that was read back gives the same bytes again.
    EXPECT_EQ(WriteLispImage(back), image);
}

// Layout shown: 32-bit entry count 1, 16-bit entry kind 1, 32-bit name length 2, the two name
// bytes with no terminator, 16-bit type code, then one byte for the boolean; 4+2+4+2+2+1 = 15
// bytes.
TEST(LispImage, ExactLayout)
{
    TVar_Col list;
    list.SetValue("ab", TParam::NewBoolean(true));
    std::vector<uint8_t> expected;
    Append32(expected, 1);
    Append16(expected, 1);
    Append32(expected, 2);
    expected.push_back('a');
    expected.push_back('b');
    Append16(expected, ptBoolean);
    expected.push_back(1);
    EXPECT_EQ(WriteLispImage(list), expected);
}

TEST(LispImage, WriterReportsSuspiciousEntries)
{
    TLispCapture capture;
    TVar_Col list;
    list.SetValue("f", new TLispField("", ptString));
    // A field with an empty reference is still written, but shows the message "Length ref = 0".
    WriteLispImage(list);
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"Length ref = 0"});
}

TEST(LispImage, DamagedImagesStopWithTheirMessage)
{
    TVar_Col sample;
    FillSample(sample);
    const std::vector<uint8_t> good = WriteLispImage(sample);

    std::vector<uint8_t> nameTooLong;
    Append32(nameTooLong, 1);
    Append16(nameTooLong, 1);
    // A name length of 300 is over the 255 limit, so entry 1 fails.
    Append32(nameTooLong, 300);
    nameTooLong.resize(nameTooLong.size() + 300, 'x');
    Append16(nameTooLong, ptBoolean);
    nameTooLong.push_back(1);

    std::vector<uint8_t> kindZero;
    Append32(kindZero, 1);
    // Entry kind 0 fails the whole list; no list name is known at top level, so the message ends
    // in two blanks.
    Append16(kindZero, 0);
    kindZero.resize(kindZero.size() + 16, 0);

    std::vector<uint8_t> textPastEnd;
    Append32(textPastEnd, 1);
    Append16(textPastEnd, 1);
    Append32(textPastEnd, 1);
    textPastEnd.push_back('t');
    Append16(textPastEnd, ptString);
    // A text length far beyond the image is refused instead of being read.
    Append32(textPastEnd, 0xFFFFFFF0u);
    textPastEnd.resize(textPastEnd.size() + 8, 'z');

    std::vector<uint8_t> noNul = textPastEnd;
    // The length and filler are replaced by a length of 2 and "hi!", so the byte where the text's
    // closing NUL belongs is '!'.
    noNul.resize(noNul.size() - 8 - 4);
    Append32(noNul, 2);
    noNul.push_back('h');
    noNul.push_back('i');
    noNul.push_back('!');

    std::vector<uint8_t> refTooLong;
    Append32(refTooLong, 1);
    // Kind 2 entries are fields; this one's reference length of 100 is refused with "Size
    // reference".
    Append16(refTooLong, 2);
    Append32(refTooLong, 1);
    refTooLong.push_back('f');
    Append16(refTooLong, ptBoolean);
    refTooLong.push_back(0);
    refTooLong.push_back(0);
    Append32(refTooLong, 100);
    refTooLong.resize(refTooLong.size() + 100, 'r');

    std::vector<uint8_t> hugeCount;
    Append32(hugeCount, 0x7FFFFFFF);

    struct Case {
        const char* What;
        std::vector<uint8_t> Image;
        std::string Message;
    } cases[] = {
        {"name length 300", nameTooLong, "Error loading parameter nr : 1"},
        {"entry kind 0", kindZero, "Error loading list  "},
        {"text longer than the image", textPastEnd, "Error loading parameter nr : 1"},
        {"text without its NUL", noNul, "Error loading parameter nr : 1"},
        {"reference of 100", refTooLong, "Size reference"},
        {"count beyond the image", hugeCount, "Error loading list  "},
        {"empty", {}, "Error loading list  "},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "Error loading parameter nr : 6"},
    };
    for (const Case& c : cases) {
        // Each case gets its own capture and list, so exactly one message is expected per case.
        TLispCapture capture;
        TVar_Col list;
        EXPECT_FALSE(ReadLispImage(c.Image, list)) << c.What;
        EXPECT_EQ(capture.Messages, std::vector<std::string>{c.Message}) << c.What;
    }
}

// An entry with a name length outside 1 to 255 is left out with its message;
// the entries after it are read.
TEST(LispImage, EntryWithABadNameLengthIsSkipped)
{
    // Builds a kind 1 entry: 16-bit kind, 32-bit name length, that many copies of Letter, the
    // number type code and the 8 bytes of the double.
    auto entry = [](std::vector<uint8_t>& Image, uint32_t NameLength, char Letter, double Value) {
        Append16(Image, 1);
        Append32(Image, NameLength);
        Image.resize(Image.size() + NameLength, static_cast<uint8_t>(Letter));
        Append16(Image, ptNumber);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&Value);
        Image.insert(Image.end(), bytes, bytes + 8);
    };
    for (uint32_t badLength : {0u, 256u, 300u}) {
        std::vector<uint8_t> image;
        Append32(image, 3);
        entry(image, 1, 'a', 1);
        entry(image, badLength, 'x', 2);
        entry(image, 1, 'b', 3);
        TLispCapture capture;
        TVar_Col list;
        // The read still answers false although the good entries around the bad one are kept.
        EXPECT_FALSE(ReadLispImage(image, list)) << badLength;
        EXPECT_EQ(capture.Messages, std::vector<std::string>{"Error loading parameter nr : 2"}) << badLength;
        ASSERT_EQ(list.Count(), 2) << badLength;
        EXPECT_EQ(list.FindAtom("a")->AsNumber(), 1);
        EXPECT_EQ(list.FindAtom("b")->AsNumber(), 3);
    }
}

TEST(LispImage, DamageInsideANestedListNamesTheLists)
{
    TVar_Col list;
    list.SetValue("buiten.binnen.x", TParam::NewNumber(1));
    std::vector<uint8_t> image = WriteLispImage(list);
    // The entry kind of "x" (after both list headers) becomes 0.
    size_t xKind = 4 + 2 + 4 + 6 + 2 + 4 + 2 + 4 + 6 + 2 + 4;
    image[xKind] = 0;
    TLispCapture capture;
    TVar_Col back;
    EXPECT_FALSE(ReadLispImage(image, back));
    // The message joins the names of the enclosing lists with no separator.
    EXPECT_EQ(capture.Messages, std::vector<std::string>{"Error loading list buitenbinnen "});
}

TEST(LispImage, NestingIsBounded)
{
    std::vector<uint8_t> image;
    // Each level is one kind 1 entry named "n" of type ptVarList; the chain is two levels deeper
    // than MaxLispImageDepth, and an empty count closes it.
    for (int i = 0; i < MaxLispImageDepth + 2; ++i) {
        Append32(image, 1);
        Append16(image, 1);
        Append32(image, 1);
        image.push_back('n');
        Append16(image, ptVarList);
    }
    Append32(image, 0);
    TLispCapture capture;
    TVar_Col back;
    EXPECT_FALSE(ReadLispImage(image, back));
    ASSERT_EQ(capture.Messages.size(), 1u);
    // Only the start of the message is checked, because the rest names the lists passed through.
    EXPECT_EQ(capture.Messages[0].rfind("Error loading list ", 0), 0u);
}
