// The report overview without its widgets: the reports of one report group as
// lists per tab (TReportList of TReportItem), their parameter lines
// (TReportParamList), the filter panels, the selection list of one filter,
// the periods, the date range, the print range and the sort order.
//
// Report data modules read the user's choices through the item they run
// (TDMKVReport::ReportItem, a TReportItem) and the overview they were started
// from (TDMKVReport::OverviewForm, a TReportOverview). The Qt view
// (TFrmKvOverzichten, payroll/report/forms/Frm_KvOverzichten.h) holds one
// TReportOverview and mirrors its widgets into it.
#pragma once

#include "Component.h"
#include "DesignReportInterfaces.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

class TKVSession;
class TReportList;
class TReportOverview;
class TReportParamList;
namespace rtl {
class TStream;
}

// Lines of "name=value"; names are looked up without regard to case, the
// first match wins.
class TNameValueLines {
public:
    TNameValueLines() = default;
    // Lines split at CR LF or LF; empty lines are skipped. At most MaxLines
    // lines are kept.
    explicit TNameValueLines(const std::string& Text);

    struct TLine {
        std::string Name;
        std::string Value;
    };
    static constexpr size_t MaxLines = 1000;

    const std::vector<TLine>& Lines() const { return FLines; }
    std::vector<TLine>& Lines() { return FLines; }
    // The index of Name, or -1.
    int IndexOfName(const std::string& Name) const;
    std::optional<std::string> Value(const std::string& Name) const;
    bool Empty() const { return FLines.empty(); }

private:
    std::vector<TLine> FLines;
};

// The parameter-control classes a parameter line may name.
enum class TParamControlKind : uint8_t { None, CheckBox, RadioGroup, Edit, ComboBox };

// The registered control class of Name (case-insensitive): its kind and its
// canonical name; kind None and an empty name when Name is not registered.
struct TParamControlClass {
    TParamControlKind Kind = TParamControlKind::None;
    std::string Name;
    // TKvRPCheckBox, TKvRPRadioGroup, TKvRPEdit: the classes whose value a
    // data module can read.
    bool Readable = false;
};
TParamControlClass FindParamControlClass(const std::string& Name);
// Every class name a parameter line may use, in registration order.
const std::vector<std::string>& ParamControlClassNames();

// One parameter line: its caption, its control class and the state of its
// control.
class TReportParam {
public:
    std::string Caption;       // translated
    std::string ControlClass;  // as written in the line
    TParamControlClass Class;
    bool Checked = false;
    bool Enabled = false;
    // Radio group: the chosen index (-1: none).
    int32_t ItemIndex = -1;
    std::vector<std::string> Items;  // translated
    int32_t Columns = 1;
    // Radio group shows the caption as its title (SHOW).
    bool ShowCaption = false;
    std::string Text;  // edit
    // Parameters that follow this one (PARENT settings); not owned.
    std::vector<TReportParam*> Children;
    TReportParam* Parent = nullptr;

    bool HasControl() const { return Class.Kind != TParamControlKind::None; }
};

using TReportValue = std::variant<std::monostate, bool, int32_t, std::string>;

// The parameter lines of a report (WFD_PARAMS) or of a report group's global
// options, parsed into parameters. Limits: MaxParams lines, MaxItems items of
// a radio group, 1..MaxColumns columns.
class TReportParamList {
public:
    static constexpr size_t MaxParams = 200;
    static constexpr size_t MaxItems = 100;
    static constexpr int32_t MaxColumns = 16;

    explicit TReportParamList(const std::string& Text);

    const std::vector<std::unique_ptr<TReportParam>>& Params() const { return FParams; }
    // The parameter whose caption equals Caption (case-insensitive), or nil.
    TReportParam* Find(const std::string& Caption) const;
    bool Enabled() const { return FEnabled; }
    // Enables or disables every parameter; a parameter that follows a
    // check box stays disabled while that box is not ticked.
    void SetEnabled(bool Value);
    // The value a data module reads: a readable check box's state, a readable
    // radio group's index, a readable edit's text; anything else, and a
    // caption that names no parameter, Null.
    TReportValue Value(const std::string& Caption) const;

private:
    void Apply(TReportParam& Param, const std::string& Key, const std::string& Value);

