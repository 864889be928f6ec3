/*
 * Turns a variable list into a flat byte image and reads such an image back into a list. A list is
 * a 32-bit count followed by its entries; each entry holds a kind, a length-prefixed name, a type
 * code and a payload by type: a nested list, a length-prefixed NUL-terminated string, an 8-byte
 * double or a boolean byte. A field entry adds a flag byte and a length-prefixed reference. The
 * writer reserves its buffer from LispImageSize, whose arithmetic must match the layout Entry
 * writes. The reader checks each length against the bytes left, limits nesting depth, and reports
 * damage through ShowInformation with the names of the enclosing lists, which a process-wide stack
 * holds during a read.
 */
#include "LispImage.h"

#include "Handles.h"
#include "LispValues.h"
#include "MessageSeam.h"
#include "SysUtils.h"

#include <cstring>

namespace {

// The kind codes tell the reader whether a flag and a reference follow the payload.
constexpr int16_t EntryAtom = 1;
constexpr int16_t EntryField = 2;
constexpr uint32_t MaxNameLength = 255;
constexpr uint32_t MaxReferenceLength = 99;
// The smallest entry: kind, name length, one name byte, type code.
constexpr size_t MinEntrySize = 2 + 4 + 1 + 2;

// A function-local static, shared by every read and exposed through LispImageNameStack.
std::vector<std::string>& NameStack()
{
    static std::vector<std::string> stack;
    return stack;
}

// ---- writing

size_t PayloadSize(const TAtom& Atom)
{
    switch (Atom.TypeCode()) {
    case ptVarList: return LispImageSize(*Atom.AsVarList());
    // A string costs a length word, its bytes and a NUL: "abc" takes 4 + 3 + 1 = 8 bytes.
    case ptString: return 4 + Atom.AsString().size() + 1;
    case ptNumber: return 8;
    case ptBoolean: return 1;
    default: return 0;
    }
}

class TImageWriter {
public:
    explicit TImageWriter(size_t Size) { FData.reserve(Size); }

    void Int16(int16_t V) { Bytes(&V, 2); }
    void Int32(uint32_t V) { Bytes(&V, 4); }
    void Text(const std::string& S) { Bytes(S.data(), S.size()); }
    void Byte(uint8_t B) { FData.push_back(B); }
    void Double(double D) { Bytes(&D, 8); }

    void List(const TVar_Col& List);
    // Moves the buffer out, which leaves the writer empty.
    std::vector<uint8_t> Take() { return std::move(FData); }

private:
    // Integers are written little-endian (the machines this runs on are).
    void Bytes(const void* P, size_t N)
    {
        const size_t at = FData.size();
        FData.resize(at + N);
        std::memcpy(FData.data() + at, P, N);
    }
    void Entry(const TAtom& Atom);

    std::vector<uint8_t> FData;
};

void TImageWriter::List(const TVar_Col& List)
{
    Int32(static_cast<uint32_t>(List.Count()));
    for (int32_t i = 0; i < List.Count(); ++i)
        Entry(*List.Items(i));
}

void TImageWriter::Entry(const TAtom& Atom)
{
    const auto* field = dynamic_cast<const TLispField*>(&Atom);
    const std::string& name = Atom.Name();
    // An empty name, or one of 255 bytes or more, is only reported; it is still written as it is.
    if (name.empty() || name.size() >= MaxNameLength)
        rtl::ShowInformation(rtl::IntToStr(static_cast<int64_t>(name.size())) + " " + name);
    Int16(field ? EntryField : EntryAtom);
    Int32(static_cast<uint32_t>(name.size()));
    Text(name);
    Int16(Atom.TypeCode());
    switch (Atom.TypeCode()) {
    case ptVarList: List(*Atom.AsVarList()); break;
    case ptString:
        Int32(static_cast<uint32_t>(Atom.AsString().size()));
        Text(Atom.AsString());
        Byte(0);
        break;
    case ptNumber: Double(Atom.AsNumber()); break;
    case ptBoolean: Byte(Atom.AsBoolean() ? 1 : 0); break;
    default: break;
    }
    if (!field)
        return;
    // An empty reference is reported but written with length 0.
    if (field->Reference().empty())
        rtl::ShowInformation("Length ref = 0");
    Byte(field->Flag());
    Int32(static_cast<uint32_t>(field->Reference().size()));
    Text(field->Reference());
}

// ---- reading

class TImageReader {
public:
    TImageReader(const uint8_t* Data, size_t Size) : FData(Data), FLeft(Size) {}

