// The rows a select answers, as text: a row's values joined by spaces, a NULL
// as "<null>".
#pragma once

#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"

#include <string>
#include <vector>

inline std::vector<std::string> QueryRows(db::TFbConnection& Connection, const std::string& Select)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(&Connection);
    query->SetSQL(Select);
    query->Open();
    std::vector<std::string> rows;
    for (; !query->Eof(); query->Next()) {
        std::string row;
        for (int i = 0; i < query->Fields()->Count(); ++i) {
            db::TField* field = query->Fields()->Fields(i);
            if (i > 0)
                row += ' ';
            row += field->IsNull() ? std::string("<null>") : field->AsString();
        }
        rows.push_back(row);
    }
    query->Close();
    return rows;
}
