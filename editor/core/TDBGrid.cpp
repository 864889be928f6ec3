/*
 * Keeps a grid of translation records, one per sentences item plus empty placeholder rows, with
 * two columns per supported region (sentence text at 2*band, status at 2*band+1), and relays
 * between a TTDBModel and an ITDBGridView. Records hold a counted reference to their item;
 * FSortKeys caches folded sort texts and counts as valid only while its size equals the record
 * count. Cell edits never touch records directly: they ask the model to replace, remove or add
 * items with source csGrid, and the model's notifications come back here, where FHintRecord tells
 * them which row the change belongs to. FKeepRowOrder freezes rows at their saved positions while
 * a replace pass changes texts.
 */
#include "TDBGrid.h"

#include "EdGlobals.h"
#include "EdMessages.h"
#include "SysUtils.h"
#include "TDBSearch.h"
#include "kelList.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Caller name passed with every message that ControllerChangeCellText shows.
constexpr const char* kCaller = "TTDBGridFrame.ControllerChangeCellText";

bool StartsOrEndsWithSpace(const std::string& Text)
{
    // An empty text has neither end, so it never counts as starting or ending with a space.
    return !Text.empty() && (Text.front() == ' ' || Text.back() == ' ');
}

std::string Fold(std::string_view Text)
{
    // Sort keys and filters are both compared after this folding, so ordering and filtering ignore
    // case.
    return rtl::AnsiLowerCase(Text);
}

// The "<None>" caption stands for the empty status.
std::string StatusOfCaption(const std::string& Caption)
{
    // Maps the first status caption to an empty status; any other caption is stored unchanged.
    return Caption == StatusCaptions[0] ? std::string() : Caption;
}

// Scoped busy state of the window.
class TBusy {
public:
    // Puts the window into its busy state for the lifetime of the object; a null view is tolerated
    // in both directions.
    TBusy(ITDBGridView* View, const std::string& Text) : FView(View)
    {
        if (FView)
            FView->SetBusy(Text);
    }
    // Runs on every way out of the scope, exceptions included, so the view cannot stay busy after
    // a failed fill or redraw.
    ~TBusy()
    {
        if (FView)
            FView->SetIdle();
    }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    ITDBGridView* FView;
};

}  // namespace

TTDBGrid::~TTDBGrid()
{
    // Each record holds one reference taken in AppendRecord or SetRecordItem; placeholder rows are
    // null pointers.
    for (TkelSentencesItem* item : FRecords)
        TObjectItemRelease(item);
}

void TTDBGrid::SetModel(TTDBModel* Model, ITDBGridView* View, bool ShowStatusColumns)
{
    FModel = Model;
    FView = View;
    FShowStatusColumns = ShowStatusColumns;
    FKeepRowOrder = false;
    // Records are cleared before columns, and FillGrid then rebuilds both from the new model.
    ClearRecords();
    ClearColumns();
    FillGrid();
}

void TTDBGrid::FillGrid()
{
    // Builds bands and columns first (one RegionAdded per region, in the model's order), then a
    // record per sentences item, all inside one view reset. Sorting starts on the base column
    // ascending, and the first visible cell is focused when there is one.
    TBusy busy(FView, Tr("Initializing translation database grid..."));
    FView->BeginResetRecords();
    TkelSupportedRegionSet* regions = FModel->SupportedRegions();
    for (int32_t i = 0; i < regions->GetSize(); ++i)
        if (TkelSupportedRegion* region = regions->GetByIndex(i))
            RegionAdded(csDocument, region);
    TkelSentencesSet* sentences = FModel->Sentences();
    FRecords.reserve(static_cast<size_t>(sentences->GetSize()));
    for (int32_t i = 0; i < sentences->GetSize(); ++i)
        AppendRecord(rtl::As<TkelSentencesItem>(sentences->GetElement(i)));
    FSortColumn = BaseColumn();
    FSortAscending = true;
    InvalidateFooter();
    FView->EndResetRecords();
    FView->ColumnsChanged();
    FView->SortChanged();
    if (ColumnCount() > 0 && FView->RowCount() > 0)
        FocusCell(0, 0);
}

void TTDBGrid::RedrawGrid()
{
    TBusy busy(FView, Tr("Redrawing translation database grid..."));
    FView->BeginResetRecords();
    // The records are emptied inside their own reset before FillGrid starts a second one, so the
    // view never sees records whose columns have already been cleared.
    ClearRecords();
    ClearColumns();
    FView->EndResetRecords();
    FillGrid();
}

void TTDBGrid::ClearRecords()
{
    for (TkelSentencesItem* item : FRecords)
        TObjectItemRelease(item);
    FRecords.clear();
    FSortKeys.clear();
    FRowPositions.clear();
    FHintRecord = -1;
    InvalidateFooter();
}

void TTDBGrid::ClearColumns()
{
    FBands.clear();
    FColumns.clear();
    FFilters.clear();
    FSortColumn = -1;
    FSortKeys.clear();
}

void TTDBGrid::AppendRecord(TkelSentencesItem* Item)
{
    // Only a complete, non-empty key cache is extended; otherwise it stays short, and RecordLess
    // rebuilds it as a whole.
    const bool keys = !FRecords.empty() && FSortKeys.size() == FRecords.size();
    TObjectItemAddRef(Item);
    FRecords.push_back(Item);
    if (keys)
        FSortKeys.push_back(SortKey(RecordCount() - 1));
}

