/*
 * Implements the selection component: which field types count as text or integer, how columns,
 * filter groups and filters keep their rules, how filters become SQL, and how the component runs
 * and shows its data. Data flows from the design query's SQL text through BuildFilteredSqlLines
 * into the selection query, which is opened and shown through the data source, either directly or
 * through a check-column copy. Columns, groups and filters reach their selection through
 * FSelection to find sibling items, to keep radio groups exclusive and to read the loading state.
 * SetActive(true) must come after the SQL and the filters are set, because it copies the design
 * query and rebuilds the filtered text each time.
 */
#include "un_wobSelection.h"

#include "ClassBuilder.h"
#include "DataSet.h"
#include "DateUtils.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "AlgFunc.h"
#include "MemDataSet.h"
#include "kelTranslator.h"
#include "un_wobHtml.h"
#include "un_wobSelectionForm.h"
#include "un_wobSelectionLayout.h"

#include <algorithm>
#include <cmath>

// Registers the published properties as getter/setter pairs; most name the same plain field twice,
// while ShowFilter and Enabled go through setters with side effects.
RTL_IMPLEMENT_CLASS(TwobSelection, rtl::TComponent,
    .Property("SpacingAbove", &TwobSelection::SpacingAbove, &TwobSelection::SpacingAbove)
    .Property("SpacingBelow", &TwobSelection::SpacingBelow, &TwobSelection::SpacingBelow)
    .Property("Title", &TwobSelection::Title, &TwobSelection::Title)
    .Property("OkCaption", &TwobSelection::OkCaption, &TwobSelection::OkCaption)
    .Property("CancelCaption", &TwobSelection::CancelCaption, &TwobSelection::CancelCaption)
    .Property("OkHint", &TwobSelection::OkHint, &TwobSelection::OkHint)
    .Property("CancelHint", &TwobSelection::CancelHint, &TwobSelection::CancelHint)
    .Property("FilterColumnCount", &TwobSelection::FilterColumnCount, &TwobSelection::FilterColumnCount)
    .Property("HideFilterOnShow", &TwobSelection::HideFilterOnShow, &TwobSelection::HideFilterOnShow)
    .Property("FilterHint", &TwobSelection::FilterHint, &TwobSelection::FilterHint)
    .Property("FilteredCaption", &TwobSelection::FilteredCaption, &TwobSelection::FilteredCaption)
    .Property("NotFilteredCaption", &TwobSelection::NotFilteredCaption, &TwobSelection::NotFilteredCaption)
    .Property("ShowFilter", &TwobSelection::ShowFilter, &TwobSelection::SetShowFilter)
    .Property("ShowFilterCaption", &TwobSelection::ShowFilterCaption, &TwobSelection::ShowFilterCaption)
    .Property("ShowRecordsOnEmptyFilter", &TwobSelection::ShowRecordsOnEmptyFilter,
              &TwobSelection::ShowRecordsOnEmptyFilter)
    .Property("FilterShortCut", &TwobSelection::FilterShortCut, &TwobSelection::FilterShortCut)
    .Property("Enabled", &TwobSelection::Enabled, &TwobSelection::SetEnabled)
    .Property("FilterCaptionHeight", &TwobSelection::FilterCaptionHeight, &TwobSelection::FilterCaptionHeight)
    .Property("EnableColumnMenu", &TwobSelection::EnableColumnMenu, &TwobSelection::EnableColumnMenu)
    .Property("EnableSelectionField", &TwobSelection::EnableSelectionField, &TwobSelection::EnableSelectionField)
    .Property("SelectKey", &TwobSelection::SelectKey, &TwobSelection::SelectKey))

namespace {

const char* OperatorWord(TwobSelectionFilterBinaryOperator Operator)
{
    // Any operator other than boOr gives "and ". The trailing blank lets the word sit directly
    // before the next "(" condition.
    return Operator == TwobSelectionFilterBinaryOperator::boOr ? "or " : "and ";
}

// Pattern letters of the date and time formats ("/" and ":" are the separators
// of the settings they are formatted with).
const char* DatePattern = "MM/DD/YYYY";
const char* TimePattern = "HH:NN:SS";
const char* DateTimePattern = "MM/DD/YYYY HH:NN:SS";

}  // namespace