    std::vector<std::unique_ptr<TReportParam>> FParams;
    bool FEnabled = false;
};

// Orders names without regard to case (filter names as the catalogue writes
// them).
struct TNameLess {
    bool operator()(const std::string& A, const std::string& B) const;
};

// A filter panel's state: the values chosen for one filter name.
struct TFilterPanelState {
    std::string Name;
    std::string Title;
    // Comma list of the chosen values (string values in double quotes); empty:
    // no restriction, unless NoneChosen.
    std::string Values;
    // Every row of the list was ticked, which Values stores as no
    // restriction: the values of those rows, in the same form. A report's own
    // filter, which has no fallback, chooses them all.
    std::string EveryRow;
    // No row of the list was ticked: the filter selects nobody.
    bool NoneChosen = false;
    int32_t UseCount = 0;
    bool Visible = false;
    // The selection was adjusted (the panel shows "Selectie aangepast").
    bool Adjusted = false;
    // What is stored is the whole list held to the user's organisation units
    // (every row ticked, or a list that offers nobody): what the list offers
    // him, not a choice of his. A list he left untouched is filled so before a
    // run (StoreSelections).
    bool WholeList = false;
};

// One report of the catalogue.
class TReportItem : public rtl::TObject, public IDesignReportItem {
    RTL_DECLARE_CLASS(TReportItem)
public:
    TReportItem() = default;
    ~TReportItem() override;

    TReportList* Owner = nullptr;
    std::unique_ptr<TReportParamList> Params;
    std::string DocumentClass;
    std::string Description;
    int32_t ReportId = 0;
    std::string Tab;
    int32_t FromValue = 0;
    int32_t ToValue = 0;
    bool Checked = false;
    // Runs an item without class; not assigned in this library.
    std::function<void(TReportOverview& Form)> RunHandler;
    std::unique_ptr<TNameValueLines> SortOrders;
    std::unique_ptr<TNameValueLines> Filters;
    int32_t SubCode = 0;
    bool HasChildren = false;
    // Sub-reports, by class name, in the order they were loaded.
    std::vector<std::pair<std::string, std::unique_ptr<TReportItem>>> Children;
    int32_t PeriodNumber = 0;
    std::string Key;

    // ---- what data modules read
    TReportValue GetParamValue(const std::string& Caption) const;
    std::string GetFilterCondition(const std::string& FilterName) const;
    // Sorted values without duplicates; none when the item has no such filter
    // or nothing is chosen.
    std::optional<std::vector<std::string>> GetFilterValues(const std::string& FilterName) const;
    std::string GetSortOrder() const;
    // Why the filter FilterName gives the run no value, for the report log
    // (TReportOverview::NoValueReason); empty without an overview.
    std::string NoValueReason(const std::string& FilterName) const override;
    // The overview this item belongs to (through its list), or nil.
    TReportOverview* Form() const;
    // The filter names a run of the item asked for since ClearReadFilters
    // (GetFilterValues, GetFilterCondition): a name of the item's filter
    // lines as the line writes it (the lines are looked up without regard to
    // case), any other as asked.
    const std::set<std::string>& ReadFilters() const { return FReadFilters; }
    void ClearReadFilters() { FReadFilters.clear(); }

    // ---- what the design report reads
    // GetFilterValues; a list of the report's own (not an employee list,
    // whose fallback is every employee) ticked whole chooses every row.
    std::optional<std::vector<std::string>> FilterValues(const std::string& Name) const override;
    std::string SortOrderText() const override { return GetSortOrder(); }
    // A check box as a boolean, a radio group's index, an edit's text; an
    // empty text for anything else.
    db::Variant OptionValue(const std::string& Name) const override;

private:
    void NoteRead(const std::string& FilterName) const;

    mutable std::set<std::string> FReadFilters;
};

// The reports of one tab, kept in key order: class name, then load order.
class TReportList {
public:
    std::string DatabaseName;
    int32_t Kind = 0;
    // "RPSUB" descriptions: value and caption, in their order.
    std::vector<std::pair<int32_t, std::string>> SubGroups;
    TReportOverview* Form = nullptr;
    int32_t PeriodSource = -1;
    TReportParamList* Options = nullptr;  // not owned
    int32_t PeriodNumber = 0;
    std::string Tab;

