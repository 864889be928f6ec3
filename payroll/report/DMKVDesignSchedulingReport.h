// The design report data module of work-order (planning) reports: the planning
// run's parameters as report functions, and UpdateWOAfterPrint, which marks a
// printed work order in tbl_workflow. The creating caller sets the run
// parameters; on the export road they keep their initial values.
#pragma once

#include "DMKVDesignReport.h"

class TDMKVDesignSchedulingReport : public TDMKVDesignReport {
    RTL_DECLARE_CLASS(TDMKVDesignSchedulingReport)
public:
    explicit TDMKVDesignSchedulingReport(rtl::TComponent* AOwner = nullptr);

    int32_t Mode = 0;
    int32_t LayoutNo = 0;
    int32_t Werkbonnummer = 0;
    std::string Selected;
    std::string Gebouw;
    std::string Afdeling;
    int32_t PeriodType = 0;
    int32_t PeriodeFromWO = 0;
    int32_t PeriodeUntilWO = 0;
    double DateFromWO = 0;  // TDateTime
    double DateUntilWO = 0;
    bool SkipAlreadyPrinted = false;
    std::string Aannemers;
    std::string Debiteuren;
    std::string SortOrder;
    bool Concept = false;

    // Registers the functions only (the general run set-up is the caller's).
    void Setup() override;
    db::Variant frxReportUserFunction(const std::string& Name, std::vector<db::Variant>& Params,
                                      bool& Handled) override;
    void RegisterUserFunctions() override;
    void LoadStoredReport() override;
    std::string GetDocumentClass() override { return "TDMKVDesignSchedulingReport"; }

    // Marks work order Number as started and printed now, and moves its state
    // to 1 when it was below; nothing for a concept print. A failure is logged
    // to the report log, not raised.
    void UpdateWOAfterPrint(int32_t Number);
};

// The scheduling functions, registered after the design report's.
const std::vector<TDesignReportFunction>& DesignSchedulingReportFunctions();