void TTDBGrid::SetRecordItem(int32_t Record, TkelSentencesItem* Item)
{
    TkelSentencesItem*& slot = FRecords.at(static_cast<size_t>(Record));
    if (slot == Item)
        return;
    // AddRef comes before Release, and the identical-item case returns earlier, so the new item is
    // held before the old one may be freed. A null Item is how a row is kept empty.
    TObjectItemAddRef(Item);
    TkelSentencesItem* old = std::exchange(slot, Item);
    TObjectItemRelease(old);
    InvalidateFooter();
    // The key is recomputed only if the cache is complete; a partial cache is left for RecordLess
    // to rebuild.
    if (FSortKeys.size() == FRecords.size())
        FSortKeys[static_cast<size_t>(Record)] = SortKey(Record);
    FView->RecordChanged(Record);
}

int32_t TTDBGrid::RecordOfItem(TkelSentencesItem* Item) const
{
    // FHintRecord is checked first because grid edits set it to the edited row before the model
    // notifies; otherwise a linear search, -1 when the item is not held.
    if (FHintRecord >= 0 && FHintRecord < RecordCount() && FRecords[static_cast<size_t>(FHintRecord)] == Item)
        return FHintRecord;
    auto it = std::find(FRecords.begin(), FRecords.end(), Item);
    return it == FRecords.end() ? -1 : static_cast<int32_t>(it - FRecords.begin());
}

void TTDBGrid::RemoveRecords(std::vector<int32_t> Records)
{
    // Duplicates are dropped so that each record is released once. Example: {7, 3, 5, 2, 3}
    // becomes {2, 3, 5, 7}, and the runs are removed as [7], then [5], then [2, 3], each with a
    // single Begin/EndRemoveRecords pair.
    std::sort(Records.begin(), Records.end());
    Records.erase(std::unique(Records.begin(), Records.end()), Records.end());
    // From the last run of adjacent records to the first, so that indexes
    // stay valid.
    size_t end = Records.size();
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && Records[begin - 1] == Records[begin] - 1)
            --begin;
        const int32_t first = Records[begin];
        const int32_t last = Records[end - 1];
        FView->BeginRemoveRecords(first, last);
        for (int32_t r = first; r <= last; ++r)
            TObjectItemRelease(FRecords[static_cast<size_t>(r)]);
        // A complete key cache shrinks with the records; a partial one is discarded, since its
        // entries no longer line up with record indexes.
        if (FSortKeys.size() == FRecords.size())
            FSortKeys.erase(FSortKeys.begin() + first, FSortKeys.begin() + last + 1);
        else
            FSortKeys.clear();
        FRecords.erase(FRecords.begin() + first, FRecords.begin() + last + 1);
        // FRowPositions is shorter than the records, or empty, when row order is not being kept,
        // so only the overlapping part is erased.
        if (static_cast<int32_t>(FRowPositions.size()) > first)
            FRowPositions.erase(FRowPositions.begin() + first,
                                FRowPositions.begin() + std::min<int32_t>(last + 1, static_cast<int32_t>(FRowPositions.size())));
        FView->EndRemoveRecords();
        end = begin;
    }
    // Indexes after the removed runs have shifted, so any hint could point at the wrong record.
    FHintRecord = -1;
    InvalidateFooter();
}

TkelSentencesItem* TTDBGrid::RecordItem(int32_t Record) const
{
    // Out-of-range indexes give null, the same as placeholder rows, so callers such as CellText
    // need just one test.
    if (Record < 0 || Record >= RecordCount())
        return nullptr;
    return FRecords[static_cast<size_t>(Record)];
}

std::string TTDBGrid::CellText(int32_t Record, int32_t Column) const
{
    TkelSentencesItem* item = RecordItem(Record);
    if (!item || Column < 0 || Column >= ColumnCount())
        return {};
    const TColumnInfo& info = FColumns[static_cast<size_t>(Column)];
    // A column's region Index selects the sentence within the item; an item without a sentence at
    // that index shows an empty cell.
    TkelSentenceItem* sentence = item->Sentence(info.Region->Index);
    if (!sentence)
        return {};
    return info.IsStatusColumn ? sentence->Status : sentence->Text;
}

int32_t TTDBGrid::FindRecord(TkelSentencesItem* Item) const
{
    // Matches by the base column's text rather than by pointer, so a copy that carries the same
    // base text finds the row of the item it replaced.
    const int32_t base = BaseColumn();
    if (!Item || base < 0)
        return -1;
    const std::string_view name = Item->NameView();
    for (int32_t r = 0; r < RecordCount(); ++r)
        if (CellText(r, base) == name)
            return r;
    return -1;
}

int32_t TTDBGrid::FooterCount(int32_t Column) const
{
    // Counts the non-empty cells of every column in one pass over all records and keeps the counts
    // until FFooterValid is false again; an out-of-range column counts 0.
    if (!FFooterValid) {
        FFooter.assign(FColumns.size(), 0);
        for (int32_t r = 0; r < RecordCount(); ++r)
            for (int32_t c = 0; c < ColumnCount(); ++c)
                if (!CellText(r, c).empty())
                    ++FFooter[static_cast<size_t>(c)];
        FFooterValid = true;
    }
    return Column >= 0 && Column < static_cast<int32_t>(FFooter.size()) ? FFooter[static_cast<size_t>(Column)] : 0;
}

// ---------------------------------------------------------------- columns

