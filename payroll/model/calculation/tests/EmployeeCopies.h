// Copies of the tax-employee seed's employee 101 (the seeds tax-options.sql and
// tax-employee.sql): every row of his in the tables the wage run reads, inserted
// again for employees 101 + k x Step (k = 1 .. Copies) by one insert-select per
// table. Shared by the tests of long id lists and the run's input benchmark.
#pragma once

#include "AlgDatabase.h"
#include "Handles.h"
#include "StringList.h"
#include "UniKv.h"
#include "DataSet.h"
#include "FbScript.h"
#include "Fields.h"

#include <string>
#include <vector>

namespace calculationtest {

// A table of employee 101's rows: the employee column first, then the other
// columns that follow the employee (references to copied rows that are keyed
// by the employee); Keys are the row keys and the references to them.
struct TCopiedTable {
    const char* Table;
    std::vector<const char*> Moved;
    std::vector<const char*> Keys;
};

inline const std::vector<TCopiedTable>& CopiedTables()
{
    static const std::vector<TCopiedTable> tables = {
        {"TBL_RELATIONS", {"REL_ID", "REL_NAME_ID"}, {}},
        {"TBL_CONTACTS", {"CN_ID"}, {}},
        {"TBL_WERKNEMER_NAW", {"PE_REL_ID"}, {}},
        {"TBL_WERKNEMER_DIVERSEN", {"WE_REL_ID"}, {}},
        {"TBL_WERKNEMER_LOONTECHNISCH", {"WE_REL_ID", "WE_WERKNEMERNUMMER"}, {}},
        {"TBL_TAX_YEARS", {"TY_EMPLOYEE"}, {"TY_ID"}},
        {"TBL_TAX_PERIODS", {"TP_EMPLOYEE"}, {"TP_ID", "TP_TAX_YEAR"}},
        {"TBL_WAGE_HOURS", {"WH_EMPLOYEE"}, {"WH_ID", "WH_EMPLOYEE_FUNCTION"}},
        {"TBL_WERKNEMER_FUNCTIES", {"FC_REL_ID"}, {"FC_ID"}},
        {"TBL_WERKNEMER_VERGOEDINGEN", {"WV_REL_ID"}, {"ID"}},
        {"TBL_LOONRUN_VERGOEDINGEN", {"PV_REL_ID"}, {"PV_ID"}},
        {"TBL_LOONRUN_LENING", {"WL_REL_ID"}, {"WL_ID"}},
        {"TBL_LOONRUN_VOORSCHOT", {"WL_REL_ID"}, {"WL_ID"}},
        {"TBL_EMPLOYEE_CARS", {"EC_EMPLOYEE_ID"}, {"EC_ID"}},
        {"TBL_ARBEIDSOVEREENKOMST", {"AOT_REL_ID"}, {"AOT_ID"}},
        {"TBL_WERKNEMER_TOESLAGEN", {"WT_REL_ID"}, {"ID"}},
        {"TBL_LOONRUN_VT_AFREKENEN", {"LVA_REL_ID"}, {"LVA_ID"}},
        {"TBL_LOONRUN_WB_AFREKENEN", {"LWA_REL_ID"}, {"LWA_ID"}},
        {"TBL_WERKNEMER_LEVENSLOOP", {"WL_REL_ID"}, {}},
        {"TBL_ZIEKTEGEVAL", {"ZG_REL_ID"}, {"ZG_ID"}},
        {"TBL_VERLOFREGISTRATIE", {"VRE_REL_ID"}, {"VRE_ID"}},
        {"TBL_JOURNAALDATA", {"JD_EMPLOYEEID"}, {"JD_ID"}},
        {"TBL_JOURNAALDATA_VS", {"JD_EMPLOYEEID"}, {"JD_ID"}},
    };
    return tables;
}

// Inserts the copies on Connection (the default database). The seed keeps
// its keys below Step. With ReversedKeys copy k's keys move by
// (Copies + 1 - k) x Step, so that the later employees have the smaller
// keys and a statement ordered by a key lists the employees backwards;
// else the keys move with the employee.
inline void CopyEmployee101(TUniKvConnection* Connection, int32_t Copies, int32_t Step, bool ReversedKeys)
{
    std::string script = "create table EMPLOYEE_COPIES (K integer);\n";
    for (int32_t k = 1; k <= Copies; ++k)
        script += "insert into EMPLOYEE_COPIES (K) values (" + std::to_string(k) + ");\n";
    db::ExecuteSqlScript(Connection, script);
    const std::string step = std::to_string(Step);
    const std::string keyShift =
        ReversedKeys ? " + (" + std::to_string(Copies + 1) + " - K) * " + step : " + K * " + step;
    for (const TCopiedTable& table : CopiedTables()) {
        rtl::Owned<TUniKvQuery> columns(AlgCreateQuery(DefaultDatabaseName));
        columns->SQL()->SetText(std::string("select trim(f.RDB$FIELD_NAME) from RDB$RELATION_FIELDS f "
                                            "join RDB$FIELDS t on t.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE "
                                            "where f.RDB$RELATION_NAME = '") +
                                table.Table + "' and t.RDB$COMPUTED_SOURCE is null order by f.RDB$FIELD_POSITION");
        columns->Open();
        std::string names, values;
        for (; !columns->Eof(); columns->Next()) {
            const std::string name = columns->Fields()->Fields(0)->AsString();
            std::string value = name;
            for (const char* m : table.Moved)
                if (name == m)
                    value = name + " + K * " + step;
            for (const char* key : table.Keys)
                if (name == key)
                    value = name + keyShift;
            names += (names.empty() ? "" : ", ") + name;
            values += (values.empty() ? "" : ", ") + value;
        }
        columns->Close();
        db::ExecuteSqlScript(Connection, std::string("insert into ") + table.Table + " (" + names + ") select " +
                                             values + " from " + table.Table + " cross join EMPLOYEE_COPIES where " +
                                             table.Moved[0] + " = 101;");
    }
}

}  // namespace calculationtest
