// The base data module's lookups: employer country code, organisation-unit
// texts, row-filter sub-selects and lookup refreshing.
#include "KvSession.h"

#include "DbCommon.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Handles.h"
#include "StringList.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own test database and a new TDMKorVane; Column runs a statement on the
// default database and returns the first column of every row as text.
class KorVaneLookups : public ::testing::Test {
protected:
    TPayrollTestDatabase database;
    rtl::Owned<TDMKorVane> module{rtl::New<TDMKorVane>()};

    std::vector<std::string> Column(const std::string& Sql)
    {
        // Owned frees the query when Column returns.
        rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
        query->SQL()->SetText(Sql);
        query->Open();
        std::vector<std::string> values;
        for (; !query->Eof(); query->Next())
            values.push_back(query->Fields()->Fields(0)->AsString());
        return values;
    }
};

TEST_F(KorVaneLookups, EmployerCountryCodeIsReadOnceAndChecked)
{
    database.RunSql("insert into TBL_WERKGEVER_NAW (WG_ID, WG_KODE_LAND) values (1, 'FR')");
    // The first call reads the single employer row and accepts FR.
    EXPECT_EQ(module->GetEmployerCountryCode(), "FR");
    database.RunSql("update TBL_WERKGEVER_NAW set WG_KODE_LAND = 'DE'");
    EXPECT_EQ(module->GetEmployerCountryCode(), "FR");  // cached for the module's life

    // A new module has no cached code, so it reads DE from the updated row.
    rtl::Owned<TDMKorVane> second(rtl::New<TDMKorVane>());
    // Two calls, both refused: a code that fails the check is not kept as an accepted one.
    for (int call = 0; call < 2; ++call) {
        try {
            second->GetEmployerCountryCode();
            ADD_FAILURE() << "DE accepted";
        } catch (const rtl::Exception& E) {
            EXPECT_EQ(E.Message(), "DE is not a valid country code");
        }
    }
}

TEST_F(KorVaneLookups, EmployerWithoutRowHasNoValidCountryCode)
{
    try {
        module->GetEmployerCountryCode();
        ADD_FAILURE() << "empty code accepted";
    } catch (const rtl::Exception& E) {
        // With no employer row the code is empty, so the message starts with a blank.
        EXPECT_EQ(E.Message(), " is not a valid country code");
    }
}

TEST_F(KorVaneLookups, OrganisationUnitTexts)
{
    // Org unit 5 points at relation 10, which has one address and one communication row; the row
    // filter definitions for vw_relation have 7 and 9 in their second column, the one for another
    // table 8.
    database.RunSql("insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (10, 3, 'Vestiging Zuid – Léon');"
                    "insert into TBL_REL_ADDRESS values (1, 10, 'Marktstraat 1');"
                    "insert into TBL_REL_COMMUNICATION values (1, 10, 2, 0, '040-123');"
                    "insert into TBL_ORGUNIT_UNITS values (5, 3, 10, 'Z', 'Zuid');"
                    "insert into TBL_ROWFILTER_DEF_ELEMENT values (1, 7, 'vw_relation', 'rel_id', 'rel_kind_id');"
                    "insert into TBL_ROWFILTER_DEF_ELEMENT values (2, 9, 'vw_relation', 'rel_id', 'rel_kind_id');"
                    "insert into TBL_ROWFILTER_DEF_ELEMENT values (3, 8, 'tbl_werknemer_naw', 'rel_id', 'x');");
    EXPECT_EQ(module->GetOrgUnitAddress(5, 1), "Marktstraat 1");
    // The single address is returned for either second argument.
    EXPECT_EQ(module->GetOrgUnitAddress(5, 2), "Marktstraat 1");
    // With 3 as the second argument the expected text is the relation's last name, not the
    // communication number.
    EXPECT_EQ(module->GetOrgUnitComNbr(5, 3), "Vestiging Zuid – Léon");
    EXPECT_EQ(module->GetOrgUnitRelationName(5), "Vestiging Zuid – Léon");
    // Unknown org unit 6 gives empty texts rather than exceptions.
    EXPECT_EQ(module->GetOrgUnitAddress(6, 1), "");
    EXPECT_EQ(module->GetOrgUnitComNbr(6, 1), "");
    EXPECT_EQ(module->GetOrgUnitRelationName(6), "");
    const std::string types = module->GetOrganizationRelationTypes();
    // Either order is accepted because the statement fixes none; 8 is left out since its table is
    // not vw_relation.
    EXPECT_TRUE(types == "7,9" || types == "9,7") << types;
}