    // The key of the next item of class DocumentClass.
    std::string NextKey(const std::string& DocumentClass) const;
    // Adds Item under its key (set here).
    TReportItem& Add(std::unique_ptr<TReportItem> Item);
    const std::map<std::string, std::unique_ptr<TReportItem>>& Items() const { return FItems; }
    TReportItem* Find(const std::string& Key) const;

private:
    std::map<std::string, std::unique_ptr<TReportItem>> FItems;
};

// The right checks and the user's facts that the catalogue and the selection
// SQL depend on.
struct TOverviewRights {
    int32_t UserCode = 0;
    bool UseOrganizationUnits = false;
    std::function<bool(int32_t)> HasUserRight;
    std::function<bool(int32_t)> HasActivity;
    // The user's districts.
    std::vector<std::string> Rayons;

    bool Right(int32_t Number) const { return HasUserRight && HasUserRight(Number); }
    bool Activity(int32_t Number) const { return HasActivity && HasActivity(Number); }
    // From the current session; no session grants nothing.
    static TOverviewRights FromSession();
    static TOverviewRights FromSession(TKVSession* Session);
};

// Who an employee list offers and a report prints, whoever the user and on
// every road (the overview and the PDF export, the design reports and the
// wage reports alike): an employee is one with wage data (a row of
// TBL_WERKNEMER_LOONTECHNISCH) that hold his employee number
// (WE_WERKNEMERNUMMER), and he is chosen by that number. One whose wage data
// hold no number is in no list and no print. The user's limits
// (TEmployeeLimits) narrow the employees further. The join that keeps a
// list's rows to those whose number (the column or expression Number) is an
// employee's number there, as "wn".
std::string EmployeeRuleJoin(const std::string& Number);

// The employees a user may see, stated once for the overview's employee lists
// ("WNM", "PERS") and for the reports it runs: a list offers no other
// employee, and a report prints no other, whatever the stored choice (every
// row ticked, none, or nothing chosen) and whatever else was chosen (a
// department).
struct TEmployeeLimits {
    // Only employees with wage data: a user without right 21480. Every list
    // and print is of employees with wage data (EmployeeRuleJoin); for such a
    // user it is a limit too, which a print that reads no employee list does
    // not hold (the report log says so), and the join of his wage data ("wl")
    // that the function code is read from.
    bool WithWageData = false;
    // Of those, none of function code 1: a user without right 21480, in the
    // wage reports' group 60 or for a French employer. An employee without a
    // function code is not of code 1.
    bool WithoutFunctionCode1 = false;
    // Only employees with a district: the administration uses districts
    // (activity 21481).
    bool WithDistrict = false;
    // Only the employees of these districts (codes as they stand): activity
    // 21481 without right 21482. None held: nobody.
    std::optional<std::vector<std::string>> Districts;
    // Only the employees of this user's organisation units: the
    // administration uses them (activity 36100) and the user is not user 1.
    // An employee is in a unit when a row filter of employees (TBL_ROWFILTER,
    // definition 13) puts his relation there. No unit held: nobody.
    std::optional<int32_t> UnitsOfUser;

    bool Any() const { return WithWageData || WithDistrict || UnitsOfUser; }
    // The joins the limits need, a line each, on the column Key that holds the
    // employee's relation id: the wage data as "wl", the districts as "wr".
    std::vector<std::string> Joins(const std::string& Key) const;
    // The conditions, a line each, without "where" or "and", on the same Key.
    std::vector<std::string> Conditions(const std::string& Key) const;
};
// The limits of a user with Rights in report group Kind of an employer of
// CountryCode.
TEmployeeLimits EmployeeLimits(const TOverviewRights& Rights, int32_t Kind, const std::string& CountryCode);

// A row of tbl_selections.
struct TSelectionDefinition {
    std::string Table, Value, Description, Reference, HeaderQuery, Selection;
    std::optional<std::string> Value2, Filter, OrgUnitFilter;
    std::optional<int32_t> HeaderIsQuery;
};

// What a selection list's SQL depends on besides its definition.
struct TSelectionContext {
    std::string CountryCode;
    std::string CurrentTab;
    int32_t Kind = 0;
    int32_t PeriodSource = -1;
};