int32_t TTDBGrid::BandOfRegion(TkelSupportedRegion* Region) const
{
    for (int32_t b = 0; b < BandCount(); ++b)
        if (FBands[static_cast<size_t>(b)].Region == Region)
            return b;
    return -1;
}

bool TTDBGrid::IsBaseBand(int32_t Band) const
{
    // The base band is the one whose region has Index 0.
    return BandRegion(Band)->Index == 0;
}

std::string TTDBGrid::BandCaption(int32_t Band) const
{
    const std::string name = BandRegion(Band)->GetName();
    if (IsBaseBand(Band))
        return name + " - [ " + BaseRegionCaption + " ]";
    return name;
}

std::string TTDBGrid::ColumnCaption(int32_t Column) const
{
    // The explicit this-> is needed because the parameter named Column hides the member function.
    return this->Column(Column).IsStatusColumn ? StatusCaption : SentenceCaption;
}

bool TTDBGrid::ColumnVisible(int32_t Column) const
{
    // A hidden band hides both of its columns; status columns also need FShowStatusColumns.
    if (BandHidden(BandOfColumn(Column)))
        return false;
    return !this->Column(Column).IsStatusColumn || FShowStatusColumns;
}

std::vector<int32_t> TTDBGrid::VisibleColumns() const
{
    std::vector<int32_t> columns;
    for (int32_t c = 0; c < ColumnCount(); ++c)
        if (ColumnVisible(c))
            columns.push_back(c);
    return columns;
}

int32_t TTDBGrid::VisibleIndex(int32_t Column) const
{
    // Turns a model column into its position among visible columns. Example: with status columns
    // hidden, column 4 (the sentence column of band 2) is preceded by visible columns 0 and 2, so
    // its index is 2; -1 if it is hidden.
    if (Column < 0 || Column >= ColumnCount() || !ColumnVisible(Column))
        return -1;
    int32_t index = 0;
    for (int32_t c = 0; c < Column; ++c)
        if (ColumnVisible(c))
            ++index;
    return index;
}

int32_t TTDBGrid::BaseColumn() const
{
    // The base region's sentence column, two per band before it; -1 while no band has a region
    // with Index 0.
    for (int32_t b = 0; b < BandCount(); ++b)
        if (IsBaseBand(b))
            return 2 * b;
    return -1;
}

void TTDBGrid::ShowStatusColumns(bool Visible)
{
    FShowStatusColumns = Visible;
    FView->ColumnsChanged();
}

// ---------------------------------------------------------------- order and filter

void TTDBGrid::SortBy(int32_t Column, bool Ascending)
{
    // Keys hold the folded texts of the old sort column, so they are dropped before the column
    // changes.
    InvalidateSortKeys();
    FSortColumn = Column;
    FSortAscending = Ascending;
    FView->SortChanged();
}

bool TTDBGrid::RecordLess(int32_t A, int32_t B) const
{
    // While row order is kept, records compare by the rows saved in SetKeepRowOrder, so edits that
    // change texts do not move rows. Records without a saved position fall through to the text
    // comparison.
    if (FKeepRowOrder && A < static_cast<int32_t>(FRowPositions.size()) &&
        B < static_cast<int32_t>(FRowPositions.size()))
        return FRowPositions[static_cast<size_t>(A)] < FRowPositions[static_cast<size_t>(B)];
    // The texts folded once per record: comparing without regard to case
    // compares the folded texts.
    if (FSortKeys.size() != FRecords.size()) {
        FSortKeys.clear();
        FSortKeys.reserve(FRecords.size());
        for (int32_t r = 0; r < RecordCount(); ++r)
            FSortKeys.push_back(SortKey(r));
    }
    const std::string& a = FSortKeys[static_cast<size_t>(A)];
    const std::string& b = FSortKeys[static_cast<size_t>(B)];
    // Descending order swaps the operands rather than negating, so equal keys compare false in
    // both directions, as a strict weak ordering needs.
    return FSortAscending ? a < b : b < a;
}

std::string TTDBGrid::SortKey(int32_t Record) const
{
    return Fold(CellText(Record, FSortColumn));
}

void TTDBGrid::SetKeepRowOrder(bool On)
{
    // Records the row each record shows in now; records added later get positions pushed by
    // SentencesAdded or InsertTranslation.
    FRowPositions.clear();
    FKeepRowOrder = On;
    if (On) {
        FRowPositions.resize(FRecords.size(), -1);
        for (int32_t r = 0; r < RecordCount(); ++r)
            FRowPositions[static_cast<size_t>(r)] = FView->RowOfRecord(r);
    }
    FView->SortChanged();
}

void TTDBGrid::SetFilter(int32_t Column, const std::string& Text)
{
    // An empty text removes the column's condition; otherwise the folded text is stored, ready for
    // RecordPassesFilter.
    if (Text.empty())
        FFilters.erase(Column);
    else
        FFilters[Column] = Fold(Text);
    FView->SortChanged();
}

void TTDBGrid::ClearFilter()
{
    FFilters.clear();
    FView->SortChanged();
}

std::string TTDBGrid::FilterText(int32_t Column) const
{
    auto it = FFilters.find(Column);
    return it == FFilters.end() ? std::string() : it->second;
}

bool TTDBGrid::RecordPassesFilter(int32_t Record) const
{
    // Every condition must hold: the folded cell text has to contain the folded filter text, so a
    // filter "ab" keeps "CAB" and drops "ba".
    for (const auto& [column, text] : FFilters)
        if (Fold(CellText(Record, column)).find(text) == std::string::npos)
            return false;
    return true;
}

