// Data items: model objects kept one per row of a database table. An item has
// an integer identifier, a row state that tells Post which statement to run,
// its own query on the library's default database, and a data structure
// (un_DataStructure.h) that builds its statements; the item binds its values
// as the statements' parameters (AssignParams).
//
// TStructuredDataItem takes its structure from outside (IStructuredDataItem);
// TCoreDataItem (un_CoreDataItem.h) makes its own.
#pragma once

#include "kelItem.h"

#include <cstdint>

namespace db {
class TDataSet;
}
namespace rtl {
class TStrings;
}
class TDataStructure;
class TUniKvQuery;

enum TRowState : uint8_t { rsNew = 0, rsModified = 1, rsDeleted = 2, rsUnchanged = 3 };

class TDataItem;

class IDataItem : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x8490DAF0, 0x7393, 0x4866, {0x96, 0x08, 0xF7, 0xF8, 0x09, 0xC4, 0x71, 0xB7}};

    virtual void Post() = 0;
    virtual TRowState GetState() const = 0;
    virtual TDataItem* SetState(TRowState State) = 0;
    virtual int32_t GetID() const = 0;
    virtual void SetID(int32_t Value) = 0;
    virtual void ReadFromDataSet(db::TDataSet* DataSet) = 0;
    virtual void WriteToDataSet(db::TDataSet* DataSet) = 0;
};

// Published: ID. Create descendants with rtl::New: construction ends with the
// virtual Initialize.
class TDataItem : public TkelOrderedItem, public virtual IDataItem {
    RTL_DECLARE_CLASS(TDataItem)
    RTL_NEW_ONLY
public:
    // State rsUnchanged, identifier -1, a forward-only query bound to the
    // default database name.
    TDataItem();
    ~TDataItem() override;
    // Initialize.
    void AfterConstruction() override;
    // Finalize, then the query goes.
    void BeforeDestruction() override;

    virtual void Initialize() = 0;
    virtual void Finalize() = 0;
    // Binds the item's values to the parameters of the loaded statement.
    virtual void AssignParams(TUniKvQuery* Query) = 0;
    int32_t GetID() const override { return FID; }
    void SetID(int32_t Value) override { FID = Value; }
    // A new identifier from the structure's generator, then the insert statement.
    virtual void Insert();
    virtual void Update();
    // The delete statement with the key parameter set to the identifier.
    virtual void Delete();
    // By the row state: rsNew Insert, rsModified Update, rsDeleted Delete,
    // rsUnchanged nothing; the state is rsUnchanged afterwards (a database
    // error leaves it as it was).
    void Post() override;
    void ReadFromDataSet(db::TDataSet* DataSet) override = 0;
    void WriteToDataSet(db::TDataSet* DataSet) override = 0;

    TRowState GetState() const override { return FState; }
    TDataItem* SetState(TRowState State) override;

    TUniKvQuery* Query() const { return FQuery; }
    // The structure the statements come from; the item neither makes nor frees it.
    TDataStructure* Structure() const { return FStructure; }

protected:
    void SetStructureRef(TDataStructure* Value) { FStructure = Value; }

private:
    // Loads Statement into the own query and runs it, after Bind has set the
    // parameters.
    template <class BindFn>
    void Execute(const rtl::TStrings* Statement, BindFn&& Bind);

    TRowState FState = rsUnchanged;
    int32_t FID = -1;
    TUniKvQuery* FQuery = nullptr;
    TDataStructure* FStructure = nullptr;
};

class IStructuredDataItem : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0xDC37345A, 0x8D75, 0x4375, {0x81, 0xF6, 0x8E, 0x43, 0xDF, 0x45, 0x8B, 0x5D}};

    virtual TDataStructure* GetStructure() = 0;
    virtual void SetStructure(TDataStructure* Structure) = 0;
};

// A data item whose structure its creator hands in (and keeps: the item does
// not free it).
class TStructuredDataItem : public TDataItem, public virtual IStructuredDataItem {
    RTL_DECLARE_CLASS(TStructuredDataItem)
public:
    using TDataItem::TDataItem;

    // No structure until one is set.
    void Initialize() override;
    TDataStructure* GetStructure() override { return Structure(); }
    void SetStructure(TDataStructure* Value) override { SetStructureRef(Value); }
};