// The selection-list SQL of an organisation element, a description group and
// a selection. Names, values and filters are the catalogue's own texts
// (administrator data); the user code is a number.
std::string OrgElementSelectionSql(const std::string& Filt, int32_t UserCode);
std::string DescriptionGroupSelectionSql(const std::string& Ident);
std::string SelectionListSql(const TSelectionDefinition& Definition, const TSelectionContext& Context,
                             const TOverviewRights& Rights);
// Whether the selection list of Definition is held to the user's
// organisation units (his employees, the relations of SEL_SELECTION "REL_ID",
// SEL_ORGUNITFILTER): then its full list is a restriction, not "everyone".
bool SelectionHeldToUnits(const TSelectionDefinition& Definition, const TOverviewRights& Rights);
// The table of the periods of PeriodType (1 year, 2 half year, 3 quarter,
// 4 month, 5 four weeks, 6 two weeks, 7 week, 8 day); empty for another type.
std::string PeriodDivisionTable(int32_t PeriodType);
// The period grid's SQL of a period source (PeriodType: the chosen type of
// source 0, 1..8); empty for a source without query.
std::string PeriodSql(int32_t PeriodSource, int32_t PeriodType);
// True when source Source shows the date-range controls.
bool PeriodSourceShowsDateRange(int32_t Source);
// True when the list gets a periods panel.
bool PeriodSourceHasPanel(int32_t Source);
// True when this overview checks for tax periods that are not yet evaluated
// and narrows employee selections to wage earners.
bool IsTaxPeriodOverview(const TSelectionContext& Context);

// One row of a selection list or the period table.
struct TSelectionRow {
    bool Checked = false;
    std::string Number;
    std::string Number2;
    std::string Description;
};
struct TPeriodRow {
    bool Checked = false;
    int32_t Number = 0;
    double From = 0;   // TDateTime
    double Until = 0;
};

// The ticked values of Rows as a comma list, string values in double quotes
// (inner quotes doubled). All rows ticked gives the empty text unless
// KeepFullList (a list held to the user's organisation units, an
// organisation element's among them).
std::string StoreTickedValues(const std::vector<TSelectionRow>& Rows, bool StringValues, bool KeepFullList);
// Stores the choice made in Rows in Panel: the ticked values
// (StoreTickedValues), and every row's when all are ticked (EveryRow); no
// row ticked chooses nobody (NoneChosen), which an empty text cannot tell
// from every row ticked. So does a list without rows that is kept whole
// (KeepFullList): the units offer nobody. Another empty list chooses
// nothing. A list kept whole with every row ticked, or without rows, is
// marked WholeList.
void StoreChoice(TFilterPanelState& Panel, const std::vector<TSelectionRow>& Rows, bool StringValues,
                 bool KeepFullList);
// Splits a stored comma list back into values (quotes removed).
std::vector<std::string> SplitStoredValues(const std::string& Values);

// The file name a PDF of a report is proposed under, as the preview proposes
// it: the report's description with ".pdf"; a "/" or a control character,
// which would make it a path or an unreadable name, becomes "_", and an empty
// description gives "Overzicht.pdf".
std::string ProposedPdfFileName(const std::string& Description);

enum class TDateRange : uint8_t { AllItems, DateFrom };
enum class TPrintRange : uint8_t { Advanced, Selected, Numbers };

// The overview form's state and rules; the component data modules see as
// their OverviewForm.
class TReportOverview : public rtl::TComponent, public IDesignReportOverview {
    RTL_DECLARE_CLASS(TReportOverview)
public:
    explicit TReportOverview(rtl::TComponent* AOwner = nullptr);
    ~TReportOverview() override;

    int32_t ReportGroup = 0;
    std::string DatabaseName;
    int32_t PeriodSource = -1;
    std::string CurrentTab;
    std::string CountryCode;
    bool ShowPayslipTypeFilter = false;
    TOverviewRights Rights;

    std::vector<std::unique_ptr<TReportList>>& ReportLists() { return FReportLists; }
    TReportList* CurrentList = nullptr;
    // Tab values and captions read by LoadTabs, in list order.
    std::vector<std::pair<std::string, std::string>> TabCaptions;

