// The records of a reader's dataset as text, for comparing in tests: one
// string per record, the fields' texts joined by "|", "null" for a null.
#pragma once

#include "DataSet.h"
#include "Fields.h"

#include <initializer_list>
#include <string>
#include <vector>

inline std::vector<std::string> ReaderRecords(db::TDataSet* DataSet, std::initializer_list<const char*> Fields)
{
    std::vector<std::string> rows;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        std::string row;
        for (const char* name : Fields) {
            db::TField* field = DataSet->FieldByName(name);
            row += (row.empty() ? "" : "|") + (field->IsNull() ? std::string("null") : field->AsString());
        }
        rows.push_back(row);
    }
    return rows;
}
