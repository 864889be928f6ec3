/*
 * Tests for the serialization framework. Most tests run published-property walks against stub
 * relational writers and readers, or round-trip objects and lists through the binary writer and
 * reader over memory streams. TRecordingRelationalWriter turns each Define or Write call into one
 * text line, so a test can compare the exact sequence a walk produces. TFixedRelationalReader
 * answers every native property read with a constant and records the names it was asked for. The
 * fixture registers the sample classes before each test and unregisters them afterwards, so
 * lookups by class name work. Logged problems are checked through TRecordingLog by code, text,
 * origin and message type.
 */
#include "ClassBuilder.h"
#include "SerializationTestSupport.h"
#include "Streams.h"
#include "kelBinarySerialization.h"
#include "kelCounterStack.h"
#include "kelObjectRegistry.h"
#include "kelSerialization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sertest;

namespace sertest_framework {

// Registered to show that a class without a bare instance cannot be read.
class TAbstractShape : public TkelItem {
    RTL_DECLARE_CLASS(TAbstractShape)
public:
    // The pure virtual Draw is what makes the class abstract, so no bare instance of it can be
    // constructed.
    virtual void Draw() = 0;
};
RTL_IMPLEMENT_CLASS(TAbstractShape, TkelItem)

}  // namespace sertest_framework

using sertest_framework::TAbstractShape;

namespace {

// A relational writer that records the calls the framework makes.
class TRecordingRelationalWriter : public TkelRelationalSerializationWriter {
    RTL_DECLARE_CLASS(TRecordingRelationalWriter)
public:
    explicit TRecordingRelationalWriter(TkelLog* Log) : TkelRelationalSerializationWriter(Log) {}

    // One entry per call, in call order: "Kind Name=Value" for writes and "DefineKind Name [Size]"
    // for definitions. Tests compare the whole vector, so both order and spelling matter.
    std::vector<std::string> Calls;

