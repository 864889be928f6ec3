/*
 * Models the report overview: SetReportGroup loads one TReportList per tab, parsing each item's
 * filter, sort and parameter text, and BuildFilterPanels gives each filter name one
 * TFilterPanelState shared by every item that names it. Ticks move from SelectionRows and Periods
 * into those panels as stored comma text (CloseSelection, ClosePeriods), and selection SQL is
 * narrowed by TOverviewRights and TEmployeeLimits. Run refuses incomplete choices, fills untouched
 * unit-held lists and creates each ticked item's document class; the report reads filters back
 * through TReportItem, which notes each name, and afterwards unread choices and unapplied employee
 * limits go to the report log.
 */
#include "ReportOverview.h"

#include "AlgCol.h"
#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "DMKVReport.h"
#include "DateUtils.h"
#include "DbCommon.h"
#include "FbClient.h"
#include "Fields.h"
#include "Handles.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "ReportSql.h"
#include "RoleCoverage.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <algorithm>
#include <set>

RTL_IMPLEMENT_CLASS(TReportItem, rtl::TObject)
RTL_IMPLEMENT_CLASS(TReportOverview, rtl::TComponent)

namespace {

// A double-quoted SQL literal (dialect 1), inner quotes doubled.
std::string Quoted(const std::string& Text)
{
    return rtl::AnsiQuotedStr(Text, '"');
}

// Splits on line feeds and drops one carriage return ending a line, so CRLF and LF texts read
// alike; empty lines inside the text are kept, but an empty last piece is not: "a\r\n\r\nb\n"
// gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : Text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Unlike SplitLines it keeps every piece and always yields at least one: "" gives one empty part
// and "x;;y" gives "x", "" and "y", which lets TReportParamList read settings.front() without a
// check.
std::vector<std::string> SplitText(const std::string& Text, char Separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : Text) {
        if (c == Separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string Join(const std::vector<std::string>& Parts, const char* Separator)
{
    std::string out;
    for (size_t i = 0; i < Parts.size(); ++i)
        out += (i ? Separator : "") + Parts[i];
    return out;
}

// Left-pads the decimal text with zeros up to Width and leaves longer text as it is: Padded(7, 6)
// is "000007", Padded(12, 2) is "12".
std::string Padded(int32_t Value, size_t Width)
{
    std::string text = rtl::IntToStr(Value);
    return text.size() < Width ? std::string(Width - text.size(), '0') + text : text;
}

// Only Key is upper-cased, so Word must be given in upper case; the match is a substring, so
// "ItemIndex" contains both ITEM and INDEX.
bool ContainsUpper(const std::string& Key, const char* Word)
{
    return rtl::UpperCase(Key).find(Word) != std::string::npos;
}

// Answers an owned, unopened query on the named database; the caller binds parameters and opens
// it.
rtl::Owned<TUniKvQuery> Query(const std::string& DatabaseName, const std::string& Sql)
{
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DatabaseName));
    query->SQL()->SetText(Sql);
    return query;
}

// A field the result lacks and a Null field both read as empty text; FieldOptional below keeps
// Null apart from empty.
std::string FieldText(TUniKvQuery& Query, const char* Name)
{
    db::TField* field = Query.FindField(Name);
    return field && !field->IsNull() ? field->AsString() : std::string();
}

std::optional<std::string> FieldOptional(TUniKvQuery& Query, const char* Name)
{
    db::TField* field = Query.FindField(Name);
    if (!field || field->IsNull())
        return std::nullopt;
    return field->AsString();
}

// Null or missing fields give Default, so LoadList can tell a missing DS_PROJECT (-1) from a real
// period source 0.
int32_t FieldInt(TUniKvQuery& Query, const char* Name, int32_t Default = 0)
{
    db::TField* field = Query.FindField(Name);
    return field && !field->IsNull() ? field->AsInteger() : Default;
}

}  // namespace

// ---- name=value lines

bool TNameLess::operator()(const std::string& A, const std::string& B) const
{
    // Case-insensitive order for sets of filter names, so "WNM" and "wnm" count as one name in
    // UnreadChoices.
    return rtl::AnsiCompareText(A, B) < 0;
}

