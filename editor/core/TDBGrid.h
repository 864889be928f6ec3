// The translation grid without its window: the grid's records (one per
// sentences item, plus rows the user inserted and has not named yet), its
// bands and columns (per supported region a sentence and a status column),
// and every rule of the grid: cell edits and their checks, statuses, rows,
// regions, the letter jump, the next untranslated sentence, and searching
// and replacing in display order. The Qt frame (TTDBGridFrame) shows it
// through an item model and answers the questions of ITDBGridView (display
// order, focus, selection, the editor); tests answer them with a fake.
//
// A record holds an item reference on its sentences item, so a record
// never points at a freed item, whoever changes the database.
#pragma once

#include "TDBModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TkelTDBSearchOptions;

// What a grid column shows.
struct TColumnInfo {
    bool IsStatusColumn = false;
    TkelSupportedRegion* Region = nullptr;  // not owned
};

// The window side of the grid.
class ITDBGridView {
public:
    // Display order: the rows shown (sorted and filtered) and their records.
    virtual int32_t RowCount() const = 0;
    virtual int32_t RecordOfRow(int32_t Row) const = 0;
    // -1 when the record is not shown.
    virtual int32_t RowOfRecord(int32_t Record) const = 0;
    // The focused cell; -1 when none.
    virtual int32_t FocusedRow() const = 0;
    virtual int32_t FocusedColumn() const = 0;  // a column index
    // Clears the selection and focuses and selects the cell.
    virtual void FocusCell(int32_t Row, int32_t Column) = 0;
    // The selected cells as (record, column).
    virtual std::vector<std::pair<int32_t, int32_t>> SelectedCells() const = 0;
    virtual void ClearSelection() = 0;
    // Ends a running cell edit, accepting its value.
    virtual void PostEdit() = 0;
    virtual bool Editing() const = 0;

    // Changes of the records and columns, for the item model.
    virtual void BeginResetRecords() {}
    virtual void EndResetRecords() {}
    virtual void BeginInsertRecord(int32_t /*Record*/) {}
    virtual void EndInsertRecord() {}
    virtual void BeginRemoveRecords(int32_t /*First*/, int32_t /*Last*/) {}
    virtual void EndRemoveRecords() {}
    virtual void RecordChanged(int32_t /*Record*/) {}
    virtual void ColumnsChanged() {}
    // The row order rule changed (keep-row-order on or off).
    virtual void SortChanged() {}

    // The program around the grid.
    virtual void SetBusy(const std::string& /*Text*/) {}
    virtual void SetIdle() {}
    virtual void ProcessMessages() {}
    virtual void CloseFindDialog() {}

protected:
    ~ITDBGridView() = default;
};

class TTDBGrid : public ITDBView {
public:
    TTDBGrid() = default;
    ~TTDBGrid();
    TTDBGrid(const TTDBGrid&) = delete;
    TTDBGrid& operator=(const TTDBGrid&) = delete;

    // Stores the model and the view and builds the grid.
    void SetModel(TTDBModel* Model, ITDBGridView* View, bool ShowStatusColumns);
    TTDBModel* Model() const { return FModel; }
    // One band per region, one record per sentences item; sorted by the base
    // column; the first cell focused.
    void FillGrid();
    // Everything dropped and built again.
    void RedrawGrid();

    // ITDBView
    void SentencesAdded(TTDBChangeSource Source, TkelSentencesItem* Item) override;
    void SentencesRemoving(TTDBChangeSource Source, TkelSentencesItem* Item) override;
    void SentencesReplacing(TTDBChangeSource Source, TkelSentencesItem* Old, TkelSentencesItem* New) override;
    void RegionAdded(TTDBChangeSource Source, TkelSupportedRegion* Region) override;
    void RegionRemoving(TTDBChangeSource Source, TkelSupportedRegion* Region) override;
    void BaseRegionChanged(TTDBChangeSource Source, TkelSupportedRegion* Region) override;
    void Saving(TTDBChangeSource Source) override;
    void Closing(TTDBChangeSource Source) override;
    void Reload(TTDBChangeSource Source) override;