TEST_F(KorVaneLookups, RowFilterColumnSql)
{
    // Mode 0 builds a "first 1" sub-select giving one unit's external id and name, joined on the
    // row column and the row filter ids, limited to the element id and aliased with the column
    // name.
    EXPECT_EQ(module->GetRowFilterColumnSql("3", "org_3", "PE_REL_ID", "1,2", 0),
              "(select first 1 org.ou_extid || \" \" || org.ou_name from tbl_rowfilter rfs inner join tbl_orgunit_units "
              "org on (rfs.rf_ou_id=org.ou_id) and (PE_REL_ID=rfs.rf_row_id) and (rfs.rf_rd_id in (1,2))inner join "
              "tbl_orgunit_element orge on (org.ou_oe_id=orge.oe_id) and (orge.oe_id=3)) as org_3");
    // Mode 1 aggregates all units with list() instead of taking the first.
    const std::string all = module->GetRowFilterColumnSql("4", "org_4", "PE_REL_ID", "1", 1);
    EXPECT_EQ(all.substr(0, all.find("tbl_orgunit_units")),
              "(select list(org.ou_extid || \" \" || org.ou_name)from tbl_rowfilter rfs inner join ");
    // Any other mode returns the last argument unchanged.
    EXPECT_EQ(module->GetRowFilterColumnSql("4", "org_4", "PE_REL_ID", "1", 2, "kept"), "kept");
    // Blanks around ids are dropped; a qualified row column is a column name.
    EXPECT_NE(module->GetRowFilterColumnSql(" 4 ", "org_4", "pe.PE_REL_ID", " 1 , 2 ", 0)
                  .find("(pe.PE_REL_ID=rfs.rf_row_id) and (rfs.rf_rd_id in (1,2))"),
              std::string::npos);
}

// Ids go into the sub-select only as integers and names only as identifiers:
// outside text cannot change the statement.
TEST_F(KorVaneLookups, RowFilterColumnSqlRefusesWhatIsNoIdOrName)
{
    // Ids that do not convert to integers raise EConvertError, including an empty id and "1,,2"
    // with its empty item; names that are not plain identifiers raise EDatabaseError, and unlike
    // the row column the alias may not be qualified.
    struct Case {
        const char* What;
        const char* OeId;
        const char* ColumnName;
        const char* RowIdColumn;
        const char* RdIds;
        bool Conversion;  // EConvertError, else EDatabaseError
    } cases[] = {
        {"element id", "3) or (1=1", "org_3", "PE_REL_ID", "1", true},
        {"empty element id", "", "org_3", "PE_REL_ID", "1", true},
        {"row filter id", "3", "org_3", "PE_REL_ID", "1) or (1=1", true},
        {"row filter ids", "3", "org_3", "PE_REL_ID", "1,,2", true},
        {"row column", "3", "org_3", "PE_REL_ID=1 or 1", "1", false},
        {"alias", "3", "org_3, (select 1 from rdb$database)", "PE_REL_ID", "1", false},
        {"qualified alias", "3", "o.org_3", "PE_REL_ID", "1", false},
    };
    for (const Case& c : cases) {
        // Modes 0 and 1 share the checks.
        for (int8_t mode : {0, 1}) {
            if (c.Conversion)
                EXPECT_THROW(module->GetRowFilterColumnSql(c.OeId, c.ColumnName, c.RowIdColumn, c.RdIds, mode),
                             rtl::EConvertError)
                    << c.What;
            else
                EXPECT_THROW(module->GetRowFilterColumnSql(c.OeId, c.ColumnName, c.RowIdColumn, c.RdIds, mode),
                             db::EDatabaseError)
                    << c.What;
        }
    }
}