// ---------------------------------------------------------------- field type families

bool wobIsTextFieldType(db::TFieldType Type)
{
    return Type == db::TFieldType::ftString || Type == db::TFieldType::ftFixedChar ||
           Type == db::TFieldType::ftWideString;
}

bool wobIsIntegerFieldType(db::TFieldType Type)
{
    return Type == db::TFieldType::ftSmallint || Type == db::TFieldType::ftInteger ||
           Type == db::TFieldType::ftLargeint;
}

// ---------------------------------------------------------------- columns

void TwobSelectionColumn::SetKeyField(bool Value)
{
    if (Value && FSelection) {
        TwobSelectionColumns* columns = FSelection->Columns();
        for (int32_t i = 0; i < columns->Count(); ++i)
            columns->Items(i)->FKeyField = false;
    }
    FKeyField = Value;
}

TwobSelectionColumn* TwobSelectionColumns::Find(const std::string& ColumnName) const
{
    // FindLast makes a duplicated ColumnName resolve to the later column.
    return FindLast([&ColumnName](const TwobSelectionColumn& Column) { return Column.ColumnName == ColumnName; });
}

// ---------------------------------------------------------------- filter groups

void TwobSelectionFilterGroup::SetGroupName(const std::string& Value)
{
    // The filters are renamed while FGroupName still holds the old name, so FGroupName must only
    // change after the loop. An unchanged name returns early.
    if (Value == FGroupName)
        return;
    if (FSelection) {
        TwobSelectionFilters* filters = FSelection->Filter();
        for (int32_t i = 0; i < filters->Count(); ++i)
            if (filters->Items(i)->FilterGroup == FGroupName)
                filters->Items(i)->FilterGroup = Value;
    }
    FGroupName = Value;
}

TwobSelectionFilterGroup* TwobSelectionFilterGroups::Find(const std::string& GroupName) const
{
    // Returns the first match, unlike the column and filter finders, which return the last.
    for (const auto& item : FItems)
        if (item->GroupName() == GroupName)
            return item.get();
    return nullptr;
}

// ---------------------------------------------------------------- filters

void TwobSelectionFilter::SetTurnedOn(bool Value)
{
    if (Value && FSelection) {
        const TwobSelectionFilterGroup* group = FSelection->FilterGroups()->Find(FilterGroup);
        if (group && group->FilterType == TwobSelectionFilterType::ftRadio) {
            TwobSelectionFilters* filters = FSelection->Filter();
            for (int32_t i = 0; i < filters->Count(); ++i)
                if (filters->Items(i)->FilterGroup == FilterGroup)
                    filters->Items(i)->FTurnedOn = false;
        }
    }
    FTurnedOn = Value;
}

bool TwobSelectionFilter::CanSetCustomProperty() const
{
    // During loading, properties can arrive in any order, so CustomFilter may still be off when
    // these are set.
    if (CustomFilter || (FSelection && FSelection->Loading()))
        return true;
    rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                           "You can only set this property when CustomFilter is set to True.");
    return false;
}

void TwobSelectionFilter::SetCustomFilterColumn(const std::string& Value)
{
    if (CanSetCustomProperty())
        FCustomFilterColumn = Value;
}

void TwobSelectionFilter::SetCustomFilterOperator(const std::string& Value)
{
    if (CanSetCustomProperty())
        FCustomFilterOperator = Value;
}

void TwobSelectionFilter::SetCustomFilterType(db::TFieldType Value)
{
    if (CanSetCustomProperty())
        FCustomFilterType = Value;
}