    // Reads a list into List; false at damage (already reported).
    bool List(TVar_Col& List, int32_t Depth);
    // An entry was left out (reported) and reading went on.
    bool Skipped() const { return FSkipped; }

private:
    bool Bytes(void* Out, size_t N)
    {
        // A short read leaves the position unchanged.
        if (N > FLeft)
            return false;
        if (N > 0)
            std::memcpy(Out, FData, N);
        FData += N;
        FLeft -= N;
        return true;
    }
    bool Int16(int16_t& V) { return Bytes(&V, 2); }
    bool Int32(uint32_t& V) { return Bytes(&V, 4); }
    bool Text(std::string& S, size_t N)
    {
        if (N > FLeft)
            return false;
        S.assign(reinterpret_cast<const char*>(FData), N);
        FData += N;
        FLeft -= N;
        return true;
    }
    bool Entry(TVar_Col& List, int32_t Number, int32_t Depth);
    bool Payload(TAtom& Atom, int32_t Depth);
    bool ListDamage();
    bool EntryDamage(int32_t Number);

    const uint8_t* FData;
    size_t FLeft;
    std::string FLastName;
    bool FSkipped = false;
};

bool TImageReader::ListDamage()
{
    std::string names;
    for (const std::string& n : NameStack())
        names += n;
    rtl::ShowInformation("Error loading list " + names + " " + FLastName);
    return false;
}

bool TImageReader::EntryDamage(int32_t Number)
{
    rtl::ShowInformation("Error loading parameter nr : " + rtl::IntToStr(Number));
    return false;
}

bool TImageReader::List(TVar_Col& List, int32_t Depth)
{
    uint32_t count = 0;
    // Each entry needs at least MinEntrySize (9) bytes, so a count above the bytes left divided by
    // 9 cannot be genuine. For example, 40 bytes left allow at most 4 entries. This stops a
    // damaged count from driving a long loop, and the depth check bounds nesting.
    if (Depth > MaxLispImageDepth || !Int32(count) || count > FLeft / MinEntrySize)
        return ListDamage();
    for (uint32_t i = 0; i < count; ++i) {
        if (!Entry(List, static_cast<int32_t>(i) + 1, Depth))
            return false;
    }
    return true;
}

bool TImageReader::Entry(TVar_Col& List, int32_t Number, int32_t Depth)
{
    int16_t kind = 0;
    // An unknown kind counts as list damage, because the stream position can no longer be trusted.
    if (!Int16(kind) || (kind != EntryAtom && kind != EntryField))
        return ListDamage();
    uint32_t nameLength = 0;
    std::string name;
    int16_t code = 0;
    if (!Int32(nameLength) || !Text(name, nameLength) || !Int16(code))
        return EntryDamage(Number);
    // A name length outside 1 to 255 spoils only its own entry: the entry is
    // read past, reported and left out, and the entries after it are read.
    const bool badName = nameLength < 1 || nameLength > MaxNameLength;
    // The atom exists before its payload is read, because Payload fills it in. Owned frees it on
    // every early return.
    rtl::Owned<TAtom> atom(kind == EntryField ? new TLispField(name, code) : new TAtom(name, code));
    if (!Payload(*atom, Depth))
        return code == ptVarList ? false : EntryDamage(Number);  // a nested list reported its own damage
    if (auto* field = dynamic_cast<TLispField*>(atom.Get())) {
        uint8_t flag = 0;
        uint32_t refLength = 0;
        if (!Bytes(&flag, 1) || !Int32(refLength))
            return EntryDamage(Number);
        // A reference over 99 bytes stops the read without an entry report.
        if (refLength > MaxReferenceLength) {
            rtl::ShowInformation("Size reference");
            return false;
        }
        std::string reference;
        if (!Text(reference, refLength))
            return EntryDamage(Number);
        field->SetFlag(flag);
        field->SetReference(reference);
    }
    // A bad-name entry is read to its end, so the next entry starts at the right place. Skipped
    // still makes ReadLispImage fail, even though the later entries are loaded.
    if (badName) {
        EntryDamage(Number);
        FSkipped = true;
        return true;
    }
    // The last name loaded is quoted in list-damage reports to show where the damage begins.
    FLastName = name;
    List.AddOrReplace(atom.Release());
    return true;
}

bool TImageReader::Payload(TAtom& Atom, int32_t Depth)
{
    switch (Atom.TypeCode()) {
    case ptVarList: {
        // The name is pushed before the nested read and popped after it, so the stack holds the
        // path of enclosing lists during that read.
        NameStack().push_back(Atom.Name());
        bool ok = List(*Atom.AsVarList(), Depth + 1);
        NameStack().pop_back();
        return ok;
    }
    case ptString: {
        uint32_t length = 0;
        std::string text;
        uint8_t nul = 1;
        // The check length < FLeft leaves room for the terminator, which must be a zero byte.
        if (!Int32(length) || length >= FLeft || !Text(text, length) || !Bytes(&nul, 1) || nul != 0)
            return false;
        Atom.SetString(text);
        return true;
    }
    case ptNumber: {
        double value = 0;
        if (!Bytes(&value, 8))
            return false;
        Atom.SetNumber(value);
        return true;
    }
    case ptBoolean: {
        uint8_t value = 0;
        if (!Bytes(&value, 1))
            return false;
        // Only the byte 1 reads as true; every other byte reads as false.
        Atom.SetBoolean(value == 1);
        return true;
    }
    default: return true;
    }
}

}  // namespace