TEST_F(KorVaneLookups, OrgUnitLookupFieldsCarryTheirSubSelects)
{
    // Elements 3 and 4 get columns, 5 does not; only element 3 has units, and rd 7 links units 1
    // and 2 to employee 100.
    database.RunSql("insert into TBL_ORGUNIT_ELEMENT values (3, 'Afdeling', 'AFD');"
                    "insert into TBL_ORGUNIT_ELEMENT values (4, 'Kostenplaats', 'KP');"
                    "insert into TBL_ORGUNIT_ELEMENT values (5, 'Anders', 'X');"
                    "insert into TBL_ORGUNIT_UNITS values (1, 3, null, 'A1', 'Inkoop');"
                    "insert into TBL_ORGUNIT_UNITS values (2, 3, null, 'A2', 'Verkoop');"
                    "insert into TBL_ROWFILTER values (1, 7, 1, 100);"
                    "insert into TBL_ROWFILTER values (2, 7, 2, 100);"
                    "insert into TBL_WERKNEMER_NAW (PE_REL_ID, PE_NAAM) values (100, 'Jansen')");
    for (int8_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        rtl::Owned<TUniKvQuery> employees(rtl::New<TUniKvQuery>());
        employees->SetName("Employees");
        // mode picks the sub-select kind; "7" is the row filter id list.
        module->AddOrgUnitLookupFields(employees.Get(), "PE_REL_ID", mode, "7");
        // Each entry holds the sub-select text as its string and the created field as its object.
        rtl::TStringList* columns = module->OrgUnitColumns();
        ASSERT_EQ(columns->Count(), 2);
        auto* field = rtl::As<db::TField>(columns->Objects(0));
        EXPECT_EQ(field->FieldName(), "org_3");
        EXPECT_EQ(field->DisplayLabel(), "Afdeling");
        // The component name is the dataset's name followed by the field name.
        EXPECT_EQ(field->Name(), "Employeesorg_3");
        EXPECT_EQ(field->DataSet(), employees.Get());
        // Mode 1 gives a memo field since the aggregated list can be long.
        EXPECT_EQ(field->DataType(), mode == 0 ? db::TFieldType::ftString : db::TFieldType::ftMemo);
        // The sub-selects run as columns of the dataset's own statement.
        const std::vector<std::string> names =
            Column("select " + columns->Strings(0) + ", PE_NAAM from TBL_WERKNEMER_NAW");
        ASSERT_EQ(names.size(), 1u);
        // Mode 0 yields one unit; mode 1 both, joined by a comma.
        EXPECT_EQ(names[0], mode == 0 ? "A1 Inkoop" : "A1 Inkoop,A2 Verkoop");
        // The test frees both fields itself before the next pass.
        rtl::Free(field);
        rtl::Free(rtl::As<db::TField>(columns->Objects(1)));
    }
    rtl::Owned<TUniKvQuery> other(rtl::New<TUniKvQuery>());
    module->AddOrgUnitLookupFields(other.Get(), "PE_REL_ID", 2, "7");
    // Mode 2 adds no fields, and the list is emptied on each call, so it no longer shows the two
    // fields freed above.
    EXPECT_EQ(module->OrgUnitColumns()->Count(), 0);
}

TEST_F(KorVaneLookups, RefreshLookupsReopensQueriesAndTheirLookupDataSets)
{
    // With no queries the call does nothing and raises nothing.
    module->RefreshLookups();  // nothing to refresh
    database.RunSql("insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (1, 3, 'Eerste')");
    // Both queries are owned by the module, which is where RefreshLookups looks for them.
    auto* names = rtl::New<TUniKvQuery>(module.Get());
    names->SetName("qryNames");
    names->SetDatabaseName(DefaultDatabaseName);
    names->SQL()->SetText("select * from TBL_RELATIONS");
    auto* main = rtl::New<TUniKvQuery>(module.Get());
    main->SetName("qryMain");
    main->SetDatabaseName(DefaultDatabaseName);
    main->SQL()->SetText("select REL_ID from TBL_RELATIONS");
    db::TField* id = db::CreateFieldOfType(db::TFieldType::ftInteger, main);
    id->SetFieldName("REL_ID");
    id->SetDataSet(main);
    // A lookup field whose lookup dataset is names, so refreshing main must reopen names as well.
    db::TField* lookup = db::CreateFieldOfType(db::TFieldType::ftString, main);
    lookup->SetFieldName("NAME");
    lookup->SetSize(100);
    lookup->SetFieldKind(db::TFieldKind::fkLookup);
    lookup->SetLookupDataSet(names);
    lookup->SetDataSet(main);
    names->Open();
    main->Open();
    // Inserted after both queries opened, so counts of 2 prove each was reopened.
    database.RunSql("insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME) values (2, 3, 'Tweede')");
    module->RefreshLookups();
    EXPECT_TRUE(main->Active());
    EXPECT_TRUE(names->Active());
    // Controls are enabled again after the refresh.
    EXPECT_FALSE(main->ControlsDisabled());
    EXPECT_EQ(names->RecordCount(), 2);
    EXPECT_EQ(main->RecordCount(), 2);
    rtl::Free(names);
    EXPECT_EQ(lookup->LookupDataSet(), nullptr);  // a freed lookup dataset leaves the field
}

TEST_F(KorVaneLookups, OwnedObjectIsFreedWithTheModuleAndTheExtraValueStartsAtMinusOne)
{
    // The defaults of a new module: -1, no owned object, 0.
    EXPECT_EQ(module->ReservedValue(), -1);
    EXPECT_EQ(module->OwnedObject(), nullptr);
    EXPECT_EQ(module->Reserved1(), 0);
    // The module takes ownership of the list, which is freed with it.
    module->SetOwnedObject(rtl::New<rtl::TStringList>());
    module.Reset();  // the sanitizer reports the list if it was not freed
}

}  // namespace