// The value as SQL text by CustomFilterType; raises when the value is not one
// of that type.
std::string TwobSelectionFilter::CustomValueText() const
{
    // Texts are quoted with doubled quotes ("O'Brien" becomes 'O''Brien'). An integer type accepts
    // a stored integer, or trimmed text such as " 42 " becoming 42.
    const db::TFieldType type = FCustomFilterType;
    if (wobIsTextFieldType(type))
        return rtl::QuotedStr(CustomFilterValue.AsString());
    if (wobIsIntegerFieldType(type)) {
        int64_t value = 0;
        if (CustomFilterValue.Kind() == db::TVarKind::Integer)
            value = CustomFilterValue.AsInt64();
        else if (!rtl::TryStrToInt64(rtl::Trim(CustomFilterValue.AsString()), value))
            throw rtl::EConvertError("not an integer");
        return rtl::IntToStr(value);
    }
    if (type == db::TFieldType::ftFloat) {
        double value = 0;
        if (CustomFilterValue.Kind() == db::TVarKind::Float || CustomFilterValue.Kind() == db::TVarKind::Integer) {
            value = CustomFilterValue.AsFloat();
        } else {
            // Typed with the process-wide separator or with a point.
            const std::string text = rtl::Trim(CustomFilterValue.AsString());
            // The process settings are tried first, then the statement settings, so either
            // separator parses.
            if (!rtl::TryStrToFloat(text, value) && !rtl::TryStrToFloat(text, value, AlgStatementFormatSettings()))
                throw rtl::EConvertError("not a number");
        }
        // Parsing may accept infinity or NaN, which would not write out as a number.
        if (!std::isfinite(value))
            throw rtl::EConvertError("not a number");
        // Written with the statement settings, so the separator in the SQL text does not depend on
        // the process locale.
        return rtl::FloatToStr(value, AlgStatementFormatSettings());
    }
    if (type == db::TFieldType::ftDate)
        return rtl::QuotedStr(rtl::FormatDateTime(DatePattern, CustomFilterValue.AsDateTime(), AlgStatementFormatSettings()));
    if (type == db::TFieldType::ftTime)
        return rtl::QuotedStr(rtl::FormatDateTime(TimePattern, CustomFilterValue.AsDateTime(), AlgStatementFormatSettings()));
    if (type == db::TFieldType::ftDateTime)
        return rtl::QuotedStr(rtl::FormatDateTime(DateTimePattern, CustomFilterValue.AsDateTime(), AlgStatementFormatSettings()));
    // Any other type, ftUnknown included, gives an empty value text.
    return "";
}

std::string TwobSelectionFilter::GetWhereClause() const
{
    // A non-custom filter returns its stored clause as it stands, even when that is empty.
    if (!CustomFilter)
        return FWhereClause;
    std::string valueText;
    // valueText lives outside the try so the warning can show the raw value. Any conversion
    // failure ends in the catch: a ftInteger value "abc" in filter "Age" shows "Warning: The value
    // (abc of Age) is not valid." and gives "", which BuildFilteredSqlLines then skips.
    try {
        valueText = CustomFilterValue.AsString();
        if (valueText.empty())
            return "";
        // For example column "Salary", operator ">=" and ftFloat value 1500 give "Salary >= 1500".
        return FCustomFilterColumn + " " + FCustomFilterOperator + " " + CustomValueText();
    } catch (const std::exception&) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                               "Warning: The value (" + valueText + " of " + DisplayName + ") is not valid.");
        return "";
    }
}

TwobSelectionFilter* TwobSelectionFilters::Find(const std::string& DisplayName) const
{
    // FindLast makes a duplicated DisplayName resolve to the later filter.
    return FindLast([&DisplayName](const TwobSelectionFilter& Filter) { return Filter.DisplayName == DisplayName; });
}

// ---------------------------------------------------------------- the filtered text

