// The records of a reader's dataset as text, for comparing in tests: one
// string per record, the fields' texts joined by "|", "null" for a null.
// Also a reader's SQL lines as one text, and records in sorted order (for
// rows whose order the select leaves open).
#pragma once

#include "DataSet.h"
#include "Fields.h"
#include "un_DataReaders.h"

#include <algorithm>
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

// The lines, each followed by a line break.
inline std::string SqlText(const TSqlLines& Lines)
{
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\n";
    return text;
}

inline std::vector<std::string> Sorted(std::vector<std::string> Rows)
{
    std::sort(Rows.begin(), Rows.end());
    return Rows;
}
