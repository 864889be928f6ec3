// The selection component: lets the user pick records of a query result in a
// dialog (TwobSelectionForm) and hands back the values of chosen columns.
//
// The component holds a design query (its SQL is what the program sets), a
// second query that runs the design text with the filter condition added
// (BuildFilteredSql), column descriptions, and filter groups with filters that
// the user switches on and off in the dialog's filter panel. Every switch runs
// the second query again.
//
// A filter is a condition of its group. A group's conditions are joined by the
// group's operator, the groups by FilterGroupOperator, and the whole is added to
// the design text's where clause (or becomes one) before its group by / order by
// tail. With no condition at all the result is empty unless
// ShowRecordsOnEmptyFilter is set. A custom filter's condition is made from a
// value the user types; the value never changes the statement's shape (texts
// have their quotes doubled, numbers must read as numbers).
//
// The dialog is made on first use and lives as long as the component; nothing
// here includes Qt.
#pragma once

#include "Component.h"
#include "DbCommon.h"
#include "un_wobAbout.h"
#include "un_wobFormSettings.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TDataSet;
class TDataSource;
class TMemDataSet;
}
namespace rtl {
class TStringList;
}
class IkelTranslator;
class QMenu;
class QWidget;
class TUniKvQuery;
class TwobSelection;
class TwobSelectionForm;
class TwobHtml;

enum class TwobSelectionFilterBoxMode { fbmLeftToRight, fbmTopToBottom };
enum class TwobSelectionFilterBinaryOperator { boAnd, boOr };
enum class TwobSelectionFilterType { ftRadio, ftCheck };
enum class TwobSelectionDataOrigin { sdoInternalQuery, sdoExternalDatasource };
enum class TwobSelectionOkCancelButtonHorizontalAlign { bhaLeft, bhaCenter, bhaRight };
enum class TwobAlignment { taLeftJustify, taRightJustify, taCenter };

using TOnSelectionChangedEvent = std::function<void(TwobSelection* Selection)>;
// Asked before the check of a row of the dialog's grid flips (Row: its place in
// the grid; Selected: it is ticked now); Allow starts true.
using TwobItemSelectEvent = std::function<void(int32_t Row, bool Selected, bool& Allow)>;
using TwobButtonShowFilterClick = std::function<void(rtl::TObject* Sender)>;

// A platform colour (0x00BBGGRR, or a system colour), as GuiText.h's TColor.
using TwobColor = int32_t;
constexpr TwobColor wobClWhite = 0xFFFFFF;
constexpr TwobColor wobClBtnFace = static_cast<TwobColor>(0x8000000F);

// ---------------------------------------------------------------- collections

// Items in order, owned; an item knows the selection it belongs to.
template <class Item>
class TwobSelectionCollection {
public:
    explicit TwobSelectionCollection(TwobSelection* Selection) : FSelection(Selection) {}
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    Item* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    Item* Add()
    {
        FItems.push_back(std::make_unique<Item>(FSelection));
        return FItems.back().get();
    }
    void Delete(int32_t Index) { FItems.erase(FItems.begin() + Index); }
    void Clear() { FItems.clear(); }

protected:
    // The last item that Matches; nil when none.
    template <class Match>
    Item* FindLast(Match Matches) const
    {
        Item* found = nullptr;
        for (const auto& item : FItems)
            if (Matches(*item))
                found = item.get();
        return found;
    }

    TwobSelection* FSelection;
    std::vector<std::unique_ptr<Item>> FItems;
};

class TwobSelectionColumn {
public:
    explicit TwobSelectionColumn(TwobSelection* Selection) : FSelection(Selection) {}

    std::string Caption;
    std::string ColumnName;
    bool Sorted = false;
    int32_t GroupedIndex = -1;  // -1: not grouped
    bool Visible = true;
    bool SelectionColumn = false;  // its values are collected
    TwobAlignment Alignment = TwobAlignment::taLeftJustify;
    TwobAlignment HeaderAlignment = TwobAlignment::taLeftJustify;
    int32_t Width = -1;  // -1: keep the grid's width
    std::string DisplayFormat;
    db::TFieldType FieldType = db::TFieldType::ftUnknown;