std::vector<std::string> BuildFilteredSqlLines(const std::string& DesignText, const TwobSelectionFilterGroups& Groups,
                                               const TwobSelectionFilters& Filters,
                                               const TwobFilterSqlOptions& Options)
{
    // Searching is done on a lowered copy so case does not matter; the positions found are applied
    // to DesignText.
    const std::string lower = rtl::LowerCase(DesignText);
    size_t cut = std::string::npos;
    // npos is the largest size_t, so a missing word never wins the min. In "select * from t order
    // by a" the cut lands on "order by".
    for (const char* word : {"group by", "order by"})
        cut = std::min(cut, lower.find(word));
    // The original counts positions from 1 and cuts only at a position above 0.
    std::string head = DesignText;
    std::string tail;
    // A cut at position 0 (text starting with "group by") leaves the whole text as the head.
    if (cut != std::string::npos && cut > 0) {
        tail = DesignText.substr(cut);
        head = DesignText.substr(0, cut);
    }

    std::vector<std::string> groupTexts;
    // Groups and filters are walked in collection order, and a filter joins a group by name. A
    // filter counts when it is on or Explicit; an explicit filter that is off is negated. Example:
    // an boOr group with A "x=1" on and B explicit, off, "y=2" gives "(x=1)or (NOT (y=2))".
    for (int32_t g = 0; g < Groups.Count(); ++g) {
        const TwobSelectionFilterGroup* group = Groups.Items(g);
        std::string text;
        for (int32_t f = 0; f < Filters.Count(); ++f) {
            const TwobSelectionFilter* filter = Filters.Items(f);
            if (filter->FilterGroup != group->GroupName() || !(filter->TurnedOn() || filter->Explicit))
                continue;
            const std::string clause = filter->GetWhereClause();
            if (clause.empty())
                continue;
            const std::string condition =
                filter->Explicit && !filter->TurnedOn() ? "NOT (" + clause + ")" : clause;
            if (!text.empty())
                text += OperatorWord(group->InternalOperator);
            text += "(" + condition + ")";
        }
        // An exclusive group with no condition gives an always-false test, so the result is empty.
        if (text.empty() && group->Exclusive)
            text = "(0=1)";
        // A group with no text is left out entirely and adds no operator.
        if (!text.empty())
            groupTexts.push_back(text);
    }

    // "where" followed by a blank, a tab or a line break: a where clause that
    // starts a line of its own counts too.
    bool hasWhere = false;
    // Searches the whole lowered text, tail included, and stops at the first "where" followed by
    // whitespace. A "where" at the very end has '\0' after it and does not count.
    for (size_t at = lower.find("where"); at != std::string::npos && !hasWhere; at = lower.find("where", at + 1)) {
        const char next = at + 5 < lower.size() ? lower[at + 5] : '\0';
        hasWhere = next == ' ' || next == '\t' || next == '\r' || next == '\n';
    }
    rtl::TStringList lines;
    lines.SetText(head);
    std::vector<std::string> result;
    for (int32_t i = 0; i < lines.Count(); ++i)
        result.push_back(lines.Strings(i));
    if (!groupTexts.empty()) {
        // With an existing where, the trimmed operator word goes on its own line. The first group
        // line has no prefix; later ones get the group operator. "select * from emp where active=1
        // order by name" with one group "(dept=3)" gives: the head line, "and", "((dept=3))",
        // "order by name".
        result.push_back(hasWhere ? rtl::Trim(OperatorWord(Options.AdditionalOperator)) : "where");
        for (size_t i = 0; i < groupTexts.size(); ++i)
            result.push_back((i ? std::string(OperatorWord(Options.GroupOperator)) : std::string()) + "(" +
                             groupTexts[i] + ")");
    } else if (!Options.ShowRecordsOnEmptyFilter) {
        // No group gave a condition: an always-false test empties the result unless
        // ShowRecordsOnEmptyFilter is set.
        result.push_back(hasWhere ? "and (0=1)" : "where (0=1)");
    }
    lines.SetText(tail);
    for (int32_t i = 0; i < lines.Count(); ++i)
        result.push_back(lines.Strings(i));
    return result;
}

// ---------------------------------------------------------------- the component

TwobSelection::TwobSelection(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      FQuery(new TUniKvQuery(this)),
      FSelectionQuery(new TUniKvQuery()),
      FDataSource(new db::TDataSource(this)),
      FCheckTable(new db::TMemDataSet(this)),
      FHtmlDescription(std::make_unique<TwobHtml>()),
      FColumns(std::make_unique<TwobSelectionColumns>(this)),
      FFilterGroups(std::make_unique<TwobSelectionFilterGroups>(this)),
      FFilters(std::make_unique<TwobSelectionFilters>(this)),
      FSelectedValues(new rtl::TStringList())
{
    // Fields always come from the result: a query reused with other SQL must not
    // keep the fields of the former statement.
    FDataSource->SetDataSet(FQuery);
}

TwobSelection::~TwobSelection() = default;

// Runs before the members are destroyed. It drops the dialog and unregisters from the external
// dataset so it cannot notify a dying component. It also frees the two objects made without an
// owner; the design query, data source and check table were given this component as owner.
void TwobSelection::BeforeDestruction()
{
    FreeForm();
    if (FDataset)
        FDataset->RemoveFreeNotification(this);
    FDataset = nullptr;
    rtl::FreeAndNil(FSelectionQuery);
    rtl::FreeAndNil(FSelectedValues);
    rtl::TComponent::BeforeDestruction();
}

// When the external dataset is being freed, the grid forgets it and the pointer is cleared, so
// SetActive's nil test returns. The data source is unhooked only if it showed that dataset.
void TwobSelection::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation)
{
    rtl::TComponent::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent == FDataset) {
        ForgetDataset(FDataset);
        FDataset = nullptr;
        if (FDataSource && FDataSource->DataSet() == AComponent)
            FDataSource->SetDataSet(nullptr);
    }
}