// ---------------------------------------------------------------- notifications

void TTDBGrid::SentencesAdded(TTDBChangeSource Source, TkelSentencesItem* Item)
{
    // Imports produce no rows one by one; Reload rebuilds the whole grid afterwards.
    if (Source == csImport)
        return;  // the import ends with Reload
    // A grid edit of the base column first empties its row (SentencesRemoving) and then adds the
    // new item, which fills that same empty row instead of adding one.
    if (Source == csGrid && FHintRecord >= 0 && FHintRecord < RecordCount() && !RecordItem(FHintRecord)) {
        SetRecordItem(FHintRecord, Item);
        return;
    }
    FView->BeginInsertRecord(RecordCount());
    AppendRecord(Item);
    // RecordCount() is now one higher than any saved row, so the new record sorts after every row
    // whose order is being kept.
    if (FKeepRowOrder)
        FRowPositions.push_back(RecordCount());
    InvalidateFooter();
    FView->EndInsertRecord();
}

void TTDBGrid::SentencesRemoving(TTDBChangeSource Source, TkelSentencesItem* Item)
{
    const int32_t record = RecordOfItem(Item);
    if (record < 0)
        return;
    // The grid's own removals keep the row (it deletes rows itself, or the
    // item comes back under a new base text).
    if (Source == csGrid) {
        SetRecordItem(record, nullptr);
        return;
    }
    RemoveRecords({record});
}

void TTDBGrid::SentencesReplacing(TTDBChangeSource, TkelSentencesItem* Old, TkelSentencesItem* New)
{
    const int32_t record = RecordOfItem(Old);
    if (record >= 0)
        SetRecordItem(record, New);
}

void TTDBGrid::RegionAdded(TTDBChangeSource, TkelSupportedRegion* Region)
{
    // Each region adds one band and exactly two columns, sentence then status, at the end; that
    // layout is what 2 * band relies on everywhere.
    FBands.push_back({Region, false, false});
    FColumns.push_back({false, Region});
    FColumns.push_back({true, Region});
    InvalidateFooter();
    FView->ColumnsChanged();
}

void TTDBGrid::RegionRemoving(TTDBChangeSource, TkelSupportedRegion* Region)
{
    const int32_t band = BandOfRegion(Region);
    if (band < 0)
        return;
    FView->BeginResetRecords();
    FBands.erase(FBands.begin() + band);
    // Removes the band's two columns. Example: removing band 1 drops columns 2 and 3; a filter on
    // column 5 moves to 3, one on column 2 is dropped, one on column 1 stays.
    FColumns.erase(FColumns.begin() + 2 * band, FColumns.begin() + 2 * band + 2);
    // Conditions and sort on columns that move.
    std::unordered_map<int32_t, std::string> filters;
    for (const auto& [column, text] : FFilters)
        if (BandOfColumn(column) != band)
            filters[column > 2 * band ? column - 2 : column] = text;
    FFilters = std::move(filters);
    InvalidateSortKeys();
    // Sorting on a removed column falls back to the base column, found among the remaining bands;
    // a later sort column moves down two.
    if (BandOfColumn(FSortColumn) == band)
        FSortColumn = BaseColumn();
    else if (FSortColumn > 2 * band)
        FSortColumn -= 2;
    InvalidateFooter();
    FView->EndResetRecords();
    FView->ColumnsChanged();
}

void TTDBGrid::BaseRegionChanged(TTDBChangeSource, TkelSupportedRegion*)
{
    InvalidateFooter();
    FView->ColumnsChanged();
}

void TTDBGrid::Saving(TTDBChangeSource)
{
    // An open cell edit is committed before the model is saved or closed, so a typed text that is
    // still pending reaches the model.
    FView->PostEdit();
}

void TTDBGrid::Closing(TTDBChangeSource)
{
    FView->PostEdit();
}

void TTDBGrid::Reload(TTDBChangeSource)
{
    RedrawGrid();
}

// ---------------------------------------------------------------- cell edits

TkelSentencesItem* TTDBGrid::CopyWith(TkelSentencesItem* Source, int32_t Index, bool Status,
                                      const std::string& Text) const
{
    // The copy belongs to the caller until the model accepts it; callers free it when the model
    // refuses. With no sentence at Index, the copy comes back unchanged.
    TkelSentencesItem* copy = Source->Copy();
    if (TkelSentenceItem* sentence = copy->Sentence(Index))
        (Status ? sentence->Status : sentence->Text) = Text;
    return copy;
}

