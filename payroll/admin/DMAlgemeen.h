// The general code tables: banks, health insurers, countries, nationalities,
// languages, special days, allowances, surcharges, addresses and the smaller
// code lists, with the rules that keep them consistent with the employees and
// the employer that use their codes.
#pragma once

#include "KvSession.h"

#include <cstdint>
#include <functional>
#include <string>

namespace db {
class TField;
}
class TKvkbmMemTable;
class TUniKvQuery;
class TUniKvTable;

class TDM_Algemeen : public TDataModule {
    RTL_DECLARE_CLASS(TDM_Algemeen)
public:
    // Makes the tables and queries (closed) with their events, and reads
    // ShowDisplayName from the employer's calculation settings.
    explicit TDM_Algemeen(rtl::TComponent* AOwner = nullptr);
    // Closes the open tables and queries (CloseTables).
    void BeforeDestruction() override;

    // Any table of the module by its component name; nil when none.
    TUniKvTable* Table(const std::string& Name) const;
    TUniKvQuery* Qry_Insert() const { return FQryInsert; }
    TUniKvQuery* Qry_CheckSQL() const { return FQryCheckSQL; }
    TUniKvQuery* Qry_ZiekteVerzekeraar() const { return FQryZiekteVerzekeraar; }
    TUniKvQuery* Qry_Arbodienst() const { return FQryArbodienst; }
    TUniKvQuery* QryRegistration() const { return FQryRegistration; }
    TKvkbmMemTable* kbmJournalMapping() const { return FJournalMapping; }
    TKvkbmMemTable* kbmVATMapping() const { return FVATMapping; }

    // Display_naam of the employer's calculation settings, read at creation.
    bool ShowDisplayName = false;
    // Runs with the current AD_NUMMER whenever the address data source shows
    // another record or a changed one.
    std::function<void(int32_t AddressNumber)> OnAddressChange;

    // Closes every table and query of the module that is open.
    void CloseTables();

    // The text shown for AD_SOORT_CONTRACT: 1 and 2 name the contract kinds,
    // any other value shows nothing.
    static std::string ContractKindText(const db::TField* Field);

private:
    void BindEvents();
    // The rows of Table whose Column holds Code (bound as a parameter).
    int32_t UsageCount(const std::string& Column, const std::string& Table, db::TField* Code);

    void AllowanceNewRecord(db::TDataSet* DataSet);
    void AllowanceBeforeDelete(db::TDataSet* DataSet);
    void SurchargeNewRecord(db::TDataSet* DataSet);
    void BankBeforeDelete(db::TDataSet* DataSet);
    void HealthInsurerBeforeDelete(db::TDataSet* DataSet);
    void CountryBeforeDelete(db::TDataSet* DataSet);
    void NationalityBeforeDelete(db::TDataSet* DataSet);
    void LanguageBeforeDelete(db::TDataSet* DataSet);

    TUniKvQuery* FQryInsert;
    TUniKvQuery* FQryCheckSQL;
    TUniKvQuery* FQryZiekteVerzekeraar;
    TUniKvQuery* FQryArbodienst;
    TUniKvQuery* FQryRegistration;
    TKvkbmMemTable* FJournalMapping;
    TKvkbmMemTable* FVATMapping;
};
