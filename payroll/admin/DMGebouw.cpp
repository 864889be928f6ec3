/*
 * Builds the building data module: admin tables and queries over buildings, district areas,
 * districts and project groups, three schedule tables of class TTydData, and data sources for
 * several of them. Qry_Rayonleider is linked to Ds_Rayon, so its :ra_id parameter follows the
 * current row of Qry_Rayon. The building table gets three calculated description fields that are
 * filled from their lookup queries each time its rows are calculated. The print query gets an
 * address field and a postcode-and-city field, each joined from two of its own columns. Components
 * made only by name, such as Tbl_ImportGebouw and qryzlDistrict, keep no member field.
 */
#include "DMGebouw.h"

#include "AdminDataSets.h"
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DataSet.h"
#include "Fields.h"
#include "UniKv.h"
#include "UurDbf.h"

RTL_IMPLEMENT_CLASS(TDM_gebouw, TDataModule)

namespace {

// Schedule tables are TTydData rather than admin tables, so their fields are the ones TTydData
// declares in its constructor, whatever columns the table holds.
TTydData* NewScheduleTable(TDM_gebouw* Owner, const char* Name, const char* TableName)
{
    auto* table = rtl::New<TTydData>(Owner);
    table->SetName(Name);
    table->SetDatabaseName(DefaultDatabaseName);
    table->SetTableName(TableName);
    return table;
}

// The description that a building's code (KeyField) finds in a lookup query.
void LookUp(db::TDataSet* Building, const char* Target, const char* KeyField, db::TDataSet* Lookup,
            const char* KeyColumn, const char* LookupColumn)
{
    // A null result leaves Target unwritten.
    db::Variant value = LookupValue(Lookup, KeyColumn, Building->FieldByName(KeyField), LookupColumn);
    if (!value.IsNull())
        Building->FieldByName(Target)->SetAsVariant(value);
}

}  // namespace

TDM_gebouw::TDM_gebouw(rtl::TComponent* AOwner)
    : TDataModule(AOwner),
      FGebouwNaw(NewAdminTable(this, "Tbl_Gebouw_naw", "TBL_GEBOUW_NAW")),
      FGebouwMemo(NewAdminTable(this, "Tbl_Gebouw_memo", "TBL_GEBOUW_NAW")),
      FGebouwRooster(NewScheduleTable(this, "Tbl_GebouwRooster", "ROOSTERGEBOUW")),
      FGebouwData(NewScheduleTable(this, "Tbl_gebouwData", "GEBOUWDATA")),
      FRoosters(NewScheduleTable(this, "Roosters", "ROOSTERTYD")),
      FQryPrintGebouwen(NewAdminQuery(this, "Qry_PrintGebouwen", {"select * from tbl_gebouw_naw order by gb_gebouwnummer"})),
      FQryGebouwNaw(NewAdminQuery(
          this, "Qry_Gebouw_Naw",
          {"SELECT", "REL_ID,", "CN_MORE_ID AS GB_GEBOUWNUMMER,", "GB_RAYONKODE,", "CN_LASTNAME AS GB_NAAM,",
           "GB_GROEPKODE,", "CN_SEARCHNAME,", "GB_DISTRICT,", "AW_STREET AS Straatnaam,", "AW_ZIPCODE as postcode,",
           "AW_HOUSENUMBER as huisnummer,", "AW_HOUSE_NUMBER_SUFFIX as NumberSuffix,", "AW_CITY as PLaats", "FROM",
           "VW_RELATION", "LEFT JOIN TBL_ADRES_CONTACT ON VW_RELATION.REL_ID = TBL_ADRES_CONTACT.AC_NAME_ID",
           "LEFT JOIN TBL_ADR_CITY ON TBL_ADRES_CONTACT.AC_AW_ID=TBL_ADR_CITY.AW_ID",
           "INNER JOIN TBL_GEBOUW_NAW ON (CN_MORE_ID=GB_GEBOUWNUMMER)",
           "WHERE ((AC_KIND_ID = 1) or (AW_ID IS NULL))  and (REL_KIND_ID=1)", "AND REL_KIND_ID > 0",
           "ORDER BY CN_MORE_ID"})),
      FQryRayon(NewAdminQuery(this, "Qry_Rayon", {"select * from tbl_rayons", "order by", "ra_id"})),
      FQryRayonleider(NewAdminQuery(this, "Qry_Rayonleider", {"Select *  from rayonleiders where rayon_id=:ra_id"})),
      FQryDistrict(NewAdminQuery(this, "QryDistrict", {"select * from tbl_districten", "order by ", "dis_id"})),
      FQryProjectGroepen(NewAdminQuery(this, "QryProjectGroepen", {"select * from tbl_project_groepen"}))
{
    NewAdminTable(this, "Tbl_ImportGebouw", "tbl_gebouw");
    NewAdminTable(this, "Tbl_Select_Project_groep", "Tbl_Project_groepen");
    NewAdminQuery(this, "qryzlDistrict", {"select * from tbl_districten"});
    NewAdminSource(this, "Ds_gebouw_Naw", FQryGebouwNaw);
    NewAdminSource(this, "Ds_Gebouw_memo", FGebouwMemo);
    NewAdminSource(this, "Ds_GebouwRooster", FGebouwRooster);
    NewAdminSource(this, "Ds_gebouwData", FGebouwData);
    NewAdminSource(this, "Ds_Roosters", FRoosters);
    NewAdminSource(this, "Ds_Rayon", FQryRayon);
    // The leader query takes :ra_id from the current Qry_Rayon row. Ds_Rayon is found by name, so
    // it must already exist, and it is made on the line above.
    FQryRayonleider->SetDatasource(rtl::As<db::TDataSource>(FindComponent("Ds_Rayon")));

    // The group, district area and district of a building, shown by name.
    AddCalculatedTextFields(FGebouwNaw, {"GroepOmschrijving", "RayonOmschrijving", "DistrictOmschrijving"}, 60);
    // Each calculation of a building row runs three lookups, one per description field.
    FGebouwNaw->OnCalcFields = [this](db::TDataSet* DataSet) {
        LookUp(DataSet, "GroepOmschrijving", "GB_GROEPKODE", FQryProjectGroepen, "PG_ID", "PG_OMSCHRIJVING");
        LookUp(DataSet, "RayonOmschrijving", "GB_RAYONKODE", FQryRayon, "RA_ID", "RA_OMSCHRIJVING");
        LookUp(DataSet, "DistrictOmschrijving", "GB_DISTRICT", FQryDistrict, "DIS_ID", "DIS_OMSCHRIJVING");
    };
    AddCalculatedTextFields(FQryPrintGebouwen, {"Adres", "PostPlaats"}, 120);
    FQryPrintGebouwen->OnCalcFields = [](db::TDataSet* DataSet) {
        // Example: GB_ADRES "Kerkstraat" and GB_HUISNUMMER "12" give Adres "Kerkstraat 12". An
        // empty number still leaves the trailing space.
        DataSet->FieldByName("Adres")->SetAsString(DataSet->FieldByName("GB_ADRES")->AsString() + " " +
                                                   DataSet->FieldByName("GB_HUISNUMMER")->AsString());
        DataSet->FieldByName("PostPlaats")->SetAsString(DataSet->FieldByName("GB_POSTCODE")->AsString() + " " +
                                                        DataSet->FieldByName("GB_PLAATS")->AsString());
    };
}