// Nil or the design query itself is ignored. Only settings are copied, never the object, and the
// design query is closed first because its SQL is replaced.
void TwobSelection::SetQuery(TUniKvQuery* Value)
{
    if (!Value || Value == FQuery)
        return;
    FQuery->Close();
    FQuery->SetDatabaseName(Value->DatabaseName());
    FQuery->SetSessionName(Value->SessionName());
    FQuery->SetParamCheck(Value->ParamCheck());
    FQuery->SetRequestLive(Value->RequestLive());
    FQuery->SetSQL(Value->SQL()->Text());
    FQuery->Params()->AssignValues(Value->Params());
    FQuery->SetUniDirectional(Value->UniDirectional());
}

// Registering for free notification is what lets Notification clear FDataset; the old dataset is
// unregistered first.
void TwobSelection::SetDataset(db::TDataSet* Value)
{
    if (Value == FDataset)
        return;
    if (FDataset)
        FDataset->RemoveFreeNotification(this);
    FDataset = Value;
    if (FDataset)
        FDataset->FreeNotification(this);
}

db::TDataSet* TwobSelection::ShownDataSet() const
{
    return FDataSource->DataSet();
}

void TwobSelection::SetActive(bool Value)
{
    // Internal origin: deactivating closes both queries and shows the design query again.
    if (DataOrigin == TwobSelectionDataOrigin::sdoInternalQuery) {
        if (!Value) {
            FQuery->Close();
            FSelectionQuery->Close();
            FDataSource->SetDataSet(FQuery);
            FActive = false;
            return;
        }
        FSelectionQuery->Close();
        FSelectionQuery->FieldDefs()->Clear();
        FSelectionQuery->SetDatabaseName(FQuery->DatabaseName());
        FSelectionQuery->SetSessionName(FQuery->SessionName());
        if (FQuery->Datasource())
            FSelectionQuery->SetDatasource(FQuery->Datasource());
        FSelectionQuery->SetParamCheck(FQuery->ParamCheck());
        FSelectionQuery->SetRequestLive(FQuery->RequestLive());
        FSelectionQuery->SetSQL(FQuery->SQL()->Text());
        FSelectionQuery->Params()->AssignValues(FQuery->Params());
        FSelectionQuery->SetUniDirectional(FQuery->UniDirectional());
        BuildFilteredSql();
        FSelectionQuery->Open();
        if (EnableSelectionField)
            ShowWithCheckColumn(FSelectionQuery);
        else
            FDataSource->SetDataSet(FSelectionQuery);
        FActive = true;
        return;
    }
    // External origin without a dataset: nothing changes, FActive included.
    if (!FDataset)
        return;
    FDataSource->SetDataSet(FDataset);
    // FOpenedDataset records that this component opened the dataset, so deactivation closes only a
    // dataset it opened itself.
    if (Value) {
        if (!FDataset->Active()) {
            FDataset->Open();
            FOpenedDataset = true;
        }
        if (EnableSelectionField)
            ShowWithCheckColumn(FDataset);
    } else if (FOpenedDataset) {
        FDataset->Close();
        FOpenedDataset = false;
    }
    FActive = Value;
}

