// The buildings module, the schedule table class and the part's registration.
#include "AdminFixture.h"
#include "DMGebouw.h"
#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "UniKv.h"
#include "UurDbf.h"
#include "kelItem.h"
#include "kelList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a new TDM_gebouw, made before the seed rows because members are built before the
// constructor body runs.
class BuildingTables : public TAdminFixture {
protected:
    BuildingTables()
    {
        // Building 12 is tied to group 1, rayon 4 and district 9. Building 13 is tied only to
        // group 7, which has no row.
        Database.RunSql("insert into TBL_PROJECT_GROEPEN (PG_ID, PG_OMSCHRIJVING) values (1, 'Scholen');"
                        "insert into TBL_RAYONS (RA_ID, RA_OMSCHRIJVING) values (4, 'Noord');"
                        "insert into TBL_DISTRICTEN (DIS_ID, DIS_OMSCHRIJVING) values (9, 'Centrum');"
                        "insert into TBL_GEBOUW_NAW (GB_GEBOUWNUMMER, GB_NAAM, GB_ADRES, GB_HUISNUMMER, GB_POSTCODE, "
                        "  GB_PLAATS, GB_GROEPKODE, GB_RAYONKODE, GB_DISTRICT) "
                        "  values (12, 'School', 'Dorpsstraat', '4a', '1234 AB', 'Ede', 1, 4, 9);"
                        "insert into TBL_GEBOUW_NAW (GB_GEBOUWNUMMER, GB_NAAM, GB_GROEPKODE) values (13, 'Hal', 7);");
    }

    rtl::Owned<TDM_gebouw> Module{rtl::New<TDM_gebouw>()};
};

TEST_F(BuildingTables, BuildingsShowTheirNamesAndAddresses)
{
    // A fresh module starts with both changed flags clear.
    EXPECT_FALSE(Module->Changed);
    EXPECT_FALSE(Module->ScheduleChanged);
    // These are opened before the buildings, which show the group, rayon and district descriptions
    // these queries hold.
    for (TUniKvQuery* lookup : {Module->QryProjectGroepen(), Module->Qry_Rayon(), Module->QryDistrict()})
        lookup->Open();
    TUniKvTable* buildings = Module->Tbl_Gebouw_naw();
    buildings->Open();
    std::vector<std::string> shown;
    for (buildings->First(); !buildings->Eof(); buildings->Next())
        shown.push_back(buildings->FieldByName("GroepOmschrijving")->AsString() + "|" +
                        buildings->FieldByName("RayonOmschrijving")->AsString() + "|" +
                        buildings->FieldByName("DistrictOmschrijving")->AsString());
    // Building 13 shows three empty texts: group 7 has no row, and its rayon and district are
    // null.
    EXPECT_EQ(shown, (std::vector<std::string>{"Scholen|Noord|Centrum", "||"}));

    TUniKvQuery* print = Module->Qry_PrintGebouwen();
    print->Open();
    // Adres is the street and house number joined by a space, and PostPlaats is the postcode and
    // place.
    EXPECT_EQ(print->FieldByName("Adres")->AsString(), "Dorpsstraat 4a");
    EXPECT_EQ(print->FieldByName("PostPlaats")->AsString(), "1234 AB Ede");
}

// The buildings as relations: number, name and search name from the building's
// contact, the address of its first address contact (or none).
TEST_F(BuildingTables, BuildingRelationsOpenWithTheirContactsAndAddresses)
{
    // Contacts link to buildings through CN_MORE_ID (50 to 12, 51 to 13), and relations link to
    // contacts through REL_NAME_ID. Only relation 5 has an address contact, and it points at
    // address 70.
    Database.RunSql("insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_SEARCHNAME, CN_MORE_ID) values (50, 'School', "
                    "'SCHOOL', 12);"
                    "insert into TBL_CONTACTS (CN_ID, CN_LASTNAME, CN_SEARCHNAME, CN_MORE_ID) values (51, 'Hal', "
                    "'HAL', 13);"
                    "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, REL_NAME_ID) values (5, 1, "
                    "'School', 50);"
                    "insert into TBL_RELATIONS (REL_ID, REL_KIND_ID, CN_LASTNAME, REL_NAME_ID) values (6, 1, "
                    "'Hal', 51);"
                    "insert into TBL_ADR_CITY (AW_ID, AW_STREET, AW_HOUSENUMBER, AW_HOUSE_NUMBER_SUFFIX, AW_ZIPCODE, "
                    "AW_CITY) values (70, 'Dorpsstraat', '4', 'a', '1234 AB', 'Ede');"
                    "insert into TBL_ADRES_CONTACT (AC_ID, AC_AW_ID, AC_NAME_ID, AC_KIND_ID) values (80, 70, 5, 1);");
    TUniKvQuery* query = Module->Qry_Gebouw_Naw();
    query->Open();
    std::vector<std::string> rows;
    for (query->First(); !query->Eof(); query->Next()) {
        std::string row;
        for (const char* field : {"REL_ID", "GB_GEBOUWNUMMER", "GB_NAAM", "CN_SEARCHNAME", "GB_RAYONKODE",
                                  "STRAATNAAM", "HUISNUMMER", "NUMBERSUFFIX", "POSTCODE", "PLAATS"})
            row += query->FieldByName(field)->AsString() + "|";
        rows.push_back(row);
    }
    // Relation 6 keeps its building data but has an empty rayon and empty address fields: building
    // 13 has no rayon, and the relation has no address contact.
    EXPECT_EQ(rows, (std::vector<std::string>{"5|12|School|SCHOOL|4|Dorpsstraat|4|a|1234 AB|Ede|",
                                              "6|13|Hal|HAL|||||||"}));
}

