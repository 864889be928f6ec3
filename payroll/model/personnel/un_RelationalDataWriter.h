// The writing counterpart of the SQL data readers: a writer stores the objects
// of one class dataset item (as the relational dataset writer laid them out)
// in the payroll database, or deletes them there. Writers keep no state: each
// is used through its one instance.
#pragma once

class TkelDataSetItem;

class TRelationalDataWriter {
public:
    virtual ~TRelationalDataWriter() = default;
    virtual void Write(TkelDataSetItem* Item) const = 0;
    virtual void Delete(TkelDataSetItem* Item) const = 0;
};