void TwobSelection::ShowWithCheckColumn(db::TDataSet* Source)
{
    // Closing and clearing first lets repeated calls rebuild the structure for the current
    // source's fields. The one-character check column comes first, then each source field with its
    // name, type and size.
    FCheckTable->Close();
    FCheckTable->Fields()->Clear();
    FCheckTable->FieldDefs()->Clear();
    FCheckTable->FieldDefs()->Add(wobSelectionColumnName, db::TFieldType::ftString, 1);
    for (int32_t i = 0; i < Source->FieldCount(); ++i) {
        const db::TField* field = Source->Fields()->Fields(i);
        FCheckTable->FieldDefs()->Add(field->FieldName(), field->DataType(), field->Size());
    }
    FCheckTable->CreateDataSet();
    FCheckTable->LoadFromDataSet(Source);
    // Every row starts unticked.
    db::TField* check = FCheckTable->FieldByName(wobSelectionColumnName);
    for (FCheckTable->First(); !FCheckTable->Eof(); FCheckTable->Next()) {
        FCheckTable->Edit();
        check->SetAsString("F");
        FCheckTable->Post();
    }
    // Back to the first row after the ticking loop, so the grid starts at the top.
    FCheckTable->First();
    FDataSource->SetDataSet(FCheckTable);
}

void TwobSelection::BuildFilteredSql()
{
    TwobFilterSqlOptions options;
    options.GroupOperator = FilterGroupOperator;
    options.AdditionalOperator = FilterAdditionalOperator;
    options.ShowRecordsOnEmptyFilter = ShowRecordsOnEmptyFilter;
    const std::vector<std::string> lines =
        BuildFilteredSqlLines(FQuery->SQL()->Text(), *FFilterGroups, *FFilters, options);
    rtl::TStringList text;
    for (const std::string& line : lines)
        text.Add(line);
    // Parameters keep their values across the change of text.
    FSelectionQuery->SetSQL(text.Text());
}

bool TwobSelection::AnyFilterTurnedOn() const
{
    // Only TurnedOn counts: an explicit filter that is off adds NOT (...) to the SQL but is not
    // reported here.
    for (int32_t i = 0; i < FFilters->Count(); ++i)
        if (FFilters->Items(i)->TurnedOn())
            return true;
    return false;
}

void TwobSelection::SyncColumns()
{
    db::TDataSet* data = ShownDataSet();
    if (!data)
        return;
    const bool wasActive = data->Active();
    if (!wasActive)
        data->Open();
    for (int32_t i = 0; i < data->FieldCount(); ++i) {
        const db::TField* field = data->Fields()->Fields(i);
        if (FColumns->Find(field->FieldName()))
            continue;
        TwobSelectionColumn* column = FColumns->Add();
        column->ColumnName = field->FieldName();
        column->Caption = field->FieldName();
        column->FieldType = field->DataType();
        column->Width = -1;
    }
    // Walking backwards keeps the indices of unvisited columns valid while deleting.
    for (int32_t i = FColumns->Count() - 1; i >= 0; --i)
        if (!data->FindField(FColumns->Items(i)->ColumnName))
            FColumns->Delete(i);
    if (!wasActive)
        data->Close();
}

void TwobSelection::SetShowFilter(bool Value)
{
    FShowFilter = Value;
    // With the panel hidden, ShowRecordsOnEmptyFilter is forced true, so no (0=1) is added when no
    // group gives a condition. Showing the panel again does not reset it.
    if (!Value)
        ShowRecordsOnEmptyFilter = true;
}

void TwobSelection::SetSelectedValue(const std::string& FieldName, const std::string& Value)
{
    // The empty value returns before FPreselectField changes. With a dialog present, the
    // preselection is applied at once.
    if (Value.empty())
        return;
    FPreselectField = FieldName;
    FSelectedValues->SetValues(FieldName, Value);
    if (FForm)
        ApplyPreselection(FSelectedValues->IndexOfName(FieldName));
}

void TwobSelection::GetSelectedValue(const std::string& FieldName, std::string& Value)
{
    // CollectSelection refreshes FSelectedValues first. The stored value is a comma text: "12"
    // comes back as 12, and "12,15" as two items re-joined by CommaText.
    CollectSelection();
    rtl::TStringList items;
    items.SetCommaText(FSelectedValues->Values(FieldName));
    Value = items.Count() == 1 ? items.Strings(0) : items.CommaText();
}