    // ---- filters, sort order, periods
    std::map<std::string, TFilterPanelState, TNameLess> FilterPanels;  // by name
    std::string CurrentFilterName;
    std::vector<std::pair<std::string, int32_t>> SortOrderNames;  // tree order
    std::vector<TPeriodRow> Periods;
    bool PeriodsOpen = false;
    int32_t PeriodType = 4;
    bool HasPeriodsPanel = false;
    std::unique_ptr<TReportParamList> GlobalOptions;
    // The open selection list: its filter, rows and value kind.
    std::string SelectionName;
    std::vector<TSelectionRow> SelectionRows;
    bool SelectionIsString = false;
    // The open list is held to the user's organisation units
    // (SelectionHeldToUnits, or an organisation element's list).
    bool SelectionInUnits = false;
    bool SelectionOpen = false;

    TDateRange DateRange = TDateRange::AllItems;
    double DateFromValue = 0;
    double DateUntilValue = 0;
    TPrintRange PrintRange = TPrintRange::Advanced;
    std::string NumbersText;
    std::string SelectedIds;
    std::string SelectionCaption, NumbersCaption;
    bool RestoreSelection = false;

    // ---- loading
    // Reads the tabs of Kind and loads one list per tab (none when Kind equals
    // ReportGroup). A list that fails to load stays empty; the error is shown.
    void SetReportGroup(int32_t Kind);
    void LoadList(TReportList& List, std::optional<int32_t> SingleId = std::nullopt);
    // The filter panels of List's items; the periods panel; the global options.
    void BuildFilterPanels(TReportList& List);
    void LoadPeriods();
    void SetPeriodType(int32_t Type);
    // Builds and loads the selection list of Name; ticks the stored values.
    // A list that the user's account may not read (a selection's view that
    // the administration role was not given) raises rtl::Exception saying in
    // Dutch which view it is and who can give the right
    // (SelectionReadRefusal).
    void OpenSelection(const std::string& Name);
    // Stores the ticked values of the open selection in its panel and closes it.
    void CloseSelection();
    void OpenPeriods();
    void ClosePeriods();
    // 0 all, 1 none, 2 invert, 3 up to the current period, 4 last.
    static void Mark(std::vector<TSelectionRow>& Rows, int32_t Operation);
    static void MarkPeriods(std::vector<TPeriodRow>& Rows, int32_t Operation, int32_t CurrentPeriod);

    // ---- clicks
    void ItemClick(TReportItem& Item, bool Checked);
    void ParamCheckClick(TReportParam& Param, bool Checked);
    void ParamRadioClick(TReportParam& Param, int32_t Index) { Param.ItemIndex = Index; }
    void AddSortCaptions(const TReportItem& Item);
    void RemoveSortCaptions(const TReportItem& Item);
    void MoveSortCaption(size_t From, size_t To);

    // ---- what data modules read
    int32_t GetDateKind() const;
    double GetDateFrom();
    double GetDateUntil();
    int32_t GetPeriodFrom() override;
    int32_t GetPeriodUntil() override;
    std::string GetYearMonths() const;
    std::string TickedPeriods() const;
    std::string GetFilterCondition(const TReportItem& Item, const std::string& FilterName) const;
    std::string GetSortOrder(const TReportItem& Item) const;
    // ---- what the design report reads
    int32_t DateKind() const override { return GetDateKind(); }
    double DateFrom() override { return GetDateFrom(); }
    double DateUntil() override { return GetDateUntil(); }
    // The global option's value (Null for a caption that names none); none
    // when the form has no global options.
    std::optional<db::Variant> GlobalOption(const std::string& Caption) const override;
    std::string PrintRangeName() const override;
    std::string SelectedIdsText() const override { return SelectedIds; }
    std::string NumbersRangeText() const override { return NumbersText; }
    // Told the period numbers GetPeriodFrom/GetPeriodUntil answer.
    std::function<void(bool Until, int32_t Period)> OnPeriodRead;

