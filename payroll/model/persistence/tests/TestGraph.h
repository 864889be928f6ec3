// A small registered object graph for the relational dataset writer and reader
// tests: roots (a relational class with a self relation, a weak back-reference,
// a one-to-one, a one-to-many and a many-to-many relation, and a blob) and
// leaves (written through their published properties; two leaves of one label
// are equal but distinct objects).
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelItem.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSerialization.h"

#include <string>
#include <vector>

class TkelNameOrderedSet;

class TLeaf : public TkelOrderedItem {
    RTL_DECLARE_CLASS(TLeaf)
public:
    TLeaf() = default;
    TLeaf(std::string Label, int32_t Size) : FLabel(std::move(Label)), FSize(Size) {}

    // By label: two leaves of one label are equal.
    TkelCompare CompareTo(rtl::TObject* obj) override;

    const std::string& GetLabel() const { return FLabel; }
    void SetLabel(const std::string& Value) { FLabel = Value; }
    int32_t GetSize() const { return FSize; }
    void SetSize(int32_t Value) { FSize = Value; }

private:
    std::string FLabel;
    int32_t FSize = 0;
};

class TRoot : public TkelItem, public virtual IkelRelationalSerializable {
    RTL_DECLARE_CLASS(TRoot)
public:
    TRoot() = default;
    explicit TRoot(std::string AName) : Name(std::move(AName)) {}

    bool IsEqual(rtl::TObject* obj) override { return obj == this; }
    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

    // Each held with one item reference.
    TRoot* AddChild(TRoot* Child);
    TLeaf* AddFriend(TLeaf* Friend);
    void SetPartner(TLeaf* Value) { Partner.Reset(Value); }

    std::string Name;
    int32_t Count = 0;
    double Amount = 0;
    bool Active = false;
    rtl::ItemRef<TkelDate> Born;
    std::string Notes;  // a blob
    rtl::ItemRef<TLeaf> Partner;
    rtl::ItemRef<TLeaf> Missing;  // never written
    TRoot* Parent = nullptr;      // weak: the parent holds the child
    std::vector<rtl::ItemRef<TRoot>> Children;
    std::vector<rtl::ItemRef<TLeaf>> Friends;
};

namespace dstest {

// Registers TRoot and TLeaf with the serialisation registry for its lifetime.
class TRegisteredGraphClasses {
public:
    TRegisteredGraphClasses();
    ~TRegisteredGraphClasses();
};

// Records every message handed to it.
class TRecordingLog : public TkelLog {
    RTL_DECLARE_CLASS(TRecordingLog)
public:
    void Log(const TkelMessage* Message) override;
    void WriteMessage(const TkelMessage&) override {}

    // "code origin: text" per message, in order.
    std::vector<std::string> Lines;
    // The lines of messages other than the entry and exit traces.
    std::vector<std::string> Problems() const;
    std::vector<int32_t> Codes;
};

// Every dataset of the set in name order: its name and fields (name, type,
// size), then one line per record with the values joined by "|".
std::string DumpDataSets(TkelNameOrderedSet* DataSets);

// The graph: Root "Anna" with partner leaf "Partner", children Bob (with child
// Dirk) and Cleo, friends Friend#1 and Friend#2 (equal labels, distinct
// objects); Cleo also befriends Friend#1. The caller drops the root with Free.
TRoot* MakeGraph();

}  // namespace dstest