    // Columns and bands: band b holds column 2b (sentence) and 2b + 1
    // (status).
    int32_t ColumnCount() const { return static_cast<int32_t>(FColumns.size()); }
    const TColumnInfo& Column(int32_t Column) const { return FColumns.at(static_cast<size_t>(Column)); }
    int32_t BandCount() const { return static_cast<int32_t>(FBands.size()); }
    static int32_t BandOfColumn(int32_t Column) { return Column / 2; }
    TkelSupportedRegion* BandRegion(int32_t Band) const { return FBands.at(static_cast<size_t>(Band)).Region; }
    int32_t BandOfRegion(TkelSupportedRegion* Region) const;
    // "en_US", and for the base region "en_US - [ Base region ]".
    std::string BandCaption(int32_t Band) const;
    std::string ColumnCaption(int32_t Column) const;
    bool BandHidden(int32_t Band) const { return FBands.at(static_cast<size_t>(Band)).Hidden; }
    bool BandReadOnly(int32_t Band) const { return FBands.at(static_cast<size_t>(Band)).ReadOnly; }
    bool IsBaseBand(int32_t Band) const;
    bool ColumnVisible(int32_t Column) const;
    bool ColumnEditable(int32_t Column) const { return !BandReadOnly(BandOfColumn(Column)); }
    // The visible columns in display order, and a column's place among them
    // (-1 when hidden).
    std::vector<int32_t> VisibleColumns() const;
    int32_t VisibleIndex(int32_t Column) const;
    // The base region's sentence column, -1 without one.
    int32_t BaseColumn() const;
    void ShowStatusColumns(bool Visible);
    bool StatusColumnsShown() const { return FShowStatusColumns; }

    // Records.
    int32_t RecordCount() const { return static_cast<int32_t>(FRecords.size()); }
    TkelSentencesItem* RecordItem(int32_t Record) const;
    // Empty for a record outside the grid and for a row without item.
    std::string CellText(int32_t Record, int32_t Column) const;
    // The first record whose base text is Item's, -1 when none.
    int32_t FindRecord(TkelSentencesItem* Item) const;
    // The non-empty cells of a column (the footer).
    int32_t FooterCount(int32_t Column) const;

    // Row order: the sort column (the base column at first) ascending or
    // not, texts compared without regard to case; while KeepRowOrder is on,
    // the row positions remembered when it was switched on.
    void SortBy(int32_t Column, bool Ascending);
    int32_t SortColumn() const { return FSortColumn; }
    bool SortAscending() const { return FSortAscending; }
    // Whether record A comes before record B.
    bool RecordLess(int32_t A, int32_t B) const;
    void SetKeepRowOrder(bool On);
    bool KeepRowOrder() const { return FKeepRowOrder; }

    // The filter: per column a text that the cell must contain (without
    // regard to case); an empty text removes the column's condition.
    void SetFilter(int32_t Column, const std::string& Text);
    void ClearFilter();
    bool IsFilterActive() const { return !FFilters.empty(); }
    std::string FilterText(int32_t Column) const;
    bool RecordPassesFilter(int32_t Record) const;

    // The central rule for every change of a cell (see the .cpp); messages
    // go through the catalogue. Answers whether the change was made.
    bool ControllerChangeCellText(int32_t Record, int32_t Column, std::string Text);
    // The value an editor commits: "<None>" in a status column is the
    // empty status; a text with a stray backslash is corrected (message
    // 100120); nothing happens when it equals the stored value. Answers
    // whether the cell changed.
    bool CommitCellValue(int32_t Record, int32_t Column, std::string Text);
    // Corrects stray backslashes (see CorrectSlashes) and says so with
    // message 100120. Answers whether it corrected.
    static bool CorrectSlashesInString(std::string& Text);

    // Rows.
    void InsertTranslation();
    void RemoveSelectedTranslations();
    void GoToLetter(char Letter);
    void NextUntranslated();
    void GoToFirstUntranslated();