    void WriteObject(const std::string& Name, rtl::TObject*) override { Add("WriteObject " + Name); }
    // The id goes after the name, so a call through this overload can be told apart from one
    // through the id-less overload.
    void WriteObject(const std::string& Name, rtl::TObject*, int32_t Id) override
    {
        Add("WriteObject " + Name + " " + std::to_string(Id));
    }
    void WriteStringProperty(const std::string& Name, const std::string& Value) override
    {
        Add("String " + Name + "=" + Value);
    }
    void WriteWideStringProperty(const std::string& Name, const std::u16string& Value) override
    {
        // Only the code-unit count is recorded, because a std::u16string cannot be appended to a
        // std::string directly; for example, u"w" is recorded as "=1".
        Add("WideString " + Name + "=" + std::to_string(Value.size()));
    }
    void WriteCharProperty(const std::string& Name, char Value) override
    {
        Add("Char " + Name + "=" + std::string(1, Value));
    }
    void WriteBooleanProperty(const std::string& Name, bool Value) override
    {
        Add("Boolean " + Name + "=" + (Value ? "true" : "false"));
    }
    void WriteEnumProperty(const std::string& Name, int32_t Value) override
    {
        Add("Enum " + Name + "=" + std::to_string(Value));
    }
    void WriteIntegerProperty(const std::string& Name, int32_t Value) override
    {
        Add("Integer " + Name + "=" + std::to_string(Value));
    }
    void WriteInt64Property(const std::string& Name, int64_t Value) override
    {
        Add("Int64 " + Name + "=" + std::to_string(Value));
    }
    void WriteRealProperty(const std::string& Name, double Value) override
    {
        // std::to_string prints a double with six decimals, so 2.5 is recorded as "Real
        // Name=2.500000".
        Add("Real " + Name + "=" + std::to_string(Value));
    }
    void Flush() override {}
    void DefineStringProperty(const std::string& Name, int32_t Size) override
    {
        Add("DefineString " + Name + " " + std::to_string(Size));
    }
    void DefineWideStringProperty(const std::string& Name, int32_t Size) override
    {
        Add("DefineWideString " + Name + " " + std::to_string(Size));
    }
    void DefineCharProperty(const std::string& Name) override { Add("DefineChar " + Name); }
    void DefineBooleanProperty(const std::string& Name) override { Add("DefineBoolean " + Name); }
    void DefineEnumProperty(const std::string& Name) override { Add("DefineEnum " + Name); }
    void DefineIntegerProperty(const std::string& Name) override { Add("DefineInteger " + Name); }
    void DefineInt64Property(const std::string& Name) override { Add("DefineInt64 " + Name); }
    void DefineRealProperty(const std::string& Name) override { Add("DefineReal " + Name); }
    // Date, time, blob and relation calls are accepted but leave nothing in Calls, so the tests
    // see only native-kind calls.
    void DefineDateProperty(const std::string&) override {}
    void DefineTimeProperty(const std::string&) override {}
    void DefineDateTimeProperty(const std::string&) override {}
    void DefineBlobProperty(const std::string&) override {}
    void WriteDateProperty(const std::string&, TkelDate*) override {}
    void WriteTimeProperty(const std::string&, TkelTime*) override {}
    void WriteDateTimeProperty(const std::string&, TkelDateTime*) override {}
    void WriteBlobProperty(const std::string&, rtl::TStream*) override {}
    void DefineOneToOneRelation(const std::string&, const rtl::ClassInfo*) override {}
    void DefineOneToManyRelation(const std::string&, const rtl::ClassInfo*) override {}
    void DefineManyToOneRelation(const std::string&, const rtl::ClassInfo*) override {}
    void DefineManyToManyRelation(const std::string&, const rtl::ClassInfo*) override {}
    void WriteOneToOneRelation(const std::string&, rtl::TObject*) override {}
    void WriteOneToOneRelation(const std::string&, rtl::TObject*, int32_t) override {}
    void BeginWriteOneToManyRelation(const std::string&) override {}
    void WriteOneToManyRelationElement(rtl::TObject*) override {}
    void WriteOneToManyRelationElement(rtl::TObject*, int32_t) override {}
    void EndWriteOneToManyRelation() override {}
    void BeginWriteManyToManyRelation(const std::string&) override {}
    void WriteManyToManyRelationElement(rtl::TObject*) override {}
    void WriteManyToManyRelationElement(rtl::TObject*, int32_t) override {}
    void EndWriteManyToManyRelation() override {}

private:
    void Add(std::string Call) { Calls.push_back(std::move(Call)); }
};
RTL_IMPLEMENT_CLASS(TRecordingRelationalWriter, TkelRelationalSerializationWriter)

// A relational reader that answers every property read with a fixed value.
class TFixedRelationalReader : public TkelRelationalSerializationReader {
    RTL_DECLARE_CLASS(TFixedRelationalReader)
public:
    explicit TFixedRelationalReader(TkelLog* Log) : TkelRelationalSerializationReader(Log) {}

    // Names of the properties read, in order. Its size shows how many properties a read walk
    // actually visited.
    std::vector<std::string> Reads;

