// What the design report (TDMKVDesignReport) reads from the report item and
// the overview form it was started from. TReportItem and TReportOverview
// (ReportOverview.h) implement them; tests hand in their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {
class Variant;
}

// The report item the overview form hands in (ReportItem): the item's filter
// values by name, its sort order and its option values.
class IDesignReportItem {
public:
    virtual ~IDesignReportItem() = default;
    // The values of the filter Name; none when the item has no such filter
    // (or nothing is chosen for it). A report's own filter ticked whole gives
    // every row's value; the employee lists ("WNM", "PERS") give none then,
    // and the report falls back to every employee.
    virtual std::optional<std::vector<std::string>> FilterValues(const std::string& Name) const = 0;
    virtual std::string SortOrderText() const = 0;
    // The value of the option Name; an empty text when it has none.
    virtual db::Variant OptionValue(const std::string& Name) const = 0;
    // Why the filter Name gives no value (no row ticked, nothing chosen, a
    // list the user may not read), for the report log; empty when not known.
    virtual std::string NoValueReason(const std::string& Name) const = 0;
};

// The overview form (OverviewForm). Reading a period may tell the form which
// period was read, so the period and date reads are not const.
class IDesignReportOverview {
public:
    virtual ~IDesignReportOverview() = default;
    // 0 no dates, 1 period selection, 2 specific dates.
    virtual int32_t DateKind() const = 0;
    virtual double DateFrom() = 0;  // TDateTime
    virtual double DateUntil() = 0;
    virtual int32_t GetPeriodFrom() = 0;
    virtual int32_t GetPeriodUntil() = 0;
    // The global option of that caption; none when the form has no global
    // options (Null then).
    virtual std::optional<db::Variant> GlobalOption(const std::string& Caption) const = 0;
    // "Geavanceerd filter", "Geselecteerde items" or "Nummers".
    virtual std::string PrintRangeName() const = 0;
    virtual std::string SelectedIdsText() const = 0;
    virtual std::string NumbersRangeText() const = 0;
};