    // Band commands on Region.
    bool RegionCommandsEnabled(TkelSupportedRegion* Region) const;
    bool RegionReadOnly(TkelSupportedRegion* Region) const;
    void SetBaseRegion(TkelSupportedRegion* Region);
    void RemoveRegion(TkelSupportedRegion* Region);
    void HideRegion(TkelSupportedRegion* Region);
    void ShowRegion(TkelSupportedRegion* Region);
    void ToggleReadOnly(TkelSupportedRegion* Region);

    // Statuses: StatusCaption is one of StatusCaptions ("<None>" for the
    // empty status), set in every selected status cell.
    void SetSpecificStatus(const std::string& StatusCaption);
    bool StatusCommandsEnabled() const;

    // Copy, cut and paste of the focused cell.
    std::string FocusedText() const;
    // Clears the focused cell; Old receives its text. False when refused.
    bool CutFocused(std::string& Old);
    bool PasteFocused(const std::string& Text);

    // Searching and replacing in display order.
    bool FindNextCell(const std::string& Text, const TkelTDBSearchOptions& Options, int32_t& VisibleColumn,
                      int32_t& Row) const;
    bool CellMatches(int32_t Record, int32_t Column, const std::string& Text,
                     const TkelTDBSearchOptions& Options) const;
    bool SearchText(const std::string& Text, const TkelTDBSearchOptions& Options);
    bool ReplaceText(const std::string& FindText, const std::string& ReplaceText,
                     const TkelTDBSearchOptions& Options);

    // FocusCell by visible column; nothing for a negative argument.
    void FocusCell(int32_t Row, int32_t VisibleColumn);

private:
    struct TBand {
        TkelSupportedRegion* Region = nullptr;
        bool Hidden = false;
        bool ReadOnly = false;
    };

    void ClearRecords();
    void ClearColumns();
    // Changes the band of Region (not the base region's unless BaseToo) and
    // tells the view.
    void ChangeBand(TkelSupportedRegion* Region, bool BaseToo, const std::function<void(TBand&)>& Change);
    void SetRecordItem(int32_t Record, TkelSentencesItem* Item);
    int32_t RecordOfItem(TkelSentencesItem* Item) const;
    void RemoveRecords(std::vector<int32_t> Records);
    void AppendRecord(TkelSentencesItem* Item);
    int32_t FocusedRecord() const;
    bool ReplaceCell(int32_t Row, int32_t VisibleColumn, const std::string& FindText,
                     const std::string& ReplaceText, const TkelTDBSearchOptions& Options);
    // A new item: Source's sentences copied, Index's text or status set.
    TkelSentencesItem* CopyWith(TkelSentencesItem* Source, int32_t Index, bool Status, const std::string& Text) const;
    // What is derived from the records (footer counts, sort keys) is made
    // again when next asked.
    void InvalidateFooter() { FFooterValid = false; }
    void InvalidateSortKeys() { FSortKeys.clear(); }
    std::string SortKey(int32_t Record) const;

    TTDBModel* FModel = nullptr;
    ITDBGridView* FView = nullptr;
    std::vector<TBand> FBands;
    std::vector<TColumnInfo> FColumns;
    std::vector<TkelSentencesItem*> FRecords;  // each holds an item reference, or is nil
    bool FShowStatusColumns = true;
    int32_t FSortColumn = -1;
    bool FSortAscending = true;
    bool FKeepRowOrder = false;
    std::vector<int32_t> FRowPositions;  // by record, while KeepRowOrder
    std::unordered_map<int32_t, std::string> FFilters;  // column -> folded text
    // The record an edit of the grid works on: the item the model adds next
    // with csGrid belongs to it, and lookups of items try it first.
    int32_t FHintRecord = -1;
    // The sort column's texts folded for comparing, by record; empty when
    // they are to be made again.
    mutable std::vector<std::string> FSortKeys;
    mutable std::vector<int32_t> FFooter;
    mutable bool FFooterValid = false;
};