    rtl::TObject* ReadObject(const std::string&) override { return nullptr; }
    std::string ReadStringProperty(const std::string& Name) override { return Note(Name, std::string("text")); }
    std::u16string ReadWideStringProperty(const std::string& Name) override { return Note(Name, std::u16string(u"w")); }
    char ReadCharProperty(const std::string& Name) override { return Note(Name, 'c'); }
    bool ReadBooleanProperty(const std::string& Name) override { return Note(Name, true); }
    int32_t ReadEnumProperty(const std::string& Name) override { return Note(Name, 1); }
    int32_t ReadIntegerProperty(const std::string& Name) override { return Note(Name, 42); }
    // The value lies above the int32 range, so a read that went through 32 bits would not match
    // the expected Big.
    int64_t ReadInt64Property(const std::string& Name) override { return Note(Name, int64_t{1} << 40); }
    // 2.5 is exact as a float too, so Single compares equal to 2.5f. Money is expected as
    // FromRaw(25000) after this same read.
    double ReadRealProperty(const std::string& Name) override { return Note(Name, 2.5); }
    TkelDate* ReadDateProperty(const std::string&) override { return nullptr; }
    TkelTime* ReadTimeProperty(const std::string&) override { return nullptr; }
    TkelDateTime* ReadDateTimeProperty(const std::string&) override { return nullptr; }
    void ReadBlobProperty(const std::string&, rtl::TStream*) override {}
    rtl::TObject* ReadOneToOneRelation(const std::string&, const rtl::ClassInfo*) override { return nullptr; }
    void BeginReadOneToManyRelation(const std::string&, const rtl::ClassInfo*) override {}
    rtl::TObject* ReadOneToManyRelationElement() override { return nullptr; }
    // Returning true ends every relation read at once, so any element loop reads no elements.
    bool EndReadOneToManyRelation() override { return true; }
    void BeginReadManyToManyRelation(const std::string&, const rtl::ClassInfo*) override {}
    rtl::TObject* ReadManyToManyRelation() override { return nullptr; }
    bool EndReadManyToManyRelation() override { return true; }

private:
    // Records the property name and returns the value unchanged, which keeps each Read override to
    // one line.
    template <class T>
    T Note(const std::string& Name, T Value)
    {
        Reads.push_back(Name);
        return Value;
    }
};
RTL_IMPLEMENT_CLASS(TFixedRelationalReader, TkelRelationalSerializationReader)

class Serialization : public ::testing::Test {
protected:
    // Registration lets names such as "TSample" resolve to classes; TearDown removes them again so
    // no test depends on state left by another.
    void SetUp() override { RegisterTestClasses(); }
    void TearDown() override { UnregisterTestClasses(); }
};

// The definition walk emits one Define call per native-kind property, in declaration order. Single
// and Money both become DefineReal, and both string kinds get size 128. The three class-typed
// properties are logged as errors instead of being defined.
TEST_F(Serialization, RelationalDefinitionMapsEachNativeKindAndReportsTheRest)
{
    TRecordingLog log;
    Owned<TRecordingRelationalWriter> writer(rtl::New<TRecordingRelationalWriter>(&log));
    Owned<TSample> sample(rtl::New<TSample>());
    writer->DefinePublishedProperties(sample.Get());
    EXPECT_EQ(writer->Calls, (std::vector<std::string>{
                                 "DefineString Text 128", "DefineWideString Wide 128", "DefineChar Letter",
                                 "DefineBoolean Flag", "DefineEnum Shade", "DefineInteger Count", "DefineInt64 Big",
                                 "DefineReal Ratio", "DefineReal Single", "DefineReal Money"}));
    // The three class-typed properties are not definable.
    ASSERT_EQ(log.Count(1332), 3);
    // Find returns the first matching entry, so the text names Child, the first of the three
    // class-typed properties in declaration order.
    EXPECT_EQ(log.Find(1332)->Text, "Cannot write property: type 'TSample' not supported for property 'Child'.");
    EXPECT_EQ(log.Find(1332)->Origin, "TRecordingRelationalWriter.DefinePublishedProperties()");
    EXPECT_TRUE(writer->HasErrors());
}

// Unlike the definition walk, the write walk drops Child, Other and Peer without logging, even
// when Child is set: 13 properties give 10 calls.
TEST_F(Serialization, RelationalWriteSkipsClassTypesSilently)
{
    TRecordingLog log;
    Owned<TRecordingRelationalWriter> writer(rtl::New<TRecordingRelationalWriter>(&log));
    Owned<TSample> sample(rtl::New<TSample>());
    sample->Text = "t";
    sample->Letter = 'L';
    sample->Shade = TShade::shMedium;
    sample->SetChild(rtl::New<TSample>());
    writer->WritePublishedProperties(sample.Get());
    EXPECT_EQ(writer->Calls.size(), 10u);
    // Indices follow declaration order: 0 Text, 1 Wide, 2 Letter, 3 Flag, 4 Shade.
    EXPECT_EQ(writer->Calls[0], "String Text=t");
    EXPECT_EQ(writer->Calls[2], "Char Letter=L");
    // Enums are written as ordinals; shMedium is ordinal 1 in the TShade names list.
    EXPECT_EQ(writer->Calls[4], "Enum Shade=1");
    EXPECT_TRUE(log.Entries.empty());
    EXPECT_FALSE(writer->HasErrors());
}

// TPartial's Name has a getter and no setter, so the walk skips it with a debug-level 1330 entry
// that does not count as an error. The set-typed Styles is passed over here without any entry, so
// 1330 is the only code logged.
TEST_F(Serialization, PropertyWithoutBothAccessorsIsSkippedWithADebugTrace)
{
    TRecordingLog log;
    Owned<TRecordingRelationalWriter> writer(rtl::New<TRecordingRelationalWriter>(&log));
    Owned<TPartial> partial(rtl::New<TPartial>());
    partial->Value = 3;
    writer->WritePublishedProperties(partial.Get());
    EXPECT_EQ(writer->Calls, (std::vector<std::string>{"Integer Value=3"}));
    ASSERT_EQ(log.Codes(), (std::vector<int32_t>{1330}));
    EXPECT_EQ(log.Entries[0].Text, "Writer : not writing property 'Name' : property is not readable and writeable.");
    EXPECT_EQ(log.Entries[0].Type, mtkDebug);
    EXPECT_FALSE(writer->HasErrors());
}

// Each native kind is read and stored: ordinal 1 becomes shMedium, 2.5 is narrowed into Single,
// and Money receives raw 25000.
TEST_F(Serialization, RelationalReadStoresEachNativeKind)
{
    TRecordingLog log;
    Owned<TFixedRelationalReader> reader(rtl::New<TFixedRelationalReader>(&log));
    Owned<TSample> sample(rtl::New<TSample>());
    reader->ReadPublishedProperties(sample.Get());
    EXPECT_EQ(sample->Text, "text");
    EXPECT_EQ(sample->Wide, u"w");
    EXPECT_EQ(sample->Letter, 'c');
    EXPECT_TRUE(sample->Flag);
    EXPECT_EQ(sample->Shade, TShade::shMedium);
    EXPECT_EQ(sample->Count, 42);
    EXPECT_EQ(sample->Big, int64_t{1} << 40);
    EXPECT_EQ(sample->Ratio, 2.5);
    EXPECT_EQ(sample->Single, 2.5f);
    EXPECT_EQ(sample->Money, rtl::Currency::FromRaw(25000));
    // Ten reads for thirteen properties, so Child, Other and Peer are never requested.
    EXPECT_EQ(reader->Reads.size(), 10u);  // the object properties are not read
    EXPECT_TRUE(log.Entries.empty());
}

// The uniform binary walk reports both skipped properties, each on write and on read: the
// getter-only Name (1330 on write, 3150 on read) and the unsupported Styles (1332 on write, 3526
// on read). Value still round-trips.
TEST_F(Serialization, UniformWalkReportsUnreadableAndUnsupportedProperties)
{
    TRecordingLog writeLog;
    Owned<TPartial> partial(rtl::New<TPartial>());
    partial->Value = 11;
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), &writeLog, false, 64));
    // Clearing here means the counts below cover only WriteObject and Flush, whatever the
    // constructor logged.
    writeLog.Entries.clear();
    writer->WriteObject("P", partial.Get());
    writer->Flush();
    EXPECT_EQ(writeLog.Count(1330), 1);
    ASSERT_EQ(writeLog.Count(1332), 1);
    EXPECT_EQ(writeLog.Find(1332)->Text, "Cannot write property: type 'TStyles' not supported for property 'Styles'.");
    EXPECT_EQ(writeLog.Find(1332)->Type, mtkError);
    EXPECT_TRUE(writer->HasErrors());

    TRecordingLog readLog;
    // The reader must start at the beginning of what the writer produced.
    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), &readLog, 64));
    Owned<TPartial> copy(rtl::As<TPartial>(reader->ReadObject("P")));
    EXPECT_EQ(copy->Value, 11);
    EXPECT_EQ(readLog.Count(3150), 1);
    ASSERT_EQ(readLog.Count(3526), 1);
    EXPECT_EQ(readLog.Find(3526)->Text, "Cannot read property: type 'TStyles' not supported for property 'Styles'.");
    EXPECT_EQ(readLog.Find(3526)->Origin, "TkelBinaryReader.ReadPublishedProperties()");
}

