// The memory dataset: a dataset whose records live only in memory. Its structure
// comes from its persistent fields or, without them, from its FieldDefs;
// CreateDataSet (or Open) starts it empty, Close throws the records away.
#pragma once

#include "DataSet.h"

#include <map>

namespace db {

// Writes the recorded changes of a memory dataset elsewhere (Resolve). Values
// are those of the record's newest version, by field index; Original is the
// version last accepted (loaded or check-pointed), nil for an inserted record.
class TMemDeltaHandler {
public:
    virtual ~TMemDeltaHandler() = default;
    virtual void InsertRecord(const TRecordBuffer& Values) = 0;
    virtual void DeleteRecord(const TRecordBuffer& Values, const TRecordBuffer& Original) = 0;
    virtual void ModifyRecord(const TRecordBuffer& Values, const TRecordBuffer& Original) = 0;
};

class TMemDataSet : public TDataSet {
    RTL_DECLARE_CLASS(TMemDataSet)
public:
    explicit TMemDataSet(rtl::TComponent* AOwner = nullptr);

    void CreateDataSet() { Open(); }
    // Removes every record; the dataset stays open.
    void EmptyDataSet();

    // Field definitions like those of Source's fields (name, type, size).
    void CopyStructure(TDataSet* Source);
    // Appends Source's records (its view, first to last; Source is opened when
    // closed and keeps its position). A closed dataset without fields and
    // definitions takes Source's structure first and opens; with CopyStructure the
    // structure is always replaced. Values go to the field of the same name,
    // converted to its type; fields without a namesake stay null.
    void LoadFromDataSet(TDataSet* Source, bool CopyStructure = false);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    // ---- versioning
    // While on, every posted insert and change and every delete is recorded
    // against the version last accepted; records loaded (LoadFromDataSet) are
    // not changes. Closing the dataset forgets the recorded changes.
    bool EnableVersioning() const { return FVersioning; }
    void SetEnableVersioning(bool Value) { FVersioning = Value; }
    // True while LoadFromDataSet adds records.
    bool IsLoading() const { return FLoading; }
    // Records with a recorded change.
    int32_t ChangeCount() const { return static_cast<int32_t>(FChanges.size()); }
    TMemDeltaHandler* DeltaHandler() const { return FDeltaHandler; }
    void SetDeltaHandler(TMemDeltaHandler* Value) { FDeltaHandler = Value; }
    // Hands every recorded change to the delta handler, in the order the records
    // were made (a record inserted and deleted again is skipped). A change the
    // handler wrote is no longer pending; when the handler raises, that change
    // and those after it stay pending. Raises EDatabaseError without a handler.
    void Resolve();
    // Accepts the current records as the unchanged state.
    void CheckPoint();

protected:
    bool IsReadOnly() const override { return FReadOnly; }
    void InternalPost(const TRecordBuffer* OldValues, TRecordBuffer& NewValues) override;
    void InternalDelete(const TRecordBuffer& Values) override;
    void InternalClose() override;

private:
    enum class TChangeKind { Inserted, Modified, Deleted };
    struct TChange {
        TChangeKind Kind;
        TRecordBuffer Original;
        TRecordBuffer Newest;
    };

    bool FReadOnly = false;
    bool FVersioning = false;
    bool FLoading = false;
    TMemDeltaHandler* FDeltaHandler = nullptr;
    std::map<TBookmark, TChange> FChanges;
};

}  // namespace db