// Blank lines are skipped and reading stops at MaxLines entries. Only the first '=' splits, so
// "WNM=we_nummer=1" gives the name WNM and the value "we_nummer=1"; a line without '=' becomes a
// name with an empty value.
TNameValueLines::TNameValueLines(const std::string& Text)
{
    for (const std::string& line : SplitLines(Text)) {
        if (line.empty())
            continue;
        if (FLines.size() == MaxLines)
            break;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            FLines.push_back({line, ""});
        else
            FLines.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
}

// Linear, case-insensitive search; with duplicate names the first line wins, and -1 means absent.
int TNameValueLines::IndexOfName(const std::string& Name) const
{
    for (size_t i = 0; i < FLines.size(); ++i)
        if (rtl::AnsiSameText(FLines[i].Name, Name))
            return static_cast<int>(i);
    return -1;
}

// An absent name gives nullopt while a name with an empty value gives empty text, so callers can
// tell a missing line from a line with no value.
std::optional<std::string> TNameValueLines::Value(const std::string& Name) const
{
    const int i = IndexOfName(Name);
    if (i < 0)
        return std::nullopt;
    return FLines[static_cast<size_t>(i)].Value;
}

// ---- parameter lines

const std::vector<std::string>& ParamControlClassNames()
{
    // The class names a parameter line may start with, the same eight that FindParamControlClass
    // knows.
    static const std::vector<std::string> names = {"TCheckBox",     "TRadioGroup",    "TComboBox",       "TRzRadioGroup",
                                                   "TKvRPCheckBox", "TKvRICheckBox", "TKvRPRadioGroup", "TKvRPEdit"};
    return names;
}

TParamControlClass FindParamControlClass(const std::string& Name)
{
    // The third field marks the classes whose setting TReportParamList::Value reports: only
    // TKvRPCheckBox, TKvRPRadioGroup and TKvRPEdit; the others are parsed but read as empty. The
    // name is trimmed and compared case-insensitively, and an unknown class gives the default
    // entry.
    static const std::vector<TParamControlClass> classes = {
        {TParamControlKind::CheckBox, "TCheckBox", false},       {TParamControlKind::RadioGroup, "TRadioGroup", false},
        {TParamControlKind::ComboBox, "TComboBox", false},       {TParamControlKind::RadioGroup, "TRzRadioGroup", false},
        {TParamControlKind::CheckBox, "TKvRPCheckBox", true},    {TParamControlKind::CheckBox, "TKvRICheckBox", false},
        {TParamControlKind::RadioGroup, "TKvRPRadioGroup", true}, {TParamControlKind::Edit, "TKvRPEdit", true}};
    for (const TParamControlClass& c : classes)
        if (rtl::SameText(c.Name, rtl::Trim(Name)))
            return c;
    return {};
}

// Each line reads "Caption=Class;key=value;...": the caption is translated, the class taken from
// the first part, and a check box starts unticked so that only a setting ticks it. Settings are
// applied in order and only while the parameter HasControl; parsing stops at MaxParams.
TReportParamList::TReportParamList(const std::string& Text)
{
    const TNameValueLines lines(Text);
    for (const TNameValueLines::TLine& line : lines.Lines()) {
        if (FParams.size() == MaxParams)
            break;
        auto param = std::make_unique<TReportParam>();
        param->Caption = TranslateText(line.Name);
        const std::vector<std::string> settings = SplitText(line.Value, ';');
        param->ControlClass = settings.front();
        param->Class = FindParamControlClass(param->ControlClass);
        if (param->Class.Kind == TParamControlKind::CheckBox)
            param->Checked = false;
        for (size_t i = 1; i < settings.size() && param->HasControl(); ++i) {
            if (rtl::Trim(settings[i]).empty())
                continue;
            const size_t eq = settings[i].find('=');
            const std::string key = eq == std::string::npos ? settings[i] : settings[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : settings[i].substr(eq + 1);
            Apply(*param, key, value);
        }
        FParams.push_back(std::move(param));
    }
}

// Keys are matched by substring, in the order below. Every setting of a check box sets Checked,
// whatever its key: any value but FALSE, in any case, ticks it, an empty one too. An edit takes
// keys holding TEXT but not LABEL, so "LabelText" is skipped.
void TReportParamList::Apply(TReportParam& Param, const std::string& Key, const std::string& Value)
{
    switch (Param.Class.Kind) {
    case TParamControlKind::Edit:
        if (ContainsUpper(Key, "TEXT") && !ContainsUpper(Key, "LABEL"))
            Param.Text = Value;
        break;
    case TParamControlKind::CheckBox:
        Param.Checked = rtl::UpperCase(Value) != "FALSE";
        break;
    case TParamControlKind::RadioGroup:
        // INDEX is tested before ITEM, so "ItemIndex" sets the index; -1, nothing chosen, is the
        // lowest index accepted.
        if (ContainsUpper(Key, "INDEX")) {
            int32_t index = 0;
            if (rtl::TryStrToInt(rtl::Trim(Value), index) && index >= -1)
                Param.ItemIndex = index;
        } else if (ContainsUpper(Key, "ITEM")) {
            // Each item sets ItemIndex back to 0, so an index given before the items is lost:
            // "ItemIndex=2;Items=a;Items=b" ends at 0.
            if (Param.Items.size() < MaxItems) {
                Param.Items.push_back(TranslateText(Value));
                Param.ItemIndex = 0;
            }
        } else if (ContainsUpper(Key, "COLUMNS")) {
            int32_t columns = 0;
            if (rtl::TryStrToInt(rtl::Trim(Value), columns) && columns >= 1 && columns <= MaxColumns)
                Param.Columns = columns;
        } else if (ContainsUpper(Key, "SHOW")) {
            // SHOW switches the caption on whatever its value says.
            Param.ShowCaption = true;
        } else if (ContainsUpper(Key, "PARENT")) {
            // Find searches only the parameters already built, so a parent must stand on an
            // earlier line; a second parent setting is ignored, which keeps each parameter in one
            // Children list.
            TReportParam* parent = Find(Value);
            if (parent && parent != &Param && !Param.Parent) {
                parent->Children.push_back(&Param);
                Param.Parent = parent;
            }
        }
        break;
    default:
        break;
    }
}

// First parameter whose caption matches case-insensitively; the captions compared are the
// translated ones.
TReportParam* TReportParamList::Find(const std::string& Caption) const
{
    for (const auto& param : FParams)
        if (rtl::AnsiSameText(param->Caption, Caption))
            return param.get();
    return nullptr;
}

// A parameter under an unticked check box stays disabled even when the list is enabled; a
// radio-group parent never blocks its children. ParamCheckClick updates the children when a box is
// ticked later.
void TReportParamList::SetEnabled(bool Value)
{
    FEnabled = Value;
    for (const auto& param : FParams) {
        const bool blockedByParent = param->Parent && param->Parent->Class.Kind == TParamControlKind::CheckBox &&
                                     !param->Parent->Checked;
        param->Enabled = Value && !blockedByParent;
    }
}

// Answers the control's setting as bool, index or text by kind; an unknown caption, a class not
// marked readable, or another kind gives the empty value, which the option readers turn into their
// own absent value.
TReportValue TReportParamList::Value(const std::string& Caption) const
{
    const TReportParam* param = Find(Caption);
    if (!param || !param->Class.Readable)
        return {};
    switch (param->Class.Kind) {
    case TParamControlKind::CheckBox:
        return param->Checked;
    case TParamControlKind::RadioGroup:
        return param->ItemIndex;
    case TParamControlKind::Edit:
        return param->Text;
    default:
        return {};
    }
}

// ---- items and lists

TReportItem::~TReportItem() = default;

// The form is reached through the owning list, so an item not yet added has none and its filter
// readers answer empty.
TReportOverview* TReportItem::Form() const
{
    return Owner ? Owner->Form : nullptr;
}

TReportValue TReportItem::GetParamValue(const std::string& Caption) const
{
    // Without a parameter list every caption reads as absent.
    return Params ? Params->Value(Caption) : TReportValue{};
}

namespace {

// A parameter's value as the design report reads it; absent: Absent.
db::Variant ReportValueVariant(const TReportValue& Value, db::Variant Absent)
{
    if (const bool* b = std::get_if<bool>(&Value))
        return db::Variant(*b);
    if (const int32_t* i = std::get_if<int32_t>(&Value))
        return db::Variant(*i);
    if (const std::string* s = std::get_if<std::string>(&Value))
        return db::Variant(*s);
    return Absent;
}

}  // namespace

db::Variant TReportItem::OptionValue(const std::string& Name) const
{
    // An absent option reads as empty text, not Null, unlike TReportOverview::GlobalOption.
    return ReportValueVariant(GetParamValue(Name), db::Variant(std::string()));
}

void TReportItem::NoteRead(const std::string& FilterName) const
{
    // A definition may ask for names of its own: bounded.
    constexpr size_t maxNames = 4096;
    if (FReadFilters.size() >= maxNames)
        return;
    // A known name is recorded in the spelling of the item's own filter line, so the read set
    // matches the names UnreadChoices walks; an unknown name is kept as asked.
    const int index = Filters ? Filters->IndexOfName(FilterName) : -1;
    FReadFilters.insert(index < 0 ? FilterName : Filters->Lines()[static_cast<size_t>(index)].Name);
}

std::string TReportItem::GetFilterCondition(const std::string& FilterName) const
{
    // Noted before asking, so the read counts even when the item has no overview form.
    NoteRead(FilterName);
    const TReportOverview* form = Form();
    return form ? form->GetFilterCondition(*this, FilterName) : std::string();
}

// Three answers: nullopt means no restriction (no form, no such filter on the item, no panel, or
// nothing stored), an empty list means the user ticked nothing, and otherwise the stored values
// sorted, without duplicates and unquoted: the stored text "RAY","007" gives 007 and RAY.
std::optional<std::vector<std::string>> TReportItem::GetFilterValues(const std::string& FilterName) const
{
    NoteRead(FilterName);
    const TReportOverview* form = Form();
    if (!form || !Filters || Filters->IndexOfName(FilterName) < 0)
        return std::nullopt;
    auto panel = form->FilterPanels.find(FilterName);
    if (panel == form->FilterPanels.end())
        return std::nullopt;
    if (panel->second.NoneChosen)
        return std::vector<std::string>();
    if (panel->second.Values.empty())
        return std::nullopt;
    std::set<std::string> values;
    for (const std::string& value : SplitStoredValues(panel->second.Values))
        values.insert(value);
    return std::vector<std::string>(values.begin(), values.end());
}

// Like GetFilterValues, but where nothing restricts a list it answers EveryRow, every row the list
// offered when the user left it all ticked; the employee lists WNM and PERS answer as
// GetFilterValues does.
std::optional<std::vector<std::string>> TReportItem::FilterValues(const std::string& Name) const
{
    std::optional<std::vector<std::string>> values = GetFilterValues(Name);
    const TReportOverview* form = Form();
    if (values || !form || rtl::SameText(Name, "WNM") || rtl::SameText(Name, "PERS"))
        return values;
    auto panel = form->FilterPanels.find(Name);
    if (panel == form->FilterPanels.end() || panel->second.EveryRow.empty())
        return values;
    std::set<std::string> rows;
    for (const std::string& value : SplitStoredValues(panel->second.EveryRow))
        rows.insert(value);
    return std::vector<std::string>(rows.begin(), rows.end());
}

std::string TReportItem::GetSortOrder() const
{
    const TReportOverview* form = Form();
    return form ? form->GetSortOrder(*this) : std::string();
}

std::string TReportItem::NoValueReason(const std::string& FilterName) const
{
    const TReportOverview* form = Form();
    return form ? form->NoValueReason(*this, FilterName) : std::string();
}

// The key is the document class followed by the list's item count padded to six digits: the third
// item added, of class TDMX, gets "TDMX000002"; the count keeps keys apart as long as items are
// only added.
std::string TReportList::NextKey(const std::string& DocumentClass) const
{
    return DocumentClass + Padded(static_cast<int32_t>(FItems.size()), 6);
}

TReportItem& TReportList::Add(std::unique_ptr<TReportItem> Item)
{
    Item->Key = NextKey(Item->DocumentClass);
    Item->Owner = this;
    // Children get this list as Owner too, so their Form() reaches the overview when RunList runs
    // them.
    for (auto& child : Item->Children)
        child.second->Owner = this;
    // The reference is taken before the move and stays valid while the list holds the item.
    TReportItem& added = *Item;
    FItems[Item->Key] = std::move(Item);
    return added;
}

TReportItem* TReportList::Find(const std::string& Key) const
{
    auto it = FItems.find(Key);
    return it == FItems.end() ? nullptr : it->second.get();
}

TOverviewRights TOverviewRights::FromSession()
{
    return FromSession(CurrentSession());
}

// A null session gives default rights, with no user code and no districts.
TOverviewRights TOverviewRights::FromSession(TKVSession* Session)
{
    TOverviewRights rights;
    if (!Session)
        return rights;
    rights.UserCode = Session->UserCode;
    rights.UseOrganizationUnits = Session->UseOrganizationUnits();
    rights.HasUserRight = [Session](int32_t Right) { return Session->HasUserRight(Right); };
    rights.HasActivity = [Session](int32_t Activity) { return Session->HasActivity(Activity); };
    // The districts are read from the session's database (tbl_user_rayons).
    if (Session->HasActivity(21481) && !Session->AppDbName.empty()) {
        // Districts are read only under activity 21481, the activity EmployeeLimits turns into the
        // district limit; without an application database they stay empty.
        rtl::TStringList* rayons = Session->GetUserRayons();
        for (int32_t i = 0; rayons && i < rayons->Count(); ++i)
            rights.Rayons.push_back(rayons->Strings(i));
    }
    return rights;
}

// Number is pasted as SQL: EmployeeRuleJoin("we_nummer") ends "on (wn.WN_NUMBER=we_nummer)", so it
// must be a column expression of the list's query.
std::string EmployeeRuleJoin(const std::string& Number)
{
    // A derived table: its one column's name meets no column of the list's
    // own table, so the selection's filter keeps naming its columns
    // unqualified, and the join needs no index on the number.
    return "inner join (select distinct we_werknemernummer as WN_NUMBER from tbl_werknemer_loontechnisch) wn "
           "on (wn.WN_NUMBER=" +
           Number + ")";
}

// Without right 21480 only employees with wage data count; function code 1 is dropped only under
// that limit and only for report kind 60 or country FR. Activity 21481 requires a district, and
// the district list is added only when right 21482 is missing, so a holder of that right sees
// every employee with any district. Units bind only users of a unit session.
TEmployeeLimits EmployeeLimits(const TOverviewRights& Rights, int32_t Kind, const std::string& CountryCode)
{
    TEmployeeLimits limits;
    limits.WithWageData = !Rights.Right(21480);
    limits.WithoutFunctionCode1 = limits.WithWageData && (Kind == 60 || CountryCode == "FR");
    limits.WithDistrict = Rights.Activity(21481);
    if (limits.WithDistrict && !Rights.Right(21482))
        limits.Districts = Rights.Rayons;
    if (Rights.UseOrganizationUnits)
        limits.UnitsOfUser = Rights.UserCode;
    return limits;
}

// The aliases wl and wr are the ones Conditions uses; WithoutFunctionCode1 is only set with
// WithWageData and Districts only with WithDistrict, so every condition finds its join. In
// SelectionListSql, Key is REL_ID or PE_REL_ID.
std::vector<std::string> TEmployeeLimits::Joins(const std::string& Key) const
{
    std::vector<std::string> joins;
    if (WithWageData)
        joins.push_back("inner join tbl_werknemer_loontechnisch wl on wl.we_rel_id=" + Key);
    if (WithDistrict)
        joins.push_back("inner join tbl_werknemer_rayon wr on (WR_REL_ID=" + Key + ")");
    return joins;
}

std::vector<std::string> TEmployeeLimits::Conditions(const std::string& Key) const
{
    std::vector<std::string> conditions;
    if (WithoutFunctionCode1)
        conditions.push_back("(wl.we_kode_functie is null or wl.we_kode_functie <> 1)");
    // District codes are texts ("1.5", "007", "Noord"): quoted as they stand.
    // A user without districts sees nobody: "in (null)" is never true, and
    // compares no code with a number.
    if (Districts)
        conditions.push_back("(wr.WR_RAYON in (" + report::SqlTextList(*Districts) + "))");
    // A condition, not a join: a selection of relations joins the row filter
    // of its own (SEL_SELECTION "REL_ID"), and this one stands beside it.
    if (UnitsOfUser)
        conditions.push_back("(" + Key +
                             " in (select urf.RF_ROW_ID from TBL_ROWFILTER urf "
                             "inner join TBL_ORGUNIT_UNITS uou on (uou.OU_ID = urf.RF_OU_ID) "
                             "inner join TBL_USER_ORGUNIT uuo on (uuo.UO_OU_ID = uou.OU_ID) and (uuo.UO_USER_ID = " +
                             rtl::IntToStr(*UnitsOfUser) + ") where urf.RF_RD_ID = 13))");
    return conditions;
}

// ---- SQL

std::string OrgElementSelectionSql(const std::string& Filt, int32_t UserCode)
{
    // The aliases visNummer, visOmschrijving and visId are the columns ReadSelectionRows reads;
    // the list holds only the units linked to UserCode, and Filt is quoted as a literal.
    return "select ou_extid as visNummer,\r\nou_name as visOmschrijving,\r\nou_id as visId\r\n"
           "from vw_orgunit_units v \r\ninner join tbl_user_orgunit on (uo_ou_id=ou_id) and (uo_user_id=" +
           rtl::IntToStr(UserCode) + ")\r\nwhere (oe_filt=" + Quoted(Filt) + ")";
}

std::string DescriptionGroupSelectionSql(const std::string& Ident)
{
    // The description group's values and descriptions under the same aliases; BuildSelectionSql
    // leaves IsString false here, so the values are stored unquoted.
    return "select ds_value as visNummer,\r\nds_description as visOmschrijving\r\nfrom tbl_descriptions \r\n"
           "where (ds_group=" +
           Quoted(Ident) + ")";
}

// True only for report kind 60 with period source 9 on the NL tab 1001 or the FR tabs 150 and 130;
// Run then checks for missing payslips, while SelectionListSql narrows its lists for tabs 1001 and
// 150 only.
bool IsTaxPeriodOverview(const TSelectionContext& Context)
{
    const bool tab = (Context.CountryCode == "NL" && Context.CurrentTab == "1001") ||
                     (Context.CountryCode == "FR" && (Context.CurrentTab == "150" || Context.CurrentTab == "130"));
    return tab && Context.Kind == 60 && Context.PeriodSource == 9;
}

// Assembles the list query line by line, columns, table, joins and then where conditions, joined
// by CRLF. The employee lists WNM and PERS also get the employee join and the user's employee
// limits, keyed on PE_REL_ID for PERS and REL_ID otherwise.
std::string SelectionListSql(const TSelectionDefinition& D, const TSelectionContext& Context,
                             const TOverviewRights& Rights)
{
    std::vector<std::string> lines;
    lines.push_back("select distinct " + D.Value + " as visNummer,");
    lines.push_back(D.Description + " as visOmschrijving");
    if (D.Value2)
        lines.push_back("," + *D.Value2 + " as visNummer2");
    lines.push_back("from " + D.Table);
    // The selection of the tax-period tabs: only wage earners (the tab "130"
    // of the run check does not narrow the lists).
    const bool taxTab = ((Context.CountryCode == "NL" && Context.CurrentTab == "1001") ||
                         (Context.CountryCode == "FR" && Context.CurrentTab == "150")) &&
                        Context.Kind == 60 && Context.PeriodSource == 9;
    if (taxTab && D.Reference != "PSLIPSTYPE")
        lines.push_back("inner join tbl_werknemer_loontechnisch l on l.we_rel_id=REL_ID and l.we_kode_soort_loner <> 3 ");
    const bool employees = D.Reference == "WNM" || D.Reference == "PERS";
    const TEmployeeLimits limits =
        employees ? EmployeeLimits(Rights, Context.Kind, Context.CountryCode) : TEmployeeLimits();
    const std::string key = D.Reference == "PERS" ? "PE_REL_ID" : "REL_ID";
    // Every employee list offers employees only: a row whose number is no
    // employee's could not be printed.
    if (employees)
        lines.push_back(EmployeeRuleJoin(D.Value));
    for (const std::string& join : limits.Joins(key))
        lines.push_back(join);
    // Lists of relations and PERS are held to the user's units through the row filter. For PERS
    // the row-filter type is 13, giving "on (rf_row_id=pe_rel_id) and (rf_rd_id in (13)) "; a
    // REL_ID list takes its types from what follows '=' in its own filter, so the filter
    // "rel_type=5" gives "in (5)".
    if ((D.Selection == "REL_ID" || D.Reference == "PERS") && Rights.UseOrganizationUnits) {
        std::string join;
        if (D.Reference == "PERS") {
            join = "pe_rel_id) and (rf_rd_id in (13";
        } else {
            const std::string filter = D.Filter.value_or("");
            const size_t eq = filter.find('=');
            join = "vw_relation.rel_id) and (rf_rd_id in (" + (eq == std::string::npos ? std::string() : filter.substr(eq + 1));
        }
        lines.push_back(" inner join tbl_rowfilter on (rf_row_id=" + join + ")) " +
                        "inner join tbl_orgunit_units on (rf_ou_id=ou_id) " +
                        "inner join tbl_user_orgunit on (uo_ou_id=ou_id) and (uo_user_id=" +
                        rtl::IntToStr(Rights.UserCode) + ")");
    }
    if (Rights.UseOrganizationUnits && D.OrgUnitFilter) {
        std::string filter = *D.OrgUnitFilter;
        const std::string tag = "<userid>", user = rtl::IntToStr(Rights.UserCode);
        // Every <userid> tag is replaced by the user code; the search resumes after the inserted
        // code, so the replacement itself is never scanned again.
        for (size_t at = filter.find(tag); at != std::string::npos; at = filter.find(tag, at + user.size()))
            filter.replace(at, tag.size(), user);
        lines.push_back(filter);
    }
    // The conditions after the joins: the first one opens the where clause
    // when the selection has no filter of its own.
    bool where = false;
    const auto condition = [&](const std::string& Condition) {
        lines.push_back((where ? "and " : "where ") + Condition);
        where = true;
    };
    if (D.Filter)
        condition(*D.Filter);
    for (const std::string& limit : limits.Conditions(key))
        condition(limit);
    // The employee lists choose by number: a row without one could not be
    // chosen (an empty value in a list of numbers fails every report that
    // reads it, and a list kept whole for the user's units holds every row).
    if (employees)
        condition(D.Value + " is not null");
    // The description value 4 of SGNPERS is offered only to holders of right 27100.
    if (D.Reference == "SGNPERS" && !Rights.Right(27100))
        condition("DS_VALUE <> 4");
    return Join(lines, "\r\n");
}

// True when the list's rows depend on the user's units, only for a unit user: lists of relations,
// the employee lists (whose limits then include UnitsOfUser) and lists with a units filter of
// their own. Such lists are stored whole even when fully ticked, through CloseSelection's
// KeepFullList.
bool SelectionHeldToUnits(const TSelectionDefinition& D, const TOverviewRights& Rights)
{
    return Rights.UseOrganizationUnits &&
           (D.Selection == "REL_ID" || D.Reference == "WNM" || D.Reference == "PERS" || D.OrgUnitFilter);
}

std::string PeriodDivisionTable(int32_t PeriodType)
{
    // Period types 1 to 8 pick one of the division tables, type 4 giving indl_maanden; any other
    // type gives empty text, which PeriodSql turns into no query.
    static const char* const tables[] = {"indl_jaar",   "indl_halfjaar", "indl_kwartaal", "indl_maanden",
                                         "indl_4weken", "indl_2weken",   "indl_weken",    "indl_dagen"};
    return PeriodType < 1 || PeriodType > 8 ? std::string() : std::string(tables[PeriodType - 1]);
}

std::string PeriodSql(int32_t Source, int32_t PeriodType)
{
    // Every query answers pnum, van and tot, read by LoadPeriods as number, start and end, ordered
    // by the number, so the last row is the highest period. Source 0 reads PeriodType's division
    // table, 5 and 6 keep calculated periods only, 7, 9 and 10 group per period; an unknown
    // source, or source 0 with an unknown type, gives empty text and no periods.
    const std::string calculation =
        "select pi_periodenummer as pnum,pi_datum_begin_periode as van,pi_datum_einde_periode as tot from ";
    std::string sql;
    switch (Source) {
    case 0:
        if (PeriodDivisionTable(PeriodType).empty())
            return "";
        sql = "select nummer as pnum,pi_van as van,pi_tot as tot from " + PeriodDivisionTable(PeriodType);
        break;
    case 1:
    case 3:
    case 8:
        sql = calculation + "tbl_berekening_periode_indeling";
        break;
    case 2:
    case 4:
        sql = calculation + "tbl_admin_periode_indeling";
        break;
    case 5:
    case 6:
        sql = calculation + "tbl_berekening_periode_indeling\r\nwhere pi_berekend=\"T\"";
        break;
    case 7:
        sql = "select pi_periodenummer as pnum,max(pi_datum_begin_periode) as van,Max(pi_datum_einde_periode) as tot "
              "from tbl_berekening_periode_indeling\r\n"
              "inner join tbl_gebkosten_periode_gebouw on (pv_periodenummer=pi_periodenummer)\r\n"
              "where pi_berekend=\"T\"\r\ngroup by pi_periodenummer";
        break;
    case 9:
        sql = "select wp_nr as pnum,max(wp_lower_bound) as van,Max(wp_upper_bound) as tot from tbl_tax_periods\r\n"
              "inner join tbl_wage_periods on (wp_id=tp_wage_period)\r\nwhere wp_nr>0\r\n"
              "group by tp_is_evaluated,wp_nr\r\nhaving tp_is_evaluated=\"T\"";
        break;
    case 10:
        sql = "select jd_period as pnum,max(wp_lower_bound) as van,Max(wp_upper_bound) as tot from tbl_journal\r\n"
              "inner join tbl_wage_periods on (wp_id=jd_period)\r\nwhere wp_nr>0\r\ngroup by jd_period,wp_nr";
        break;
    case 11:
        sql = "select wp_nr as pnum,max(wp_lower_bound) as van,Max(wp_upper_bound) as tot  from tbl_wage_periods  "
              "where wp_nr>0  group by wp_nr ";
        break;
    default:
        return "";
    }
    return sql + "\r\norder by 1";
}

bool PeriodSourceShowsDateRange(int32_t Source)
{
    return Source == 0 || Source == 1 || Source == 2 || Source == 11;
}

bool PeriodSourceHasPanel(int32_t Source)
{
    // Source 10 has a period query but no periods panel; BuildFilterPanels adds the panel only for
    // the sources answered true here.
    return (Source >= 0 && Source <= 9) || Source == 11;
}

// Ticked numbers as comma text, quoted with doubled inner quotes when StringValues. All ticked
// answers empty, meaning no restriction, unless KeepFullList asks for the whole list; none ticked
// also answers empty. Rows 1, 2 and 3 with 2 unticked give "1,3"; all three ticked give "" or,
// kept whole, "1,2,3".
std::string StoreTickedValues(const std::vector<TSelectionRow>& Rows, bool StringValues, bool KeepFullList)
{
    std::string values;
    bool all = true;
    for (const TSelectionRow& row : Rows) {
        if (!row.Checked) {
            all = false;
            continue;
        }
        values += "," + (StringValues ? Quoted(row.Number) : row.Number);
    }
    if (all && !KeepFullList)
        return "";
    return values.empty() ? values : values.substr(1);
}

void StoreChoice(TFilterPanelState& Panel, const std::vector<TSelectionRow>& Rows, bool StringValues,
                 bool KeepFullList)
{
    // Empty Values alone cannot tell all from none, so NoneChosen records that nothing is ticked;
    // an empty list counts as none only when kept whole, as a unit list that offers nobody.
    // EveryRow holds the whole list when a fully ticked list leaves Values empty, for
    // FilterValues; Adjusted means the panel restricts; WholeList marks a kept list left fully
    // ticked, an empty one included.
    Panel.NoneChosen = (KeepFullList || !Rows.empty()) &&
                       std::none_of(Rows.begin(), Rows.end(), [](const TSelectionRow& Row) { return Row.Checked; });
    Panel.Values = StoreTickedValues(Rows, StringValues, KeepFullList);
    Panel.EveryRow = Panel.Values.empty() && !Panel.NoneChosen ? StoreTickedValues(Rows, StringValues, true) : "";
    Panel.Adjusted = Panel.NoneChosen || !Panel.Values.empty();
    Panel.WholeList =
        KeepFullList && std::all_of(Rows.begin(), Rows.end(), [](const TSelectionRow& Row) { return Row.Checked; });
}

// Slashes and control characters become underscores; other characters, backslashes included, stay.
// " Loon/strook " gives "Loon_strook.pdf" and an empty description "Overzicht.pdf".
std::string ProposedPdfFileName(const std::string& Description)
{
    std::string name = rtl::Trim(Description);
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 32)
            c = '_';
    if (name.empty())
        name = "Overzicht";
    return name + ".pdf";
}

// Reverses StoreTickedValues: commas inside double quotes do not split, doubled quotes become one
// and the quotes are dropped. "a","b,c",7 gives a, b,c and 7; empty text gives no value, while any
// other text ends with a value even if empty, so "1," gives 1 and an empty value.
std::vector<std::string> SplitStoredValues(const std::string& Values)
{
    std::vector<std::string> out;
    std::string value;
    bool quoted = false, inQuotes = false;
    for (size_t i = 0; i < Values.size(); ++i) {
        const char c = Values[i];
        if (inQuotes) {
            if (c == '"' && i + 1 < Values.size() && Values[i + 1] == '"') {
                value += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                value += c;
            }
        } else if (c == '"') {
            inQuotes = quoted = true;
        } else if (c == ',') {
            out.push_back(value);
            value.clear();
            quoted = false;
        } else {
            value += c;
        }
    }
    if (!value.empty() || quoted || !Values.empty())
        out.push_back(value);
    return out;
}

// ---- the overview

TReportOverview::TReportOverview(rtl::TComponent* AOwner) : rtl::TComponent(AOwner), DatabaseName(DefaultDatabaseName)
{
}

TReportOverview::~TReportOverview() = default;

// The current list's kind and period source take precedence over the overview's own, so selection
// SQL follows the list in use.
TSelectionContext TReportOverview::SelectionContext() const
{
    TSelectionContext context;
    context.CountryCode = CountryCode;
    context.CurrentTab = CurrentTab;
    context.Kind = CurrentList ? CurrentList->Kind : ReportGroup;
    context.PeriodSource = CurrentList ? CurrentList->PeriodSource : PeriodSource;
    return context;
}

void TReportOverview::ShowMessage(const std::string& Text, const std::string& Title) const
{
    ShowUserMessage(UserMessaging(), Title, Text, rtl::TMsgDlgType::mtInformation, TkelButtons{mbtnOK}, mbtnOK, 0,
                    "TFrmKvOverzichten");
}

// Changing the report group discards all lists, panels, sort captions, periods and options and
// rebuilds them tab by tab; asking for the group already loaded keeps everything as the user left
// it.
void TReportOverview::SetReportGroup(int32_t Kind)
{
    if (Kind == ReportGroup)
        return;
    ReportGroup = Kind;
    FReportLists.clear();
    CurrentList = nullptr;
    TabCaptions.clear();
    FilterPanels.clear();
    SortOrderNames.clear();
    Periods.clear();
    PeriodsOpen = HasPeriodsPanel = false;
    GlobalOptions.reset();
    auto tabs = Query(DatabaseName, "select DS_VALUE, DS_DESCRIPTION, WFD_KIND, WFD_GROUP from TBL_WORKFLOW_DESC "
                                    "left join TBL_DESCRIPTIONS on WFD_GROUP = DS_VALUE and DS_GROUP = \"RPTAB\" "
                                    "where WFD_KIND = :KIND GROUP BY DS_VALUE, DS_DESCRIPTION, WFD_KIND, WFD_GROUP");
    tabs->ParamByName("KIND")->SetAsInteger(Kind);
    tabs->Open();
    // The tab rows are collected and the query closed before LoadList runs its own queries for
    // each tab.
    std::vector<std::pair<std::string, std::string>> rows;
    for (; !tabs->Eof(); tabs->Next()) {
        const std::string group = FieldText(*tabs, "WFD_GROUP");
        const std::string trimmed = rtl::Trim(group);
        // An empty or "0" group gets the caption Rapporten; a Null or empty group is keyed "NULL",
        // which LoadList reads as the items without a group.
        const std::string caption = trimmed.empty() || trimmed == "0" ? TranslateText("Rapporten")
                                                                      : TranslateText(FieldText(*tabs, "DS_DESCRIPTION"));
        rows.emplace_back(group.empty() ? "NULL" : group, caption);
    }
    tabs->Close();
    for (const auto& [group, caption] : rows) {
        // CurrentTab must be set before LoadList, which filters on it and stamps it on every item
        // it makes.
        CurrentTab = group;
        auto list = std::make_unique<TReportList>();
        list->Kind = Kind;
        list->DatabaseName = DatabaseName;
        list->Form = this;
        list->Tab = group;
        try {
            LoadList(*list);
        } catch (const std::exception&) {
            ShowMessage(TranslateText("Loading Items"), "");
        }
        TabCaptions.emplace_back(group, caption);
        FReportLists.push_back(std::move(list));
        // BuildFilterPanels runs after the list is pushed so that, when it first reads the global
        // options, it hands them to this list too; later lists get them just below.
        BuildFilterPanels(*FReportLists.back());
        if (GlobalOptions)
            FReportLists.back()->Options = GlobalOptions.get();
    }
    CurrentList = FReportLists.empty() ? nullptr : FReportLists.front().get();
}

void TReportOverview::LoadList(TReportList& List, std::optional<int32_t> SingleId)
{
    // Kind 0 loads nothing. The period source is DS_PROJECT of the group's RPGRP description, -1
    // when missing, which skips the periods; it is copied to the overview, so the last list loaded
    // sets the overview's source.
    if (List.Kind == 0)
        return;
    {
        auto group = Query(List.DatabaseName, "select * from tbl_descriptions where ds_group=\"RPGRP\" and ds_value=:KIND");
        group->ParamByName("KIND")->SetAsInteger(List.Kind);
        group->Open();
        List.PeriodSource = group->Eof() ? -1 : FieldInt(*group, "DS_PROJECT", -1);
        PeriodSource = List.PeriodSource;
    }
    if (List.PeriodSource >= 0)
        LoadPeriods();
    {
        auto subs = Query(List.DatabaseName, "select * from tbl_descriptions where ds_group=\"RPSUB\" order by ds_value");
        subs->Open();
        List.SubGroups.clear();
        for (; !subs->Eof(); subs->Next())
            List.SubGroups.emplace_back(FieldInt(*subs, "DS_VALUE"), FieldText(*subs, "DS_DESCRIPTION"));
    }
    // The "NULL" tab selects items without a group; any other tab is bound as an integer, a
    // non-number as 0.
    const bool noTab = CurrentTab == "NULL";
    std::string sql = "select * from tbl_workflow_desc where wfd_kind=:KIND";
    if (SingleId)
        sql += " and wfd_id = :ID";
    sql += noTab ? " and WFD_GROUP is NULL" : " and WFD_GROUP = :TAB";
    sql += " and WFD_OWNED_BY is null order by WFD_REPORTORDER, WFD_GROUP, WFD_DESCRIPTION";
    auto items = Query(List.DatabaseName, sql);
    items->ParamByName("KIND")->SetAsInteger(List.Kind);
    if (SingleId)
        items->ParamByName("ID")->SetAsInteger(*SingleId);
    if (!noTab)
        items->ParamByName("TAB")->SetAsInteger(rtl::StrToIntDef(CurrentTab, 0));
    items->Open();
    // Filter, sort and parameter texts become objects only when their column is not Null; an empty
    // text gives an object with no lines.
    auto makeItem = [this](TUniKvQuery& Row) {
        auto item = std::make_unique<TReportItem>();
        item->Description = TranslateText(FieldText(Row, "WFD_DESCRIPTION"));
        item->DocumentClass = FieldText(Row, "DOCUMENTCLASS");
        item->ReportId = FieldInt(Row, "WFD_ID");
        item->FromValue = FieldInt(Row, "WFD_FROM");
        item->ToValue = FieldInt(Row, "WFD_TO");
        item->Tab = CurrentTab;
        if (auto filter = FieldOptional(Row, "WFD_FILTER"))
            item->Filters = std::make_unique<TNameValueLines>(*filter);
        if (auto order = FieldOptional(Row, "WFD_ORDER"))
            item->SortOrders = std::make_unique<TNameValueLines>(*order);
        if (auto params = FieldOptional(Row, "WFD_PARAMS"))
            item->Params = std::make_unique<TReportParamList>(*params);
        item->SubCode = FieldInt(Row, "WFD_SUBCODE");
        return item;
    };
    for (; !items->Eof(); items->Next()) {
        // An item whose WFD_SECURITY names a right the user lacks is skipped along with its
        // children; a non-numeric value asks for right 0.
        if (auto security = FieldOptional(*items, "WFD_SECURITY"); security && !Rights.Right(rtl::StrToIntDef(*security, 0)))
            continue;
        auto item = makeItem(*items);
        // Children are the rows owned by the parent's untranslated description in the same kind
        // and tab, in report order.
        auto subs = Query(List.DatabaseName, std::string("Select * from tbl_workflow_desc where wfd_kind=:KIND ") +
                                                 (noTab ? "and WFD_GROUP is NULL " : "and WFD_GROUP = :TAB ") +
                                                 "and WFD_OWNED_BY = :OWNER order by WFD_REPORTORDER");
        subs->ParamByName("KIND")->SetAsInteger(List.Kind);
        if (!noTab)
            subs->ParamByName("TAB")->SetAsInteger(rtl::StrToIntDef(CurrentTab, 0));
        subs->ParamByName("OWNER")->SetAsString(FieldText(*items, "WFD_DESCRIPTION"));
        subs->Open();
        for (; !subs->Eof(); subs->Next()) {
            if (auto security = FieldOptional(*subs, "WFD_SECURITY"); security && !Rights.Right(rtl::StrToIntDef(*security, 0)))
                continue;
            auto child = makeItem(*subs);
            std::string key = child->DocumentClass;
            // Each child is keyed by its document class; HasChildren is set only when a child
            // passes security, so an item whose children are all hidden runs as a plain item.
            item->Children.emplace_back(key, std::move(child));
            item->HasChildren = true;
        }
        List.Add(std::move(item));
    }
}

void TReportOverview::BuildFilterPanels(TReportList& List)
{
    // The periods panel is made once per overview for the sources with a panel; the global options
    // come once, from the memo of origin 2 for the report group, with a panel under the translated
    // caption Opties, the key StoreSelections skips.
    if (PeriodSourceHasPanel(List.PeriodSource) && !HasPeriodsPanel) {
        HasPeriodsPanel = true;
        TFilterPanelState& periods = FilterPanels["Periodes"];
        periods.Name = "Periodes";
        periods.Title = TranslateText("Periodes");
        periods.Visible = true;
    }
    if (!GlobalOptions) {
        auto memo = Query(DatabaseName, "select * from tbl_memo where tm_origin=2 and tm_master=:KIND");
        memo->ParamByName("KIND")->SetAsInteger(ReportGroup);
        memo->Open();
        if (!memo->Eof()) {
            GlobalOptions = std::make_unique<TReportParamList>(FieldText(*memo, "TM_MEMO"));
            GlobalOptions->SetEnabled(true);
            for (auto& list : FReportLists)
                list->Options = GlobalOptions.get();
            TFilterPanelState& options = FilterPanels[TranslateText("Opties")];
            options.Name = options.Title = TranslateText("Opties");
            options.Visible = true;
        }
    }
    for (const auto& [key, item] : List.Items()) {
        if (!item->Filters)
            continue;
        auto& lines = item->Filters->Lines();
        // PSLIPSTYPE is erased from the item's own filter lines when payslip types are hidden, so
        // the item's filter readers no longer find it. The period names get no panel of their own,
        // and the first item naming a filter creates its panel.
        for (size_t i = 0; i < lines.size();) {
            const std::string name = lines[i].Name;
            if (!ShowPayslipTypeFilter && name == "PSLIPSTYPE") {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            if (FilterPanels.count(name) || name == "Periodes" || name == "JaarPeriodes" || name == "JaarPeriodesVanDatum")
                continue;
            TFilterPanelState& panel = FilterPanels[name];
            panel.Name = name;
            panel.Title = name;
            // The title comes from the first table that knows the name, in the same order as
            // BuildSelectionSql, and stays the name itself when none does.
            const std::pair<const char*, const char*> lookups[] = {
                {"select OE_NAME as TITLE from tbl_orgunit_element where OE_FILT = :NAME", "TITLE"},
                {"select DG_GROUP_NAME as TITLE from tbl_desc_group where DG_IDENT = :NAME", "TITLE"},
                {"select SEL_HEADERQUERY as TITLE from tbl_selections where SEL_REFERENCE = :NAME", "TITLE"}};
            for (const auto& [sql, field] : lookups) {
                auto query = Query(DatabaseName, sql);
                query->ParamByName("NAME")->SetAsString(name);
                query->Open();
                if (!query->Eof()) {
                    panel.Title = FieldText(*query, field);
                    break;
                }
            }
        }
    }
}

void TReportOverview::LoadPeriods()
{
    // Rebuilds Periods from PeriodSql; without a query PeriodsOpen stays false and the period
    // readers answer 0.
    Periods.clear();
    PeriodsOpen = false;
    const std::string sql = PeriodSql(PeriodSource, PeriodType);
    if (sql.empty())
        return;
    auto query = Query(DatabaseName, sql);
    query->Open();
    for (; !query->Eof(); query->Next()) {
        TPeriodRow row;
        row.Number = FieldInt(*query, "PNUM");
        db::TField* van = query->FindField("VAN");
        db::TField* tot = query->FindField("TOT");
        row.From = van && !van->IsNull() ? van->AsDateTime() : 0;
        row.Until = tot && !tot->IsNull() ? tot->AsDateTime() : 0;
        Periods.push_back(row);
    }
    PeriodsOpen = true;
    // Default ticks: the current period for source 0, else the last one.
    if (!Periods.empty()) {
        // For source 0 the first period ending today or later is ticked, else the last: with today
        // inside the third of five periods, the third is ticked.
        if (PeriodSource == 0) {
            const double today = rtl::Date();
            auto current = std::find_if(Periods.begin(), Periods.end(), [today](const TPeriodRow& r) { return r.Until >= today; });
            (current == Periods.end() ? Periods.back() : *current).Checked = true;
        } else {
            Periods.back().Checked = true;
        }
    }
    if (RestoreSelection) {
        for (TPeriodRow& row : Periods)
            row.Checked = true;
        for (auto& [name, panel] : FilterPanels) {
            panel.Adjusted = false;
            break;
        }
    }
    // Report groups 84 and 81 override the ticks above: exactly the periods ending before today
    // are ticked, none when every period ends today or later.
    if (ReportGroup == 84 || ReportGroup == 81) {
        const double today = rtl::Date();
        for (TPeriodRow& row : Periods)
            row.Checked = row.Until < today;
    }
}

void TReportOverview::SetPeriodType(int32_t Type)
{
    // Only source 0 reads PeriodType, but the periods are reloaded, and their ticks reset to the
    // defaults, in any case.
    PeriodType = Type;
    LoadPeriods();
}

std::string TReportOverview::BuildSelectionSql(const std::string& Name, std::string& Caption, bool& IsString,
                                               bool& HeldToUnits) const
{
    // Tries three definitions in order and the first that knows Name decides: an organisation
    // element (held to the user's units), a description group, then a selection. No match gives
    // empty SQL and so an empty selection.
    IsString = false;
    HeldToUnits = false;
    {
        auto q = Query(DatabaseName, "select * from tbl_orgunit_element where OE_FILT = :NAME");
        q->ParamByName("NAME")->SetAsString(Name);
        q->Open();
        if (!q->Eof()) {
            Caption = FieldText(*q, "OE_NAME");
            HeldToUnits = true;  // the units of the user
            return OrgElementSelectionSql(FieldText(*q, "OE_FILT"), Rights.UserCode);
        }
    }
    {
        auto q = Query(DatabaseName, "select * from tbl_desc_group where DG_IDENT = :NAME");
        q->ParamByName("NAME")->SetAsString(Name);
        q->Open();
        if (!q->Eof()) {
            Caption = FieldText(*q, "DG_GROUP_NAME");
            return DescriptionGroupSelectionSql(FieldText(*q, "DG_IDENT"));
        }
    }
    auto q = Query(DatabaseName, "select * from tbl_selections where SEL_REFERENCE = :NAME");
    q->ParamByName("NAME")->SetAsString(Name);
    q->Open();
    if (q->Eof())
        return "";
    TSelectionDefinition d;
    d.Table = FieldText(*q, "SEL_TABLE");
    d.Value = FieldText(*q, "SEL_VALUE");
    d.Value2 = FieldOptional(*q, "SEL_VALUE_2");
    d.Description = FieldText(*q, "SEL_DESCRIPTION");
    d.Reference = FieldText(*q, "SEL_REFERENCE");
    d.HeaderQuery = FieldText(*q, "SEL_HEADERQUERY");
    d.Selection = FieldText(*q, "SEL_SELECTION");
    d.Filter = FieldOptional(*q, "SEL_FILTER");
    d.OrgUnitFilter = FieldOptional(*q, "SEL_ORGUNITFILTER");
    const std::string headerIsQuery = FieldText(*q, "SEL_HEADERISQUERY");
    // A header marked as a query gives no caption; an empty, F or 0 mark gives the translated
    // header text.
    Caption = headerIsQuery.empty() || headerIsQuery == "F" || headerIsQuery == "0" ? TranslateText(d.HeaderQuery) : "";
    // The value column's type decides whether values are quoted.
    auto type = Query(DatabaseName, "select rdb$field_type, rdb$field_length from rdb$relation_fields rf "
                                    "inner join rdb$fields fs on (rf.rdb$field_source=fs.rdb$field_name) "
                                    "where rf.rdb$relation_name = :TBL and rf.rdb$field_name = :COL");
    type->ParamByName("TBL")->SetAsString(rtl::UpperCase(rtl::Trim(d.Table)));
    type->ParamByName("COL")->SetAsString(rtl::UpperCase(rtl::Trim(d.Value)));
    type->Open();
    // Only the type code 37 makes the values quoted; any other code, or a column the catalogue
    // does not hold, leaves them unquoted.
    IsString = !type->Eof() && type->Fields()->Fields(0)->AsInteger() == 37;
    HeldToUnits = SelectionHeldToUnits(d, Rights);
    return SelectionListSql(d, SelectionContext(), Rights);
}

void TReportOverview::LoadSelection(const std::string& Name)
{
    SelectionName = Name;
    SelectionRows.clear();
    std::string caption;
    // The out parameters land in SelectionIsString and SelectionInUnits, which CloseSelection
    // later uses to store the ticks.
    const std::string sql = BuildSelectionSql(Name, caption, SelectionIsString, SelectionInUnits);
    ReadSelectionRows(Name, sql);
}

void TReportOverview::ReadSelectionRows(const std::string& Name, const std::string& Sql)
{
    // Every row starts ticked, so an untouched list means every row; OpenSelection restores
    // earlier ticks afterwards.
    SelectionRows.clear();
    if (Sql.empty())
        return;
    auto q = Query(DatabaseName, Sql);
    try {
        q->Open();
    } catch (const db::EFbError& E) {
        // The engine's own words name no one who can help: the clerk is told
        // which view he may not read and who can give the right.
        if (E.LacksRight())
            throw rtl::Exception(ReadRefusalText(Name, E.Message()));
        // Any other failure reaches the caller unchanged.
        throw;
    }
    for (; !q->Eof(); q->Next()) {
        TSelectionRow row;
        row.Checked = true;
        row.Number = FieldText(*q, "VISNUMMER");
        row.Number2 = FieldText(*q, "VISNUMMER2");
        row.Description = FieldText(*q, "VISOMSCHRIJVING");
        SelectionRows.push_back(row);
    }
}

namespace {

// The object a refusal for a missing right names ("no permission for SELECT
// access to TABLE VW_PLAATSEN"): the word after the object's kind; empty
// when the text names none.
std::string RefusedObject(const std::string& Message)
{
    // For "no permission for SELECT access to TABLE VW_PLAATSEN" the word after " access to " is
    // TABLE, and the next word, ending at a blank or line break, is VW_PLAATSEN.
    const std::string marker = " access to ";
    const size_t at = Message.find(marker);
    if (at == std::string::npos)
        return "";
    const size_t name = Message.find(' ', at + marker.size());
    if (name == std::string::npos)
        return "";
    const size_t end = Message.find_first_of(" \r\n", name + 1);
    return rtl::Trim(Message.substr(name + 1, end == std::string::npos ? std::string::npos : end - name - 1));
}

}  // namespace

std::string TReportOverview::ReadRefusalText(const std::string& Name, const std::string& Error) const
{
    // Without an object in the message, the selection's table names it, and the selection name
    // when no definition exists.
    std::string object = RefusedObject(Error);
    if (object.empty()) {
        auto q = Query(DatabaseName, "select SEL_TABLE from tbl_selections where SEL_REFERENCE = :NAME");
        q->ParamByName("NAME")->SetAsString(Name);
        q->Open();
        object = q->Eof() ? Name : rtl::UpperCase(rtl::Trim(FieldText(*q, "SEL_TABLE")));
    }
    std::string login;
    {
        // The query is never opened: it only reaches the connection, whose user name is the login
        // the message names.
        auto q = Query(DatabaseName, "select 1 from RDB$DATABASE");
        if (q->Connection())
            login = q->Connection()->Username();
    }
    const std::string whom = SchemaChangersText(DatabaseName, login);
    // A selection's view is the role's when everything it reads is the
    // administration's own: the owner's next login gives it. One that reads
    // more the role never gets.
    std::optional<RoleCoverage::TRead> found;
    try {
        found = RoleCoverage::CatalogueRelation(object);
        if (found && found->Kind == RoleCoverage::KindView) {
            const RoleCoverage::TRoleViews judged = RoleCoverage::JudgeRoleViews();
            if (std::find(judged.Covered.begin(), judged.Covered.end(), object) != judged.Covered.end())
                return rtl::Format(
                    TranslateText("De aanlogcode %s mag de view %s van de selectie \"%s\" niet lezen: de rol %s heeft "
                                  "nog geen recht op die view. De view leest alleen gegevens van de administratie; de "
                                  "rol krijgt het recht bij de volgende aanmelding van %s."),
                    {login, object, Name, std::string(AdministrationRole), whom});
            for (const RoleCoverage::TUncoveredView& view : judged.Uncovered) {
                if (view.View != object)
                    continue;
                if (view.Unreadable)
                    return rtl::Format(
                        TranslateText("De aanlogcode %s mag de view %s van de selectie \"%s\" niet lezen: de tekst "
                                      "van de view is in de database niet in zijn geheel te lezen, zodat niet te "
                                      "beoordelen is wat de view leest, en daarom krijgt de rol %s hem niet. Alleen %s "
                                      "kan de aanlogcode het recht geven om de view te lezen."),
                        {login, object, Name, std::string(AdministrationRole), whom});
                if (!view.Outside.empty())
                    return rtl::Format(
                        TranslateText("De aanlogcode %s mag de view %s van de selectie \"%s\" niet lezen: de view leest "
                                      "buiten de administratie: %s, en daarom krijgt de rol %s hem niet. Alleen %s kan "
                                      "de aanlogcode het recht geven om de view te lezen."),
                        {login, object, Name, RoleCoverage::ReadsText(view.Outside), std::string(AdministrationRole),
                         whom});
            }
        }
    } catch (const std::exception&) {
        // What the view reads cannot be told: the plain text below.
    }
    // The plain text names the catalogue's description of the object when it was found, else the
    // bare name; it is also the answer for an uncovered view with readable text and no reads
    // outside.
    const std::string what = found ? RoleCoverage::ReadsText({*found}) : object;
    return rtl::Format(TranslateText("De aanlogcode %s mag %s van de selectie \"%s\" niet lezen. Alleen %s kan de "
                                     "aanlogcode dat recht geven."),
                       {login, what, Name, whom});
}

std::string TReportOverview::SelectionReadRefusal(const std::string& Name) const
{
    // Answers the refusal text only when opening the list fails for a missing right; no
    // definition, success or any other failure answers empty, so NoValueReason falls back to its
    // plain reason.
    std::string caption;
    bool isString = false;
    bool heldToUnits = false;
    const std::string sql = BuildSelectionSql(Name, caption, isString, heldToUnits);
    if (sql.empty())
        return "";
    auto q = Query(DatabaseName, sql);
    q->SetUniDirectional(true);  // whether it can be read, not its rows
    try {
        q->Open();
    } catch (const db::EFbError& E) {
        if (E.LacksRight())
            return ReadRefusalText(Name, E.Message());
    } catch (const std::exception&) {
        // Another fault of the list is the list's, not the run's.
    }
    return "";
}

void TReportOverview::OpenSelection(const std::string& Name)
{
    CurrentFilterName = Name;
    // After a fresh load every row is ticked; stored ticks, or a stored choice of none, replace
    // them. Stored values are unquoted before comparing, so a quoted text list still matches the
    // row numbers.
    LoadSelection(Name);
    auto panel = FilterPanels.find(Name);
    if (panel != FilterPanels.end() && (!panel->second.Values.empty() || panel->second.NoneChosen)) {
        std::set<std::string> stored;
        for (const std::string& v : SplitStoredValues(panel->second.Values))
            stored.insert(v);
        for (TSelectionRow& row : SelectionRows)
            row.Checked = stored.count(row.Number) > 0;
    }
    SelectionOpen = true;
}

void TReportOverview::CloseSelection()
{
    if (!SelectionOpen)
        return;
    // Stores into the panel of the loaded selection, not CurrentFilterName; a selection held to
    // units keeps its full tick list, since empty Values would lift the units' narrowing.
    auto panel = FilterPanels.find(SelectionName);
    if (panel != FilterPanels.end())
        StoreChoice(panel->second, SelectionRows, SelectionIsString, SelectionInUnits);
    SelectionOpen = false;
}

void TReportOverview::OpenPeriods()
{
    // Only marks the periods as the filter being edited; ClosePeriods stores them.
    CurrentFilterName = "Periodes";
}

void TReportOverview::ClosePeriods()
{
    auto panel = FilterPanels.find("Periodes");
    if (panel == FilterPanels.end())
        return;
    // The ticked period numbers become the panel's values; the panel counts as adjusted only when
    // some period is unticked.
    panel->second.Values = TickedPeriods();
    panel->second.Adjusted = std::any_of(Periods.begin(), Periods.end(), [](const TPeriodRow& r) { return !r.Checked; });
}

namespace {

// Operation 3 needs a number column: At answers whether row i is at most the
// mark value.
template <class Row>
void MarkRows(std::vector<Row>& Rows, int32_t Operation, const std::function<bool(const Row&)>& AtMost)
{
    // Operations: 0 ticks all, 1 unticks all, 2 inverts, 3 ticks the rows up to the mark and
    // unticks the rest, 4 ticks only the last row; any other leaves the rows. Selection rows pass
    // no comparison, so operation 3 leaves them as they are. MarkPeriods with period 3 over
    // periods 1 to 5 ticks 1, 2 and 3.
    for (size_t i = 0; i < Rows.size(); ++i) {
        switch (Operation) {
        case 0: Rows[i].Checked = true; break;
        case 1: Rows[i].Checked = false; break;
        case 2: Rows[i].Checked = !Rows[i].Checked; break;
        case 3:
            if (AtMost)
                Rows[i].Checked = AtMost(Rows[i]);
            break;
        case 4: Rows[i].Checked = i + 1 == Rows.size(); break;
        default: break;
        }
    }
}

}  // namespace

void TReportOverview::Mark(std::vector<TSelectionRow>& Rows, int32_t Operation)
{
    MarkRows<TSelectionRow>(Rows, Operation, nullptr);
}

void TReportOverview::MarkPeriods(std::vector<TPeriodRow>& Rows, int32_t Operation, int32_t CurrentPeriod)
{
    MarkRows<TPeriodRow>(Rows, Operation, [CurrentPeriod](const TPeriodRow& Row) { return Row.Number <= CurrentPeriod; });
}

// ---- clicks and the sort order

void TReportOverview::ItemClick(TReportItem& Item, bool Checked)
{
    // Each panel counts the ticked items that name it: a tick shows it, and when the count drops
    // to 0 the panel's choice is cleared and hidden, ending the open selection of that name
    // without storing it. Item parameters are enabled with the item.
    CurrentTab = Item.Tab;
    if (Checked)
        AddSortCaptions(Item);
    else
        RemoveSortCaptions(Item);
    if (Item.Filters) {
        for (const auto& line : Item.Filters->Lines()) {
            auto panel = FilterPanels.find(line.Name);
            if (panel == FilterPanels.end())
                continue;
            if (Checked) {
                ++panel->second.UseCount;
                panel->second.Visible = true;
            } else if (--panel->second.UseCount <= 0) {
                panel->second.UseCount = 0;
                if (SelectionOpen && SelectionName == line.Name)
                    SelectionOpen = false;
                panel->second.Values.clear();
                panel->second.EveryRow.clear();
                panel->second.NoneChosen = false;
                panel->second.Adjusted = false;
                panel->second.Visible = false;
            }
        }
    }
    Item.Checked = Checked;
    if (Item.Params)
        Item.Params->SetEnabled(Checked);
}

void TReportOverview::ParamCheckClick(TReportParam& Param, bool Checked)
{
    Param.Checked = Checked;
    // Children follow the box directly, whatever the list's enabled state; SetEnabled applies the
    // full rule.
    for (TReportParam* child : Param.Children)
        child->Enabled = Checked;
}

void TReportOverview::AddSortCaptions(const TReportItem& Item)
{
    // A caption's count is the number of ticked items using it minus one: the first adds it at 0,
    // each later one adds 1, and RemoveSortCaptions drops it below 0. Two items with Naam give 1;
    // unticking both goes to 0 and then -1, removing it.
    if (!Item.SortOrders)
        return;
    for (const auto& line : Item.SortOrders->Lines()) {
        auto it = std::find_if(SortOrderNames.begin(), SortOrderNames.end(),
                               [&](const auto& n) { return n.first == line.Name; });
        if (it != SortOrderNames.end())
            ++it->second;
        else
            SortOrderNames.emplace_back(line.Name, 0);
    }
}

void TReportOverview::RemoveSortCaptions(const TReportItem& Item)
{
    if (!Item.SortOrders)
        return;
    for (const auto& line : Item.SortOrders->Lines()) {
        auto it = std::find_if(SortOrderNames.begin(), SortOrderNames.end(),
                               [&](const auto& n) { return n.first == line.Name; });
        if (it != SortOrderNames.end() && --it->second < 0)
            SortOrderNames.erase(it);
    }
}

void TReportOverview::MoveSortCaption(size_t From, size_t To)
{
    // Out-of-range or equal positions do nothing; the caption is taken out first, so To is its
    // final place.
    if (From >= SortOrderNames.size() || To >= SortOrderNames.size() || From == To)
        return;
    auto moved = SortOrderNames[From];
    SortOrderNames.erase(SortOrderNames.begin() + static_cast<std::ptrdiff_t>(From));
    SortOrderNames.insert(SortOrderNames.begin() + static_cast<std::ptrdiff_t>(To), moved);
}

std::string TReportOverview::GetSortOrder(const TReportItem& Item) const
{
    // Walks the overview's caption order and takes the item's column for each caption it has,
    // trying the caption in double quotes as well: captions Naam then Nummer, with lines
    // Nummer=we_nr and "Naam"=pe_naam, give pe_naam,we_nr.
    if (!Item.SortOrders)
        return "";
    std::vector<std::string> columns;
    for (const auto& [caption, count] : SortOrderNames) {
        auto column = Item.SortOrders->Value(caption);
        if (!column)
            column = Item.SortOrders->Value("\"" + caption + "\"");
        if (column)
            columns.push_back(*column);
    }
    return Join(columns, ",");
}

// ---- dates and periods

namespace {

// The first (or last) ticked period; the last period when none is ticked;
// nil for an empty table.
const TPeriodRow* TickedOrLast(const std::vector<TPeriodRow>& Periods, bool Last)
{
    if (Periods.empty())
        return nullptr;
    if (Last) {
        auto it = std::find_if(Periods.rbegin(), Periods.rend(), [](const TPeriodRow& r) { return r.Checked; });
        return it == Periods.rend() ? &Periods.back() : &*it;
    }
    auto it = std::find_if(Periods.begin(), Periods.end(), [](const TPeriodRow& r) { return r.Checked; });
    return it == Periods.end() ? &Periods.back() : &*it;
}

}  // namespace

int32_t TReportOverview::GetDateKind() const
{
    // 2 for a date range, 1 when periods are loaded, 0 otherwise.
    if (DateRange == TDateRange::DateFrom)
        return 2;
    return PeriodsOpen ? 1 : 0;
}

double TReportOverview::GetDateFrom()
{
    // With nothing ticked the last period's start is used, so from and until come from the same
    // period; no periods give 0.
    if (DateRange == TDateRange::DateFrom)
        return DateFromValue;
    const TPeriodRow* row = PeriodsOpen ? TickedOrLast(Periods, false) : nullptr;
    return row ? row->From : 0;
}

double TReportOverview::GetDateUntil()
{
    if (DateRange == TDateRange::DateFrom)
        return DateUntilValue;
    const TPeriodRow* row = PeriodsOpen ? TickedOrLast(Periods, true) : nullptr;
    return row ? row->Until : 0;
}

int32_t TReportOverview::ReadPeriod(bool Until)
{
    // OnPeriodRead hears each period handed out before the number is answered; without loaded
    // periods 0 is answered with no notice.
    const TPeriodRow* row = PeriodsOpen ? TickedOrLast(Periods, Until) : nullptr;
    if (!row)
        return 0;
    if (OnPeriodRead)
        OnPeriodRead(Until, row->Number);
    return row->Number;
}

std::optional<db::Variant> TReportOverview::GlobalOption(const std::string& Caption) const
{
    // Nullopt only when the group has no options; an unknown or unreadable caption gives Null,
    // unlike TReportItem::OptionValue's empty text.
    if (!GlobalOptions)
        return std::nullopt;
    return ReportValueVariant(GlobalOptions->Value(Caption), db::Variant());
}

std::string TReportOverview::PrintRangeName() const
{
    // Advanced, and any value outside the enum, give the advanced filter's name.
    switch (PrintRange) {
    case TPrintRange::Selected:
        return "Geselecteerde items";
    case TPrintRange::Numbers:
        return "Nummers";
    case TPrintRange::Advanced:
        break;
    }
    return "Geavanceerd filter";
}

int32_t TReportOverview::GetPeriodFrom()
{
    return ReadPeriod(false);
}

int32_t TReportOverview::GetPeriodUntil()
{
    return ReadPeriod(true);
}

std::string TReportOverview::TickedPeriods() const
{
    // Ticked numbers in table order, comma-separated, such as "1,2,3"; empty when none is ticked.
    std::vector<std::string> numbers;
    for (const TPeriodRow& row : Periods)
        if (row.Checked)
            numbers.push_back(rtl::IntToStr(row.Number));
    return Join(numbers, ",");
}

std::string TReportOverview::GetYearMonths() const
{
    // Only periods lying within one calendar month count, as the year and two-digit month: a
    // period in month 3 of year Y gives Y03; a four-week period crossing a month end is left out.
    std::vector<std::string> months;
    for (const TPeriodRow& row : Periods) {
        if (!row.Checked)
            continue;
        int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
        rtl::DecodeDate(row.From, y1, m1, d1);
        rtl::DecodeDate(row.Until, y2, m2, d2);
        if (y1 == y2 && m1 == m2)
            months.push_back(rtl::IntToStr(y1) + Padded(m1, 2));
    }
    return Join(months, ",");
}

std::string TReportOverview::GetFilterCondition(const TReportItem& Item, const std::string& FilterName) const
{
    // The period filters are answered from the overview for any item; JaarPeriodes prefixes each
    // ticked number with the administration year, periods 1 and 12 of year Y giving Y01,Y12.
    if (FilterName == "Periodes")
        return rtl::Trim(TickedPeriods());
    if (FilterName == "JaarPeriodes") {
        std::vector<std::string> numbers;
        const std::string year = rtl::IntToStr(PeriodState().AdministrationYear);
        for (const TPeriodRow& row : Periods)
            if (row.Checked)
                numbers.push_back(year + Padded(row.Number, 2));
        return Join(numbers, ",");
    }
    if (FilterName == "JaarPeriodesVanDatum")
        return rtl::Trim(GetYearMonths());
    // Other names need the item's column and a panel: none ticked gives (1 = 0), which no row
    // meets; nothing stored gives empty, no restriction; otherwise column we_nummer with values
    // 1001,1002 gives (we_nummer in (1001,1002)).
    if (!Item.Filters)
        return "";
    auto column = Item.Filters->Value(FilterName);
    auto panel = FilterPanels.find(FilterName);
    if (!column || panel == FilterPanels.end())
        return "";
    if (panel->second.NoneChosen)
        return "(1 = 0)";
    if (panel->second.Values.empty())
        return "";
    return rtl::Trim("(" + *column + " in (" + panel->second.Values + "))");
}

// ---- running

std::string TReportOverview::RunRefusal() const
{
    // Checks in order and answers the first refusal, in Dutch; Run translates and shows it.
    // Without a current list nothing is refused.
    if (!CurrentList)
        return "";
    const bool ticked = std::any_of(CurrentList->Items().begin(), CurrentList->Items().end(),
                                    [](const auto& entry) { return entry.second->Checked; });
    if (!ticked)
        return "Er zijn geen overzichten geselecteerd. Selecteer een overzicht";
    if (DateRange == TDateRange::DateFrom && (DateFromValue == 0 || DateUntilValue == 0))
        return "Om een overzicht op datum te kunnen printen dient u de datum te selecteren.";
    if (PrintRange == TPrintRange::Numbers && rtl::Trim(NumbersText).empty())
        return "Het filter voor nummers is geselecteerd, maar er is niets ingevuld.  Vul tenminste 1 nummer in.";
    return "";
}

std::string TReportOverview::TaxPeriodCheckSql(const std::vector<std::string>& EmployeeNumbers,
                                               const std::string& PeriodList) const
{
    // Lists the chosen employees whose we_datum_uit_dienst is Null, whose wage kind is not 3, and
    // who have a tax period among the ticked ones not yet evaluated; without numbers every
    // employee is checked.
    std::string sql = "select wn.pe_werknemernummer, tp.tp_wage_period\r\nfrom TBL_TAX_PERIODS tp\r\n"
                      "inner join TBL_TAX_YEARS ty on tp.TP_TAX_YEAR = ty.TY_ID\r\n"
                      "inner join TBL_WERKNEMER_NAW wn on wn.PE_REL_ID = ty.TY_EMPLOYEE\r\n"
                      "inner join tbl_werknemer_loontechnisch l on l.we_rel_id=wn.pe_rel_id and l.we_kode_soort_loner <> 3\r\n"
                      "where\r\n    tp.TP_IS_EVALUATED=\"F\" and\r\n    l.we_datum_uit_dienst is null and\r\n";
    // Employee numbers are compared as integers, in chunks the server accepts.
    if (!EmployeeNumbers.empty()) {
        std::vector<std::string> chunks;
        // Numbers go in chunks of 1499 joined by or: 3000 numbers give chunks of 1499, 1499 and 2.
        // Each is read as an integer, anything else as 0, so only digits reach the SQL.
        for (size_t at = 0; at < EmployeeNumbers.size(); at += 1499) {
            std::vector<std::string> chunk;
            for (size_t i = at; i < std::min(EmployeeNumbers.size(), at + 1499); ++i)
                chunk.push_back(rtl::IntToStr(rtl::StrToIntDef(EmployeeNumbers[i], 0)));
            chunks.push_back("(wn.pe_werknemernummer in (" + Join(chunk, ",") + "))");
        }
        sql += "(" + Join(chunks, " or ") + ") and\r\n";
    }
    std::vector<std::string> periods;
    // Periods are read as integers too, and blank entries are dropped.
    for (const std::string& p : SplitText(PeriodList, ','))
        if (!rtl::Trim(p).empty())
            periods.push_back(rtl::IntToStr(rtl::StrToIntDef(rtl::Trim(p), 0)));
    return sql + "tp.tp_wage_period in (" + Join(periods, ",") + ")";
}

void TReportOverview::StoreSelections()
{
    // The open selection is stored first so its ticks count. For a unit user every panel he left
    // untouched is reread whole and stored fully ticked, so a report gets the unit-narrowed list
    // instead of no restriction; this overwrites SelectionName, SelectionIsString and
    // SelectionInUnits as it goes.
    CloseSelection();
    if (!Rights.UseOrganizationUnits)
        return;
    // A user held to his units prints from the full lists the units hold,
    // where he left them untouched; an untouched list the units do not hold
    // (the departments) restricts nothing, as for any user.
    for (auto& [name, panel] : FilterPanels) {
        if (panel.Adjusted || !panel.Values.empty() || panel.NoneChosen || name == "Periodes" ||
            name == TranslateText("Opties"))
            continue;
        // Only a list the units hold is read: another one restricts nothing
        // and is not needed for the run.
        std::string caption;
        const std::string sql = BuildSelectionSql(name, caption, SelectionIsString, SelectionInUnits);
        if (!SelectionInUnits)
            continue;
        SelectionName = name;
        ReadSelectionRows(name, sql);
        Mark(SelectionRows, 0);
        SelectionOpen = true;
        CloseSelection();
    }
}

bool TReportOverview::Run(int32_t OutputKind)
{
    // A refusal shows a message and answers false; otherwise the choices are stored, the current
    // list runs and the answer is true.
    const std::string refusal = RunRefusal();
    if (!refusal.empty()) {
        ShowMessage(TranslateText(refusal), TranslateText("Overzichten"));
        return false;
    }
    StoreSelections();
    // On a tax-period overview the ticked employees (empty Values: all) are checked for payslips
    // missing in the ticked periods; the message only warns and the run goes on. With nobody
    // chosen or no ticked period the check is skipped.
    if (CurrentList && IsTaxPeriodOverview(SelectionContext())) {
        std::vector<std::string> employees;
        auto panel = FilterPanels.find("WNM");
        if (panel != FilterPanels.end())
            employees = SplitStoredValues(panel->second.Values);
        // Nobody chosen: no payslip is missing.
        const bool nobody = panel != FilterPanels.end() && panel->second.NoneChosen;
        const std::string periods = TickedPeriods();
        if (!periods.empty() && !nobody) {
            auto q = Query(DatabaseName, TaxPeriodCheckSql(employees, periods));
            q->Open();
            if (!q->Eof())
                ShowMessage(TranslateText("Voor een of meerdere geselecteerde werknemers is geen loonstrook aanwezig in "
                                          "de geselecteerde periode(s)"),
                            "");
        }
    }
    if (CurrentList)
        RunList(*CurrentList, OutputKind);
    return true;
}

void TReportOverview::RunList(TReportList& List, int32_t OutputKind)
{
    // Every item takes the list's period number, ticked or not. A ticked parent runs each of its
    // children, ticked for the run, instead of itself.
    for (const auto& [key, item] : List.Items()) {
        item->PeriodNumber = List.PeriodNumber;
        if (!item->Checked)
            continue;
        if (item->HasChildren) {
            for (auto& [childKey, child] : item->Children) {
                child->Checked = true;
                child->PeriodNumber = List.PeriodNumber;
                RunItem(*child, OutputKind);
            }
        } else {
            RunItem(*item, OutputKind);
        }
    }
}

namespace {

bool InheritsFromName(const rtl::ClassInfo& Class, const char* Name)
{
    // Compares class names up the parent chain case-insensitively, so TDMReporting is recognised
    // by its name alone.
    for (const rtl::ClassInfo* c = &Class; c; c = c->Parent())
        if (rtl::SameText(c->Name(), Name))
            return true;
    return false;
}

}  // namespace

void TReportOverview::RunItem(TReportItem& Item, int32_t OutputKind)
{
    // Read filters are cleared so the log speaks of this run only.
    Item.ClearReadFilters();
    // Whatever prints (a handler, a report form, a print data module) and
    // reads no employee list holds no limit of the user's: said, whatever
    // became of the run.
    const auto sayLimits = [this, &Item](const std::function<bool()>& Print) {
        // The limits line is written after a print that answered true and after any exception,
        // which is rethrown; a report form that answers false writes nothing.
        bool printed = false;
        try {
            printed = Print();
        } catch (...) {
            LogLimitsNotHeld(Item);
            throw;
        }
        if (printed)
            LogLimitsNotHeld(Item);
    };
    // Without a document class the item's handler prints; without a handler a message says the
    // print is not implemented.
    if (Item.DocumentClass.empty()) {
        if (Item.RunHandler)
            sayLimits([this, &Item] {
                Item.RunHandler(*this);
                return true;
            });
        else
            ShowMessage(rtl::Format("Print %s is niet geïmplementeerd", {Item.Description}), "");
        return;
    }
    const rtl::ClassInfo* cls = rtl::GetClass(Item.DocumentClass);
    // A class the registry does not know goes to RunReportForm; a class without an owner
    // constructor, or one neither TDMReporting nor TDMKVReport, prints nothing.
    if (!cls) {
        if (RunReportForm)
            sayLimits([this, &Item, OutputKind] { return RunReportForm(Item, OutputKind); });
        return;
    }
    if (!cls->CanCreateWithOwner())
        return;
    rtl::Owned<rtl::TObject> instance(cls->CreateWithOwner(nullptr));
    if (InheritsFromName(*cls, "TDMReporting")) {
        if (PrintModule)
            sayLimits([this, &Item, &instance, OutputKind] {
                PrintModule(*rtl::As<rtl::TComponent>(instance.Get()), Item, OutputKind);
                return true;
            });
        return;
    }
    if (!cls->InheritsFrom(TDMKVReport::StaticClass()))
        return;
    auto* module = rtl::As<TDMKVReport>(instance.Get());
    // The module gets its overview and item so it can read filters, parameters and periods back
    // through them; its kind is the owning list's, else the report group.
    module->OverviewForm = this;
    module->ReportItem = &Item;
    module->ReportId = Item.ReportId;
    module->FromValue = Item.FromValue;
    module->ToValue = Item.ToValue;
    module->PeriodNumber = Item.PeriodNumber;
    module->SetKind(Item.Owner ? Item.Owner->Kind : ReportGroup);
    std::string written;
    // An empty file name gets one proposed from the description; without PdfFileName, or when it
    // declines, the query answers false. The accepted name is kept for OpenDocument.
    module->frxPDFExport1()->FileNameQuery = [this, &written, &Item](std::string& FileName) {
        if (FileName.empty())
            FileName = ProposedPdfFileName(Item.Description);
        if (!PdfFileName || !PdfFileName(FileName))
            return false;
        written = FileName;
        return true;
    };
    // Output kind 3 writes the PDF into PdfStream when one is given.
    if (OutputKind == 3 && PdfStream)
        module->frxPDFExport1()->SetStream(PdfStream);
    // A choice the report does not read prints rows the user did not choose:
    // said as the PDF export says a parameter it did not read.
    auto logUnread = [this, &Item] {
        for (const std::string& line : UnreadChoices(Item))
            AppendReportLog(ReportSettings().LogFileName,
                            "Overview " + ReportLogQuoted(Item.Description, 200) + ": parameter not read: " + line);
        LogLimitsNotHeld(Item);
    };
    // logUnread runs on every way out: after an abort, before rethrowing, and after a normal
    // finish.
    try {
        module->Setup();
        module->DropUnassignedDataSets();
        if (module->Aborted) {
            logUnread();
            return;
        }
        module->Output(OutputKind);
        module->Finish();
    } catch (...) {
        logUnread();
        throw;
    }
    logUnread();
    // Only output kind 2 with a written file opens the document.
    if (OutputKind == 2 && !written.empty() && OpenDocument)
        OpenDocument(written);
}

namespace {

bool IsEmployeeList(const std::string& Name)
{
    return rtl::SameText(Name, "WNM") || rtl::SameText(Name, "PERS");
}

// "a, b and c".
std::string JoinedAnd(const std::vector<std::string>& Parts)
{
    // Parts joined by commas with a final and: a gives a, a and b give "a and b".
    std::string text;
    for (size_t i = 0; i < Parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == Parts.size() ? " and " : ", ") + Parts[i];
    return text;
}

}  // namespace

std::vector<std::string> TReportOverview::UnreadChoices(const TReportItem& Item) const
{
    // Each filter name counts once, case-insensitively, and the period filters are skipped. A
    // panel counts as a choice when it restricts: none ticked, ticked values, or, for lists other
    // than WNM and PERS, a whole list kept for the user's units. FiltersNotRead then receives
    // those with the names the report read.
    if (!Item.Filters)
        return {};
    std::vector<TGivenFilter> chosen;
    std::set<std::string, TNameLess> seen;
    for (const TNameValueLines::TLine& line : Item.Filters->Lines()) {
        if (line.Name == "Periodes" || line.Name == "JaarPeriodes" || line.Name == "JaarPeriodesVanDatum" ||
            !seen.insert(line.Name).second)
            continue;
        auto panel = FilterPanels.find(line.Name);
        if (panel == FilterPanels.end())
            continue;
        const TFilterPanelState& state = panel->second;
        if (state.WholeList) {
            // What the list offers the user, not a choice of his: an
            // employee list's limits are LimitsNotHeld's to say.
            if (!IsEmployeeList(line.Name))
                chosen.push_back({line.Name, state.NoneChosen
                                                 ? "the list, held to the user's organisation units, offers nobody"
                                                 : "every row of the list, held to the user's organisation units"});
        } else if (state.NoneChosen) {
            chosen.push_back({line.Name, "no row ticked in the overview"});
        } else if (!state.Values.empty()) {
            chosen.push_back({line.Name, "ticked in the overview: " +
                                             ReportLogQuoted(Join(SplitStoredValues(state.Values), ", "))});
        }
    }
    return FiltersNotRead(chosen, Item.ReadFilters());
}

std::string TReportOverview::LimitsNotHeld(const TReportItem& Item) const
{
    // Empty when the user has no limits or the report read WNM or PERS in any case. Otherwise each
    // limit is named, a district list before a bare district demand: units and wage data give
    // "held to the employees of his organisation units and with wage data".
    const TEmployeeLimits limits = EmployeeLimits(Rights, Item.Owner ? Item.Owner->Kind : ReportGroup, CountryCode);
    if (!limits.Any())
        return "";
    const std::set<std::string>& read = Item.ReadFilters();
    if (std::any_of(read.begin(), read.end(), IsEmployeeList))
        return "";
    std::vector<std::string> held;
    if (limits.Districts)
        held.push_back("of his districts");
    else if (limits.WithDistrict)
        held.push_back("with a district");
    if (limits.UnitsOfUser)
        held.push_back("of his organisation units");
    if (limits.WithWageData)
        held.push_back("with wage data");
    if (limits.WithoutFunctionCode1)
        held.push_back("other than the directors (function code 1)");
    return "the user's limits were not held: the report reads no employee list (\"WNM\" or \"PERS\"), so what it "
           "prints is not held to the employees " +
           JoinedAnd(held);
}

void TReportOverview::LogLimitsNotHeld(const TReportItem& Item) const
{
    const std::string line = LimitsNotHeld(Item);
    if (!line.empty())
        AppendReportLog(ReportSettings().LogFileName, "Overview " + ReportLogQuoted(Item.Description, 200) + ": " + line);
}

std::string TReportOverview::NoValueReason(const TReportItem& Item, const std::string& FilterName) const
{
    // Reasons in order: the item or overview lacks the list, nothing ticked, stored values (no
    // reason), a read refusal found by trying the list, else nothing chosen.
    auto panel = FilterPanels.find(FilterName);
    if (!Item.Filters || Item.Filters->IndexOfName(FilterName) < 0 || panel == FilterPanels.end())
        return "the overview offers no such list for the report";
    if (panel->second.NoneChosen)
        return "no row ticked in the overview";
    if (!panel->second.Values.empty())
        return "";
    if (std::string refusal = SelectionReadRefusal(FilterName); !refusal.empty())
        return refusal;
    return "nothing chosen in the overview";
}