    const std::string& DisplayName() const { return ColumnName; }
    bool KeyField() const { return FKeyField; }
    // Setting it clears it on every other column.
    void SetKeyField(bool Value);

private:
    TwobSelection* FSelection;
    bool FKeyField = false;
};

class TwobSelectionColumns : public TwobSelectionCollection<TwobSelectionColumn> {
public:
    using TwobSelectionCollection::TwobSelectionCollection;
    // The last column with that ColumnName; nil when none.
    TwobSelectionColumn* Find(const std::string& ColumnName) const;
};

class TwobSelectionFilterGroup {
public:
    explicit TwobSelectionFilterGroup(TwobSelection* Selection) : FSelection(Selection) {}

    TwobSelectionFilterBinaryOperator InternalOperator = TwobSelectionFilterBinaryOperator::boAnd;
    TwobSelectionFilterType FilterType = TwobSelectionFilterType::ftCheck;
    bool Exclusive = false;  // without conditions the group gives (0=1)
    int32_t VisualColumnCount = 2;

    const std::string& GroupName() const { return FGroupName; }
    const std::string& DisplayName() const { return FGroupName; }
    // Renames FilterGroup of every filter that named the old name.
    void SetGroupName(const std::string& Value);

private:
    TwobSelection* FSelection;
    std::string FGroupName = "TwobSelectionFilterGroup";
};

class TwobSelectionFilterGroups : public TwobSelectionCollection<TwobSelectionFilterGroup> {
public:
    using TwobSelectionCollection::TwobSelectionCollection;
    // The first group with that name; nil when none.
    TwobSelectionFilterGroup* Find(const std::string& GroupName) const;
};

class TwobSelectionFilter {
public:
    explicit TwobSelectionFilter(TwobSelection* Selection) : FSelection(Selection) {}

    std::string DisplayName;
    bool Explicit = false;  // turned off it adds NOT (its clause)
    std::string FilterGroup;  // the GroupName it belongs to
    bool CustomFilter = false;
    bool CustomFilterLive = false;  // every change of the editor applies
    bool Visible = true;
    // Set by the dialog's editor.
    db::Variant CustomFilterValue;

    // The stored condition, or for a custom filter the condition made from the
    // value (see GetWhereClause).
    std::string WhereClause() const { return GetWhereClause(); }
    void SetWhereClause(const std::string& Value) { FWhereClause = Value; }
    // CustomFilter off: the stored clause. On: empty for an empty value, else
    // column, operator and the value as SQL text by CustomFilterType. A value
    // that is not valid for its type shows a warning and gives "".
    std::string GetWhereClause() const;

    bool TurnedOn() const { return FTurnedOn; }
    // Turning on a filter of a radio group turns the group's others off.
    void SetTurnedOn(bool Value);

    // These three can be set only while CustomFilter is on (or the selection
    // is being loaded); otherwise a warning is shown and the value stays.
    const std::string& CustomFilterColumn() const { return FCustomFilterColumn; }
    void SetCustomFilterColumn(const std::string& Value);
    const std::string& CustomFilterOperator() const { return FCustomFilterOperator; }
    void SetCustomFilterOperator(const std::string& Value);
    db::TFieldType CustomFilterType() const { return FCustomFilterType; }
    void SetCustomFilterType(db::TFieldType Value);

private:
    bool CanSetCustomProperty() const;
    std::string CustomValueText() const;

    TwobSelection* FSelection;
    std::string FWhereClause;
    bool FTurnedOn = true;
    std::string FCustomFilterColumn;
    std::string FCustomFilterOperator;
    db::TFieldType FCustomFilterType = db::TFieldType::ftUnknown;
};

class TwobSelectionFilters : public TwobSelectionCollection<TwobSelectionFilter> {
public:
    using TwobSelectionCollection::TwobSelectionCollection;
    // The last filter with that DisplayName; nil when none.
    TwobSelectionFilter* Find(const std::string& DisplayName) const;
};

// The field types a custom filter treats as texts, integers and floats.
bool wobIsTextFieldType(db::TFieldType Type);
bool wobIsIntegerFieldType(db::TFieldType Type);

// ---------------------------------------------------------------- the filtered text