// Step by step:
// 1. a status column: the base text must be there; the item is replaced by
//    a copy with the new status;
// 2. the sentence column of another region: the same with the new text;
// 3. the base column: the text must not be empty nor another item's base
//    text; an existing row's item leaves and a copy with the new base text
//    comes in, a new row gets a new item with empty sentences;
// 4. a text that begins or ends with a space is kept, with a warning.
bool TTDBGrid::ControllerChangeCellText(int32_t Record, int32_t Column, std::string Text)
{
    // The whole column entry is copied because the model calls below can change FColumns through
    // notifications.
    if (Record < 0 || Record >= RecordCount() || Column < 0 || Column >= ColumnCount())
        return false;
    const TColumnInfo info = FColumns[static_cast<size_t>(Column)];
    const std::string oldText = CellText(Record, Column);
    const std::string baseText = CellText(Record, BaseColumn());
    // The hint lets SentencesReplacing, SentencesRemoving and SentencesAdded find the edited row
    // at once.
    FHintRecord = Record;
    // A status column of the base region takes the non-base path: its item is looked up by the
    // row's base text like any other region's.
    const bool baseColumn = !info.IsStatusColumn && info.Region->Index == 0;
    if (!baseColumn) {
        // A row without a base text, such as a fresh placeholder, has no item, so its other cells
        // cannot be edited until the base text is set.
        TkelSentencesItem* item = baseText.empty() ? nullptr : FModel->ItemByName(baseText);
        if (!item) {
            GMessages->ShowMessage(100102, kCaller);
            return false;
        }
        TkelSentencesItem* copy = CopyWith(item, info.Region->Index, info.IsStatusColumn, Text);
        if (!FModel->ReplaceSentences(csGrid, item, copy)) {
            rtl::Free(copy);
            FHintRecord = -1;
            return false;
        }
    } else {
        if (Text.empty()) {
            GMessages->ShowMessage(100100, kCaller);
            return false;
        }
        // Rejects a base text that another item already has; an edit that leaves the text
        // unchanged also lands here, but CommitCellValue filters those out before calling.
        if (FModel->ItemByName(Text)) {
            GMessages->ShowMessage(100101, kCaller);
            return false;
        }
        TkelSentencesItem* old = oldText.empty() ? nullptr : FModel->ItemByName(oldText);
        TkelSentencesItem* item = nullptr;
        // With an old item, the copy keeps every other region's texts and statuses; the removal
        // empties the row through SentencesRemoving.
        if (old) {
            item = CopyWith(old, 0, false, Text);
            FModel->RemoveSentences(csGrid, old);
        } else {
            item = rtl::New<TkelSentencesItem>();
            // A new item gets one sentence per supported region, the base text at index 0 and
            // empty texts elsewhere.
            for (int32_t i = 0; i < FModel->SupportedRegions()->GetSize(); ++i)
                item->Add(rtl::New<TkelSentenceItem>(i == 0 ? Text : std::string(), ""));
        }
        // Set again so that SentencesAdded finds the emptied row through the hint.
        FHintRecord = Record;
        if (!FModel->AddSentences(csGrid, item)) {
            rtl::Free(item);
            FHintRecord = -1;
            return false;
        }
    }
    FHintRecord = -1;
    // The text has already been stored; this only warns, with the text as the message argument.
    if (StartsOrEndsWithSpace(Text))
        GMessages->ShowMessage(100123, kCaller, {Text});
    return true;
}

bool TTDBGrid::CorrectSlashesInString(std::string& Text)
{
    // Keeps the text as typed so the message can show both versions.
    const std::string before = Text;
    if (!CorrectSlashes(Text))
        return false;
    GMessages->ShowMessage(100120, "TTDBGridFrame.CorrectSlashesInString", {before, Text});
    return true;
}

bool TTDBGrid::CommitCellValue(int32_t Record, int32_t Column, std::string Text)
{
    if (Column < 0 || Column >= ColumnCount())
        return false;
    // Choosing the first status caption in a status cell means clearing the status.
    if (this->Column(Column).IsStatusColumn && Text == StatusCaptions[0])
        Text.clear();
    const std::string old = CellText(Record, Column);
    // Leaving an empty cell empty is not an edit, and neither is a text that is unchanged after
    // the slash correction.
    if (Text.empty() && old.empty())
        return false;
    CorrectSlashesInString(Text);
    if (Text == old)
        return false;
    return ControllerChangeCellText(Record, Column, Text);
}

// ---------------------------------------------------------------- rows

int32_t TTDBGrid::FocusedRecord() const
{
    const int32_t row = FView->FocusedRow();
    // The view maps rows to records; -1 when nothing is focused.
    return row < 0 ? -1 : FView->RecordOfRow(row);
}

void TTDBGrid::FocusCell(int32_t Row, int32_t VisibleColumn)
{
    if (Row < 0 || VisibleColumn < 0)
        return;
    const std::vector<int32_t> columns = VisibleColumns();
    // VisibleColumn indexes the visible columns and is turned into a model column for the view;
    // out-of-range rows or columns are ignored.
    if (VisibleColumn >= static_cast<int32_t>(columns.size()) || Row >= FView->RowCount())
        return;
    FView->FocusCell(Row, columns[static_cast<size_t>(VisibleColumn)]);
}

void TTDBGrid::InsertTranslation()
{
    // Commits any open edit before the placeholder row appears, so the edit is not applied to the
    // wrong row.
    FView->PostEdit();
    FView->BeginInsertRecord(RecordCount());
    // A placeholder's cell texts are empty, so its sort key is the empty string.
    if (FSortKeys.size() == FRecords.size() && !FRecords.empty())
        FSortKeys.emplace_back();
    FRecords.push_back(nullptr);
    if (FKeepRowOrder)
        FRowPositions.push_back(RecordCount());
    FView->EndInsertRecord();
    const int32_t row = FView->RowOfRecord(RecordCount() - 1);
    // The new row is found through the view, since sorting may not put it last, and the caret goes
    // to its base column for typing.
    FocusCell(row, VisibleIndex(BaseColumn()));
}