// A nil object property survives the round trip as nil, and the other properties still arrive. No
// log is passed to either side.
TEST_F(Serialization, NilObjectPropertyReadsBackAsNil)
{
    Owned<TLink> link(rtl::New<TLink>());
    link->Number = 4;
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, true, 64));
    writer->WriteObject("L", link.Get());
    writer->Flush();
    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 64));
    Owned<TLink> copy(rtl::As<TLink>(reader->ReadObject("L")));
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->Number, 4);
    EXPECT_FALSE(reader->HasErrors());
}

// CreateObject builds only classes registered under the exact name given. An unknown name and an
// abstract class each give nullptr and one 3522 entry.
TEST_F(Serialization, CreateObjectMakesBareInstancesOfRegisteredClassesOnly)
{
    TRecordingLog log;
    Owned<TFixedRelationalReader> reader(rtl::New<TFixedRelationalReader>(&log));
    Owned<rtl::TObject> obj(reader->CreateObject("TSample"));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassName(), "TSample");
    EXPECT_EQ(reader->CreateObject("tsample"), nullptr);  // names match exactly
    EXPECT_EQ(log.Count(3522), 1);

    // The abstract class is registered only around this one call, so it is gone again before
    // TearDown and before later tests run.
    GetClassRegistry()->RegisterClass(TAbstractShape::StaticClass());
    EXPECT_EQ(reader->CreateObject("TAbstractShape"), nullptr);
    GetClassRegistry()->UnregisterClass(TAbstractShape::StaticClass());
    EXPECT_EQ(log.Count(3522), 2);
    EXPECT_TRUE(reader->HasErrors());
}

