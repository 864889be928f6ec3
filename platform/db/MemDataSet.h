// The memory dataset: a dataset whose records live only in memory. Its structure
// comes from its persistent fields or, without them, from its FieldDefs;
// CreateDataSet (or Open) starts it empty, Close throws the records away.
#pragma once

#include "DataSet.h"

namespace db {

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

protected:
    bool IsReadOnly() const override { return FReadOnly; }

private:
    bool FReadOnly = false;
};

}  // namespace db