void TTDBGrid::RemoveSelectedTranslations()
{
    if (FView->Editing())
        FView->PostEdit();
    // Nothing is removed unless the user answers Yes.
    if (GMessages->ShowMessage(100109, "TTDBGridFrame.RemoveSelectedTranslations") != mbtnYes)
        return;
    const int32_t focusedRow = FView->FocusedRow();
    const int32_t focusedColumn = FView->FocusedColumn();
    std::vector<int32_t> records;
    // A record can be selected in several columns; sorting and unique leave each one once.
    for (const auto& [record, column] : FView->SelectedCells())
        records.push_back(record);
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    for (int32_t record : records) {
        TkelSentencesItem* item = RecordItem(record);
        // Placeholders and items the model no longer holds are skipped; their rows are still
        // removed by RemoveRecords below.
        if (!item || !FModel->IsElement(item))
            continue;
        FHintRecord = record;
        // With source csGrid the row is only emptied, so the indexes in records stay valid until
        // RemoveRecords erases them all.
        FModel->RemoveSentences(csGrid, item);
    }
    FHintRecord = -1;
    RemoveRecords(records);
    FView->ClearSelection();
    const int32_t rows = FView->RowCount();
    // The focus returns to the same row number, clamped to the last row. Example: focus on row 9
    // with 5 rows left gives row 4.
    if (rows > 0 && focusedRow >= 0 && focusedColumn >= 0)
        FView->FocusCell(std::min(focusedRow, rows - 1), focusedColumn);
}

void TTDBGrid::GoToLetter(char Letter)
{
    const int32_t rows = FView->RowCount();
    if (rows == 0)
        return;
    FView->PostEdit();
    int32_t column = FView->FocusedColumn();
    // Searching starts on the row after the focused one in the focused column; with no focus, at
    // row 0 of the first visible column.
    int32_t start = FView->FocusedRow() + 1;
    if (FView->FocusedRow() < 0 || column < 0) {
        start = 0;
        const std::vector<int32_t> visible = VisibleColumns();
        if (visible.empty())
            return;
        column = visible.front();
    }
    // Only the first byte of the letter and of each cell is compared after lowering, so case does
    // not matter.
    const char wanted = static_cast<char>(rtl::LowerCase(std::string(1, Letter))[0]);
    auto search = [&](int32_t From) {
        for (int32_t row = From; row < rows; ++row) {
            const std::string text = CellText(FView->RecordOfRow(row), column);
            if (!text.empty() && rtl::LowerCase(text.substr(0, 1))[0] == wanted) {
                FView->FocusCell(row, column);
                return true;
            }
        }
        return false;
    };
    // Wraps round once to search from the top when the first pass did not start there.
    if (!search(start) && start != 0)
        search(0);
}

void TTDBGrid::NextUntranslated()
{
    const int32_t rows = FView->RowCount();
    if (rows == 0)
        return;
    FView->PostEdit();
    int32_t startRow = 0;
    int32_t startBand = 0;
    // Searches the sentence column (2 * band) for an empty cell, starting on the row after the
    // focus in the focused band, then that band from its first row, then each later visible band
    // from its first row; bands before the focused one are not visited.
    if (FView->FocusedRow() >= 0 && FView->FocusedColumn() >= 0) {
        startRow = FView->FocusedRow() + 1;
        startBand = BandOfColumn(FView->FocusedColumn());
    }
    auto visit = [&](int32_t Band, int32_t From) {
        const int32_t column = 2 * Band;
        for (int32_t row = From; row < rows; ++row) {
            if (CellText(FView->RecordOfRow(row), column).empty()) {
                FView->FocusCell(row, column);
                return true;
            }
        }
        return false;
    };
    for (int32_t band = startBand; band < BandCount(); ++band) {
        if (BandHidden(band))
            continue;
        const int32_t from = band == startBand ? startRow : 0;
        if (visit(band, from))
            return;
        if (band == startBand && from != 0 && visit(band, 0))
            return;
    }
}

void TTDBGrid::GoToFirstUntranslated()
{
    if (FView->RowCount() == 0 || VisibleColumns().empty())
        return;
    // Focusing row 0 makes NextUntranslated start on row 1, and its wrap in the first band then
    // covers row 0 as well.
    FocusCell(0, 0);
    NextUntranslated();
}

// ---------------------------------------------------------------- band commands

bool TTDBGrid::RegionCommandsEnabled(TkelSupportedRegion* Region) const
{
    // Region commands are refused for null and for the base region (Index 0).
    return Region && Region->Index != 0;
}

bool TTDBGrid::RegionReadOnly(TkelSupportedRegion* Region) const
{
    const int32_t band = BandOfRegion(Region);
    return band >= 0 && BandReadOnly(band);
}

// Every record must have a text in the region, and no text twice; records
// are examined in record order and the first fault is reported.
void TTDBGrid::SetBaseRegion(TkelSupportedRegion* Region)
{
    const int32_t band = BandOfRegion(Region);
    // With no band for the region or no records there is nothing to check, and the model is asked
    // at once.
    if (band < 0 || RecordCount() == 0) {
        FModel->SetBaseRegion(csGrid, Region);
        return;
    }
    const int32_t column = 2 * band;
    // Counts all texts first, so the record-order scan can report the first empty or repeated
    // text. Example: texts "a", "", "a" report "a" as repeated at record 0 before the empty text
    // of record 1.
    std::unordered_map<std::string, int32_t> counts;
    for (int32_t r = 0; r < RecordCount(); ++r)
        ++counts[CellText(r, column)];
    for (int32_t r = 0; r < RecordCount(); ++r) {
        const std::string text = CellText(r, column);
        if (text.empty()) {
            GMessages->ShowMessage(100118, "TTDBForm.SetBaseRegion", {Region->GetName()});
            return;
        }
        if (counts[text] > 1) {
            GMessages->ShowMessage(100117, "TTDBForm.SetBaseRegion", {Region->GetName(), text});
            return;
        }
    }
    FModel->SetBaseRegion(csGrid, Region);
}