// Element names come from a per-list counter. The nested list restarts at elt_0, while in the
// outer list the nested list itself takes index 1, so the next outer element is elt_2. The
// writer's false flag matches StreamHeader(false) in the expected bytes.
TEST_F(Serialization, NestedListCountsAsOneElementOfItsList)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 64));
    writer->BeginWriteList("L");
    writer->WriteIntegerElement(1);
    writer->BeginWriteNestedList();
    writer->WriteIntegerElement(2);
    writer->EndWriteNestedList();
    writer->WriteIntegerElement(3);
    writer->EndWriteList();
    writer->Flush();

    Bytes expected;
    expected.StreamHeader(false).Block(0x60, "L").Block(0x47, "elt_0").Int32(1);
    expected.Block(0x60, "").Block(0x47, "elt_0").Int32(2).Byte(0x80);
    expected.Block(0x47, "elt_2").Int32(3).Byte(0x80);
    EXPECT_EQ(Hex(StreamBytes(stream.Get())), Hex(expected.Data()));

    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 64));
    // EndReadList is asked before each element and returns false while elements remain.
    // BeginReadNestedList takes the place of an element read, and EndReadNestedList closes only
    // the inner list.
    reader->BeginReadList("L");
    EXPECT_FALSE(reader->EndReadList());
    EXPECT_EQ(reader->ReadIntegerElement(), 1);
    EXPECT_FALSE(reader->EndReadList());
    reader->BeginReadNestedList();
    EXPECT_FALSE(reader->EndReadNestedList());
    EXPECT_EQ(reader->ReadIntegerElement(), 2);
    EXPECT_TRUE(reader->EndReadNestedList());
    EXPECT_FALSE(reader->EndReadList());
    EXPECT_EQ(reader->ReadIntegerElement(), 3);
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_FALSE(reader->HasErrors());
}