// What BuildFilteredSql needs of a selection.
struct TwobFilterSqlOptions {
    TwobSelectionFilterBinaryOperator GroupOperator = TwobSelectionFilterBinaryOperator::boAnd;
    TwobSelectionFilterBinaryOperator AdditionalOperator = TwobSelectionFilterBinaryOperator::boAnd;
    bool ShowRecordsOnEmptyFilter = false;
};

// The lines of the design text with the filters' condition: the design text
// up to its first "group by" / "order by", then "where" (or "and"/"or" when
// the text has a where clause) and one line per group that gave a condition,
// then the cut tail.
std::vector<std::string> BuildFilteredSqlLines(const std::string& DesignText, const TwobSelectionFilterGroups& Groups,
                                               const TwobSelectionFilters& Filters,
                                               const TwobFilterSqlOptions& Options);

// ---------------------------------------------------------------- the component

class TwobSelection : public rtl::TComponent {
    RTL_DECLARE_CLASS(TwobSelection)
public:
    explicit TwobSelection(rtl::TComponent* AOwner = nullptr);
    ~TwobSelection() override;
    void BeforeDestruction() override;

    // ---- queries and data
    // The design query (owned). Its SQL and database name are what a program sets.
    TUniKvQuery* Query() const { return FQuery; }
    // Copies Value's database name, SQL, parameters and flags into the design query.
    void SetQuery(TUniKvQuery* Value);
    // The query that runs the filtered text.
    TUniKvQuery* SelectionQuery() const { return FSelectionQuery; }
    // The data source of the dataset shown (the selection query, the design query
    // while inactive, or Dataset for an external origin).
    db::TDataSource* DataSource() const { return FDataSource; }
    TwobSelectionDataOrigin DataOrigin = TwobSelectionDataOrigin::sdoInternalQuery;
    db::TDataSet* Dataset() const { return FDataset; }
    void SetDataset(db::TDataSet* Value);

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Writes the filtered text into the selection query's SQL.
    void BuildFilteredSql();

    // ---- columns and filters
    TwobSelectionColumns* Columns() const { return FColumns.get(); }
    TwobSelectionFilterGroups* FilterGroups() const { return FFilterGroups.get(); }
    TwobSelectionFilters* Filter() const { return FFilters.get(); }
    bool AnyFilterTurnedOn() const;
    // A column per dataset field without one (name and caption the field's name);
    // columns whose name matches no field are deleted.
    void SyncColumns();

    // ---- selected values
    // Ignored for an empty Value; else remembers Value for FieldName and selects it.
    void SetSelectedValue(const std::string& FieldName, const std::string& Value);
    // The values of FieldName of the selected rows: one value as it stands,
    // several as a comma text.
    void GetSelectedValue(const std::string& FieldName, std::string& Value);
    // Name=value list of the values collected per selection column.
    rtl::TStringList* SelectedValues() const { return FSelectedValues; }
    const std::string& PreselectField() const { return FPreselectField; }

    // ---- the dialog
    // Prepares the dialog; with AlwaysShow false and exactly one record answers 1
    // (OK) without showing it; else shows it modally and answers its result
    // (1 OK, 2 Cancel).
    int32_t Execute(bool AlwaysShow);
    // Makes or reuses the dialog and sets it up; with a ParentControl the dialog
    // is embedded in it without its buttons.
    void PrepareForm(QWidget* ParentControl);
    // Gives the dialog's grid the column definitions: captions, visibility,
    // display formats, order, alignment and widths. The fields are made anew
    // whenever the query runs again (a filter click), so the dialog calls this
    // after every re-query too.
    void ApplyColumns();
    void CollectSelection();
    void ApplyPreselection(int32_t Index);
    // The dialog; nil before PrepareForm, and after a host it was embedded in freed it.
    TwobSelectionForm* Form() const;
    bool FilterPanelOpen() const { return FFilterPanelOpen; }
    // The dialog's filter button: toggles the panel and tells OnButtonShowFilterClick.
    void ButtonShowFilterClick();
    // The dialog's grid moved to another row.
    void GridNodeChanged();