size_t LispImageSize(const TAtom& Atom)
{
    // Kind 2 + name length 4 + name + type code 2 + payload, plus flag 1 + reference length 4 +
    // reference for a field. A number atom named "AB" takes 2 + 4 + 2 + 2 + 8 = 18 bytes.
    size_t size = 2 + 4 + Atom.Name().size() + 2 + PayloadSize(Atom);
    if (const auto* field = dynamic_cast<const TLispField*>(&Atom))
        size += 1 + 4 + field->Reference().size();
    return size;
}

size_t LispImageSize(const TVar_Col& List)
{
    size_t size = 4;
    for (int32_t i = 0; i < List.Count(); ++i)
        size += LispImageSize(*List.Items(i));
    return size;
}

std::vector<uint8_t> WriteLispImage(const TVar_Col& List)
{
    TImageWriter writer(LispImageSize(List));
    writer.List(List);
    return writer.Take();
}

bool ReadLispImage(const uint8_t* Data, size_t Size, TVar_Col& List)
{
    // Entries read before any damage stay in List. The result is true only when the whole image
    // was read and no entry was skipped.
    NameStack().clear();
    TImageReader reader(Data, Size);
    bool ok = reader.List(List, 0);
    NameStack().clear();
    return ok && !reader.Skipped();
}

bool ReadLispImage(const std::vector<uint8_t>& Image, TVar_Col& List)
{
    return ReadLispImage(Image.data(), Image.size(), List);
}

// ReadLispImage clears the stack on both ends, so it is empty outside a read.
const std::vector<std::string>& LispImageNameStack()
{
    return NameStack();
}