    // ---- running
    // The message that refuses a run, untranslated; empty when it may run.
    std::string RunRefusal() const;
    // Checks, stores the selections, warns about tax periods, runs the current
    // list. Answers false when refused.
    virtual bool Run(int32_t OutputKind);
    // Asks where a PDF goes; false: cancelled. FileName holds the proposed
    // name on entry (ProposedPdfFileName of the report). Tests answer it.
    std::function<bool(std::string& FileName)> PdfFileName;
    // Opens a written PDF.
    std::function<void(const std::string& FileName)> OpenDocument;
    // Where output kind 3 (a PDF without dialog or progress) is written; not
    // owned. A program without windows or a test takes the document here.
    rtl::TStream* PdfStream = nullptr;
    // The column the numbers range (NumbersText) selects by, when a report
    // data module names one ("CN_MORE_ID": employee numbers); the form passes
    // it to its range edit.
    std::string NumbersFieldName;
    // Runs a print data module's report (a class deriving from TDMReporting);
    // without it such an item runs nothing.
    std::function<void(rtl::TComponent& Module, TReportItem& Item, int32_t OutputKind)> PrintModule;
    // Runs an item whose class is a report form of the form registry (not an
    // rtl class); answers false when DocumentClass names none.
    std::function<bool(TReportItem& Item, int32_t OutputKind)> RunReportForm;

    // Makes and runs the class of Item. A run that leaves a choice of the
    // lists unread (UnreadChoices), or the user's limits unheld
    // (LimitsNotHeld), says so in the report log, whatever became of the run.
    virtual void RunItem(TReportItem& Item, int32_t OutputKind);
    // The choices of the lists that the last run of Item did not read, one
    // line each (FiltersNotRead): the filters of Item's filter lines whose
    // list holds ticked values, or no row ticked, and that the report did
    // not ask for. What the user did not choose is not named as his choice:
    // a whole list held to his organisation units (WholeList) is named as
    // such, and passes by for an employee list, whose limits LimitsNotHeld
    // names. The periods are the form's own and pass by.
    std::vector<std::string> UnreadChoices(const TReportItem& Item) const;
    // For a user with limits (EmployeeLimits of Rights), whose last run of
    // Item read neither employee list ("WNM" nor "PERS", through which a
    // report holds his limits): the line that says so, naming each limit
    // that was not held. Empty for a user without limits or a run that read
    // an employee list.
    std::string LimitsNotHeld(const TReportItem& Item) const;
    // Why the filter FilterName of Item gives a run no value, for the report
    // log: Item's row offers no such list, no row of it was ticked, its list
    // cannot be read (SelectionReadRefusal), or nothing was chosen in it.
    // Empty when the list holds values.
    std::string NoValueReason(const TReportItem& Item, const std::string& FilterName) const;
    // What the user is told, in Dutch, when his account may not read what
    // the selection list of Name reads: the view (or table) and who can give
    // the right (the owner's or SYSDBA's next login, for a selection's view
    // that reads only the administration's own; else only they, by a right
    // of the account's own). Empty when the list can be read, or fails for
    // another reason.
    std::string SelectionReadRefusal(const std::string& Name) const;
    void RunList(TReportList& List, int32_t OutputKind);
    // Employee numbers and periods whose tax periods are not evaluated.
    std::string TaxPeriodCheckSql(const std::vector<std::string>& EmployeeNumbers, const std::string& Periods) const;
    // Stores the open selection's choice; for a user held to organisation
    // units, also the full list of every untouched panel whose list the units
    // hold (an untouched list of departments chooses nothing).
    void StoreSelections();

    TSelectionContext SelectionContext() const;

private:
    void ShowMessage(const std::string& Text, const std::string& Title) const;
    int32_t ReadPeriod(bool Until);
    std::string BuildSelectionSql(const std::string& Name, std::string& Caption, bool& IsString,
                                  bool& HeldToUnits) const;
    void LoadSelection(const std::string& Name);
    // Reads the rows of the selection list Sql of Name into SelectionRows;
    // a refusal for a missing right raises SelectionReadRefusal's text.
    void ReadSelectionRows(const std::string& Name, const std::string& Sql);
    // The Dutch text for the refusal Error of the selection list of Name.
    std::string ReadRefusalText(const std::string& Name, const std::string& Error) const;
    // Writes LimitsNotHeld(Item), when there is such a line, to the report log.
    void LogLimitsNotHeld(const TReportItem& Item) const;
    const TPeriodRow* LastPeriod() const { return Periods.empty() ? nullptr : &Periods.back(); }

    std::vector<std::unique_ptr<TReportList>> FReportLists;
};