    // ---- properties
    const TwobAbout About{"1.0"};
    // The dialog's caption, size, border and place (the caption then becomes Title).
    TwobFormSettings FormSettings;
    int32_t SpacingAbove = 16;
    int32_t SpacingBelow = 3;
    TwobSelectionFilterBoxMode FilterBoxMode = TwobSelectionFilterBoxMode::fbmTopToBottom;
    TOnSelectionChangedEvent OnSelectionChanged;
    std::string Title = "Selection";
    std::string OkCaption = "&Ok";
    std::string CancelCaption = "&Annuleren";
    std::string OkHint = "Klik hier om te bevestingen.";
    std::string CancelHint = "Klik hier om te annuleren.";
    TwobSelectionFilterBinaryOperator FilterGroupOperator = TwobSelectionFilterBinaryOperator::boAnd;
    TwobSelectionFilterBinaryOperator FilterAdditionalOperator = TwobSelectionFilterBinaryOperator::boAnd;
    int32_t FilterColumnCount = 2;
    bool HideFilterOnShow = true;
    std::string FilterHint = "Klik hier om het filter te openen/sluiten.";
    std::string FilteredCaption = "Het filter is actief.";
    std::string NotFilteredCaption = "Er is geen filter actief.";
    TwobColor FilteredColor = wobClWhite;
    bool ShowFilterCaption = true;
    bool ShowRecordsOnEmptyFilter = false;
    std::string FilterShortCut = "F6";
    int32_t FilterCaptionHeight = 16;
    bool EnableColumnMenu = false;
    bool EnableSelectionField = false;
    std::string SelectKey;  // a shortcut text; empty: none
    TwobColor HeaderColorEnter = wobClBtnFace;
    TwobColor HeaderColorExit = wobClBtnFace;
    TwobItemSelectEvent OnSelectItem;
    TwobSelectionOkCancelButtonHorizontalAlign OkCancelButtonHorizontalAlign =
        TwobSelectionOkCancelButtonHorizontalAlign::bhaCenter;
    TwobButtonShowFilterClick OnButtonShowFilterClick;
    // The grid's popup menu where no column menu shows (the program's; nil: none).
    QPointer<QMenu> PopupMenu;
    // A translator for the dialog (nil: none): the new dialog is translated by
    // it and keeps it for the texts it makes later.
    // A translator counts no references: its owner keeps it while the
    // selection lives.
    IkelTranslator* Translator() const { return FTranslator; }
    void SetTranslator(IkelTranslator* Value) { FTranslator = Value; }
    // The text above the dialog's grid.
    TwobHtml& HtmlDescription() const { return *FHtmlDescription; }

    bool ShowFilter() const { return FShowFilter; }
    // Setting it false also shows the records on an empty filter.
    void SetShowFilter(bool Value);
    bool Enabled() const;
    // Also enables or disables the dialog's grid while there is one.
    void SetEnabled(bool Value);

    // True while a program loads the selection's definition: the custom-filter
    // properties may then be set whatever CustomFilter says.
    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    friend class TwobSelectionForm;

    void FreeForm();
    // The dialog's grid lets go of a dataset that is being freed.
    void ForgetDataset(db::TDataSet* DataSet);
    db::TDataSet* ShownDataSet() const;
    // With EnableSelectionField the dialog shows a copy of the records with the
    // check column first (the query's records are never written).
    void ShowWithCheckColumn(db::TDataSet* Source);

    TUniKvQuery* FQuery;
    TUniKvQuery* FSelectionQuery;
    db::TDataSource* FDataSource;
    db::TMemDataSet* FCheckTable;
    std::unique_ptr<TwobHtml> FHtmlDescription;
    IkelTranslator* FTranslator = nullptr;
    db::TDataSet* FDataset = nullptr;
    QPointer<TwobSelectionForm> FForm;
    std::unique_ptr<TwobSelectionColumns> FColumns;
    std::unique_ptr<TwobSelectionFilterGroups> FFilterGroups;
    std::unique_ptr<TwobSelectionFilters> FFilters;
    rtl::TStringList* FSelectedValues;
    std::string FPreselectField;
    bool FActive = false;
    bool FOpenedDataset = false;
    bool FFilterPanelOpen = false;
    bool FShowFilter = true;
    bool FEnabled = true;
    bool FLoading = false;
};
