// The collective labour agreement: functions, overtime, surcharge hours, time
// blocks and hour wages.
#pragma once

#include "KvSession.h"

#include <cstdint>
#include <string>

class TUniKvQuery;
class TUniKvTable;

class TDM_Cao : public TDataModule {
    RTL_DECLARE_CLASS(TDM_Cao)
public:
    // Makes the tables and queries with their events, becomes the current
    // agreement module, loads the agreement's start date and sets the hour
    // wage format from the settings.
    explicit TDM_Cao(rtl::TComponent* AOwner = nullptr);
    // Leaves the current-module slot when it holds this module.
    void BeforeDestruction() override;

    // Any table of the module by its component name; nil when none.
    TUniKvTable* Table(const std::string& Name) const;
    TUniKvQuery* Qry_Insert() const { return FQryInsert; }
    TUniKvQuery* QryBeroepen() const { return FQryBeroepen; }

    // Decimals of the hour wages (the setting HOURWAGENBROFDECIMALS, 0 to 10).
    int32_t HourWageDecimals = 2;
    // Set when an overtime row or a surcharge-hours row is edited.
    bool OvertimeChanged = false;
    bool SurchargeHoursChanged = false;

    // Reads the hour wage decimals and sets the display format of UU_BEDRAG
    // ("#,##0.00;-#,##0.00;0.00" for two decimals).
    void SetHourWageFormat();
    const std::string& HourWageFormat() const { return FHourWageFormat; }
    // CaoStartDate := DATE_FROM of agreement period 2, or "1-3-1999" when the
    // period table has no such row.
    void LoadCaoStartDate();
    // Closes the agreement tables (the old-surcharge and the period tables stay).
    void CloseTables();

private:
    void ApplyHourWageFormat();
    void FunctionBeforePost(db::TDataSet* DataSet);

    TUniKvQuery* FQryInsert;
    TUniKvQuery* FQryBeroepen;
    std::string FHourWageFormat;
};

// The start date of the current agreement, as text.
extern std::string CaoStartDate;
// The agreement module made last; nil when it is gone.
extern TDM_Cao* CurrentCaoModule;

// The display format of hour wages with Decimals decimals (0 to 10).
std::string HourWageDisplayFormat(int32_t Decimals);