void TTDBGrid::RemoveRegion(TkelSupportedRegion* Region)
{
    if (!RegionCommandsEnabled(Region))
        return;
    // The model is asked only when the user confirms; the band itself goes away when the model
    // notifies RegionRemoving.
    if (GMessages->ShowMessage(100115, "TTDBGridFrame.actRemoveRegionExecute", {Region->GetName()}) == mbtnYes)
        FModel->RemoveRegion(csGrid, Region);
}

void TTDBGrid::ChangeBand(TkelSupportedRegion* Region, bool BaseToo, const std::function<void(TBand&)>& Change)
{
    const int32_t band = BandOfRegion(Region);
    // BaseToo decides whether the base band may change: HideRegion passes false, so the base band
    // cannot be hidden, while ShowRegion and ToggleReadOnly also work on it.
    if (band < 0 || (!BaseToo && IsBaseBand(band)))
        return;
    Change(FBands[static_cast<size_t>(band)]);
    FView->ColumnsChanged();
}

void TTDBGrid::HideRegion(TkelSupportedRegion* Region)
{
    ChangeBand(Region, false, [](TBand& Band) { Band.Hidden = true; });
}

void TTDBGrid::ShowRegion(TkelSupportedRegion* Region)
{
    ChangeBand(Region, true, [](TBand& Band) { Band.Hidden = false; });
}

void TTDBGrid::ToggleReadOnly(TkelSupportedRegion* Region)
{
    ChangeBand(Region, true, [](TBand& Band) { Band.ReadOnly = !Band.ReadOnly; });
}

// ---------------------------------------------------------------- statuses and clipboard

void TTDBGrid::SetSpecificStatus(const std::string& StatusCaption)
{
    const std::string status = StatusOfCaption(StatusCaption);
    // Only editable status cells of the selection whose status differs are changed, each through
    // the normal edit path with its checks and messages.
    for (const auto& [record, column] : FView->SelectedCells())
        if (column >= 0 && column < ColumnCount() && FColumns[static_cast<size_t>(column)].IsStatusColumn &&
            ColumnEditable(column) && CellText(record, column) != status)
            ControllerChangeCellText(record, column, status);
}

bool TTDBGrid::StatusCommandsEnabled() const
{
    // True as soon as any selected cell is in a status column.
    for (const auto& [record, column] : FView->SelectedCells())
        if (column >= 0 && column < ColumnCount() && FColumns[static_cast<size_t>(column)].IsStatusColumn)
            return true;
    return false;
}

std::string TTDBGrid::FocusedText() const
{
    return CellText(FocusedRecord(), FView->FocusedColumn());
}

bool TTDBGrid::CutFocused(std::string& Old)
{
    const int32_t column = FView->FocusedColumn();
    if (column < 0 || !ColumnEditable(column))
        return false;
    // Old receives the text before clearing it, even when the change is then refused.
    Old = FocusedText();
    return ControllerChangeCellText(FocusedRecord(), column, "");
}

bool TTDBGrid::PasteFocused(const std::string& Text)
{
    const int32_t column = FView->FocusedColumn();
    if (column < 0 || !ColumnEditable(column))
        return false;
    return ControllerChangeCellText(FocusedRecord(), column, Text);
}

// ---------------------------------------------------------------- search and replace

bool TTDBGrid::CellMatches(int32_t Record, int32_t Column, const std::string& Text,
                           const TkelTDBSearchOptions& Options) const
{
    const TColumnInfo& info = this->Column(Column);
    // Status columns never match; a sentence column matches only when its region is among those
    // the options search.
    if (info.IsStatusColumn || !Options.Searches(info.Region))
        return false;
    return TextMatches(CellText(Record, Column), Text, Options.MatchCase, Options.MatchWholeWord);
}

// Cell by cell in display order, from the cell after (before) the start,
// without wrapping round; hidden bands and columns are passed over.
bool TTDBGrid::FindNextCell(const std::string& Text, const TkelTDBSearchOptions& Options, int32_t& VisibleColumn,
                            int32_t& Row) const
{
    // Searching starts in the band after the start column's band on the start row, then goes
    // through all bands of each following row (or, upward, preceding bands and rows), without
    // wrapping round. Example: forward from row 4, band 1, with three bands: row 4 band 2, then
    // row 5 bands 0 to 2, and so on.
    const int32_t rows = FView->RowCount();
    if (rows == 0 || BandCount() == 0)
        return false;
    const std::vector<int32_t> visible = VisibleColumns();
    int32_t startRow = 0;
    int32_t startBand = 0;
    if (Row >= 0) {
        // A start row past the end is clamped to the last row; without a start row the search
        // begins on row 0 with startBand 0.
        startRow = std::min(Row, rows - 1);
        if (VisibleColumn >= 0 && VisibleColumn < static_cast<int32_t>(visible.size()))
            startBand = BandOfColumn(visible[static_cast<size_t>(VisibleColumn)]);
    }
    auto matchInBand = [&](int32_t RowIndex, int32_t Band) {
        if (BandHidden(Band))
            return false;
        const int32_t record = FView->RecordOfRow(RowIndex);
        for (int32_t column = 2 * Band; column < 2 * Band + 2; ++column) {
            if (!ColumnVisible(column) || !CellMatches(record, column, Text, Options))
                continue;
            // The found cell is returned through the reference arguments as a row and a visible
            // column index.
            VisibleColumn = VisibleIndex(column);
            Row = RowIndex;
            return true;
        }
        return false;
    };
    if (Options.Direction == sdUp) {
        int32_t band = startBand - 1;
        // Upward, the first row starts at the band before the start band and every earlier row at
        // the last band.
        for (int32_t row = startRow; row >= 0; --row, band = BandCount() - 1)
            for (int32_t b = band; b >= 0; --b)
                if (matchInBand(row, b))
                    return true;
        return false;
    }
    int32_t band = startBand + 1;
    for (int32_t row = startRow; row < rows; ++row, band = 0)
        for (int32_t b = band; b < BandCount(); ++b)
            if (matchInBand(row, b))
                return true;
    return false;
}