TEST_F(BuildingTables, ScheduleTablesShowTheirFiveFieldsWhateverTheTableHolds)
{
    // The table declares an extra NOTE column and lists its columns in reverse order.
    Database.RunSql("create table ROOSTER_EXTRA (NOTE varchar(20), DATA blob sub_type 0, PARM3 integer, "
                    "  PARM2 integer, PARM1 integer, OBJ_NUM integer not null primary key);"
                    "insert into ROOSTER_EXTRA (NOTE, PARM3, PARM2, PARM1, OBJ_NUM) values ('x', 3, 2, 1, 7);");
    TTydData* table = Module->Roosters();
    table->SetTableName("ROOSTER_EXTRA");
    table->Open();
    std::vector<std::string> names;
    for (int32_t i = 0; i < table->FieldCount(); ++i)
        names.push_back(table->Fields()->Fields(i)->FieldName());
    // The dataset holds five fields in a fixed order, whatever order the table declares, and NOTE
    // is not one of them.
    EXPECT_EQ(names, (std::vector<std::string>{"OBJ_NUM", "PARM1", "PARM2", "PARM3", "DATA"}));
    EXPECT_EQ(table->FieldByName("OBJ_NUM")->AsInteger(), 7);
    EXPECT_EQ(table->FieldByName("PARM1")->AsInteger(), 1);
    EXPECT_EQ(table->FieldByName("PARM3")->AsInteger(), 3);
    EXPECT_TRUE(table->FieldByName("OBJ_NUM")->Required());

    table->Append();
    table->FieldByName("PARM1")->SetAsInteger(5);
    // OBJ_NUM is required, so the post fails with a database error and nothing is stored.
    EXPECT_THROW(table->Post(), db::EDatabaseError);  // the object number is required
    table->FieldByName("OBJ_NUM")->SetAsInteger(8);
    // The string is built with an explicit length so that its zero byte stays in the three-byte
    // value.
    table->FieldByName("DATA")->SetAsString(std::string("\0\x01\xFF", 3));
    table->Post();
    // Row 8 has an empty NOTE, because the dataset has no field for it.
    EXPECT_EQ(Rows("select OBJ_NUM, PARM1, NOTE from ROOSTER_EXTRA order by OBJ_NUM"),
              (std::vector<std::string>{"7|1|x", "8|5|"}));
}

TEST(ScheduleTable, FreesWhatItWasHandedWithItsItems)
{
    // Objects given through Items, DataItems and SetOwned are all freed with the table.
    rtl::Owned<TTydData> table(rtl::New<TTydData>());
    table->Items()->Add(rtl::New<TkelIntegerItem>(1));
    table->DataItems()->Add(rtl::New<TkelIntegerItem>(2));
    table->SetOwned(0, rtl::New<TkelIntegerItem>(3));
    table->SetOwned(2, new rtl::TObject());
    table->SetOwned(2, new rtl::TObject());  // the first one is freed here
    // Index 3 is past the slots, and storing there is refused with out_of_range.
    EXPECT_THROW(table->SetOwned(3, nullptr), std::out_of_range);
    // Freeing the table frees the rest: the sanitizer build reports a leak otherwise.
}

TEST(AdminPart, EveryModuleIsRegisteredByClassName)
{
    // Each name must resolve through rtl::GetClass, which depends on the registration done in
    // payrollAdminInitialize.
    for (const char* name : {"TDMBerekening", "TDM_Algemeen", "TDM_gebouw", "TDM_Cao", "TdmWageIncomeTax", "TTydData"})
        EXPECT_NE(rtl::GetClass(name), nullptr) << name;
}

}  // namespace