// The emoji lies outside the basic plane, so it needs a surrogate pair in UTF-16. 0.1 is compared
// exactly, so reals must come back bit for bit.
TEST_F(Serialization, EveryKindOfElementRoundTrips)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 3));
    writer->BeginWriteList("E");
    writer->WriteStringElement("s");
    writer->WriteWideStringElement(u"\U0001F600");
    writer->WriteCharElement('c');
    writer->WriteBooleanElement(true);
    writer->WriteEnumElement(2);
    writer->WriteIntegerElement(-7);
    writer->WriteInt64Element(-(int64_t{1} << 50));
    writer->WriteRealElement(0.1);
    writer->EndWriteList();
    writer->Flush();

    stream->SetPosition(0);
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), nullptr, 3));
    reader->BeginReadList("E");
    EXPECT_EQ(reader->ReadStringElement(), "s");
    EXPECT_EQ(reader->ReadWideStringElement(), u"\U0001F600");
    EXPECT_EQ(reader->ReadCharElement(), 'c');
    EXPECT_TRUE(reader->ReadBooleanElement());
    EXPECT_EQ(reader->ReadEnumElement(), 2);
    EXPECT_EQ(reader->ReadIntegerElement(), -7);
    EXPECT_EQ(reader->ReadInt64Element(), -(int64_t{1} << 50));
    EXPECT_EQ(reader->ReadRealElement(), 0.1);
    EXPECT_TRUE(reader->EndReadList());
    EXPECT_FALSE(reader->HasErrors());
}

// Reading an integer where a string was written returns 0 and logs 3546. The top counter still
// moves to 1, so the next read would address the following element.
TEST_F(Serialization, ElementOfTheWrongKindGivesTheDefaultAndMovesOn)
{
    Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    Owned<TkelBinaryWriter> writer(rtl::New<TkelBinaryWriter>(stream.Get(), nullptr, false, 64));
    writer->BeginWriteList("E");
    writer->WriteStringElement("s");
    writer->EndWriteList();
    writer->Flush();
    stream->SetPosition(0);
    TRecordingLog log;
    Owned<TkelBinaryReader> reader(rtl::New<TkelBinaryReader>(stream.Get(), &log, 64));
    reader->BeginReadList("E");
    EXPECT_EQ(reader->ReadIntegerElement(), 0);
    EXPECT_EQ(log.Count(3546), 1);
    EXPECT_EQ(reader->CounterStack()->TopCounter(), 1);
    EXPECT_TRUE(reader->HasErrors());
}

// The getters return the name, relation type and both classes exactly as they were passed to the
// constructor.
TEST_F(Serialization, RelationKeepsItsDeclaration)
{
    Owned<TkelRelation> relation(
        rtl::New<TkelRelation>("Children", rtOneToMany, &TSample::StaticClass(), &TLink::StaticClass()));
    EXPECT_EQ(relation->GetName(), "Children");
    EXPECT_EQ(relation->RelationType(), rtOneToMany);
    EXPECT_EQ(relation->SourceClass(), &TSample::StaticClass());
    EXPECT_EQ(relation->DestinationClass(), &TLink::StaticClass());
    Owned<TkelRelation> other(rtl::New<TkelRelation>("Alpha", rtOneToOne, nullptr, nullptr));
    // The other relation differs from the first in name, type and classes; the test only fixes
    // that it compares as smaller.
    EXPECT_EQ(other->CompareTo(relation.Get()), cmpSmaller);
}

TEST_F(Serialization, InterfacesAreFoundOnImplementingObjects)
{
    Owned<TCustom> custom(rtl::New<TCustom>());
    EXPECT_NE(rtl::Query<IkelCustomSerializable>(static_cast<rtl::TObject*>(custom.Get())), nullptr);
    Owned<TSample> sample(rtl::New<TSample>());
    EXPECT_EQ(rtl::Query<IkelCustomSerializable>(static_cast<rtl::TObject*>(sample.Get())), nullptr);
    // Pinning the first field of each interface id means any change to an id fails here.
    EXPECT_EQ(IkelCustomSerializable::IID.d1, 0x4704E51Du);
    EXPECT_EQ(IkelRelationalSerializable::IID.d1, 0x0C240369u);
}

}  // namespace