bool TTDBGrid::SearchText(const std::string& Text, const TkelTDBSearchOptions& Options)
{
    int32_t row = FView->FocusedRow();
    // The focused model column is turned into its visible index, the form FindNextCell takes and
    // returns.
    int32_t column = VisibleIndex(FView->FocusedColumn());
    if (FindNextCell(Text, Options, column, row)) {
        FocusCell(row, column);
        return true;
    }
    GMessages->ShowMessage(100111, "TTDBGridFrame.SearchText");
    return false;
}

bool TTDBGrid::ReplaceCell(int32_t Row, int32_t VisibleColumn, const std::string& FindText,
                           const std::string& ReplaceText, const TkelTDBSearchOptions& Options)
{
    const int32_t record = FView->RecordOfRow(Row);
    const int32_t column = VisibleColumns().at(static_cast<size_t>(VisibleColumn));
    // The global ReplaceText is named with :: because this class has a member of the same name.
    std::string text = ::ReplaceText(CellText(record, column), FindText, ReplaceText, Options.MatchCase);
    // The replaced text passes the same slash correction as typed texts before it is stored.
    CorrectSlashesInString(text);
    return ControllerChangeCellText(record, column, text);
}

// Replaces in sentence cells of the searched regions that can be edited,
// under the case rule of the options. Without ReplaceAll one found cell is
// asked about; with it every found cell is, until the answer All, which
// replaces the rest without asking, or Cancel. Rows keep their places while
// base texts change.
bool TTDBGrid::ReplaceText(const std::string& FindText, const std::string& ReplaceText,
                           const TkelTDBSearchOptions& Options)
{
    const char* caller = "TTDBGridFrame.ReplaceText";
    // Row order is frozen so that rows do not move while replaced base texts change the sort, and
    // FindNextCell continues through the rows in the order they had.
    SetKeepRowOrder(true);
    int32_t row = FView->FocusedRow();
    int32_t column = VisibleIndex(FView->FocusedColumn());
    const std::vector<int32_t> visible = VisibleColumns();
    auto columnOf = [&](int32_t Visible) { return visible.at(static_cast<size_t>(Visible)); };
    // The focused cell itself counts as a match before any searching after it.
    bool found = row >= 0 && column >= 0 && CellMatches(FView->RecordOfRow(row), columnOf(column), FindText, Options);
    if (!found)
        found = FindNextCell(FindText, Options, column, row);
    bool answer = false;
    bool busy = false;
    if (!found) {
        GMessages->ShowMessage(100111, caller);
    } else {
        FView->CloseFindDialog();
        answer = true;
        if (!Options.ReplaceAll) {
            FocusCell(row, column);
            if (ColumnEditable(columnOf(column)) &&
                GMessages->ShowMessage(100112, caller, {FindText, ReplaceText}) == mbtnYes)
                ReplaceCell(row, column, FindText, ReplaceText, Options);
        } else {
            bool asked = false;
            TkelButton button = mbtnUnknown;
            while (found) {
                // Matches in cells that cannot be edited are passed over without asking.
                if (ColumnEditable(columnOf(column))) {
                    if (!asked) {
                        FocusCell(row, column);
                        button = GMessages->ShowMessage(100113, caller, {FindText, ReplaceText});
                        // Only the answer All stops the prompts and shows the busy state; after
                        // Yes or No the next match is asked about again.
                        if (button == mbtnAll) {
                            FView->SetBusy(Tr("Replacing..."));
                            busy = true;
                            asked = true;
                        }
                    }
                    // Cancel or closing the dialog ends the pass; an answer of No only skips this
                    // cell.
                    if (button == mbtnCancel || button == mbtnCloseDlg)
                        break;
                    if (button == mbtnYes || button == mbtnAll)
                        ReplaceCell(row, column, FindText, ReplaceText, Options);
                }
                found = FindNextCell(FindText, Options, column, row);
            }
        }
    }
    SetKeepRowOrder(false);
    // With row order released the rows are sorted again, so the last cell's record is mapped back
    // to its new row before focusing it.
    FocusCell(FView->RowOfRecord(FView->RecordOfRow(row)), column);
    FView->ProcessMessages();
    if (busy)
        FView->SetIdle();
    // True whenever a match was found, whether or not any cell was replaced.
    return answer;
}
