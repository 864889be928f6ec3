/*
 * Imports sentences into a translation model from a log, another translation database, a CSV file
 * or an InterBase database, and leads the user through this as a wizard. TImportSession holds the
 * state. ReadLogText, ReadTranslationDatabase or ReadDatabase fill the read sentences and import
 * regions. CheckForConflicts maps each read item onto the merged regions and merges it with the
 * model's item. The result is either queued or kept as a conflict group whose choices the user
 * sets through paired records. ImportSentences adds the missing regions and stores the groups,
 * then the queue. TImportTranslationsWizard moves between pages, keeping a history for Back and
 * for restoring the page when a step fails.
 */
#include "ImportTranslations.h"

#include "ClassBuilder.h"
#include "DBConf.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "Handles.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TextCodec.h"
#include "kelI18nDB.h"
#include "kelList.h"
#include "kelTranslationDB.h"

#include <array>
#include <fstream>
#include <sstream>
#include <unordered_map>

RTL_IMPLEMENT_CLASS(TConflictSentence, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TConflictSentences, TkelOrderedItem)
RTL_IMPLEMENT_CLASS(TConflictSentencesSet, TkelOrderedSet)

// ---------------------------------------------------------------- conflicts

TConflictSentence::TConflictSentence(int32_t RegionIndex, std::string ExistingText, std::string ExistingStatus,
                                     std::string ImportedText, std::string ImportedStatus, bool KeepExisting)
    : RegionIndex(RegionIndex), ExistingText(std::move(ExistingText)), ExistingStatus(std::move(ExistingStatus)),
      ImportedText(std::move(ImportedText)), ImportedStatus(std::move(ImportedStatus)), KeepExisting(KeepExisting)
{
}

// Orders conflicts by region index alone; two conflicts of the same region compare equal.
TkelCompare TConflictSentence::CompareTo(rtl::TObject* obj)
{
    int32_t other = rtl::As<TConflictSentence>(obj)->RegionIndex;
    return RegionIndex < other ? cmpSmaller : RegionIndex == other ? cmpEqual : cmpGreater;
}

// Holds a reference on the merged item for the group's whole life; the destructor frees the
// conflict list, then releases the item.
TConflictSentences::TConflictSentences(TkelSentencesItem* Item) : FItem(Item), FConflicts(rtl::New<TkelList>())
{
    if (FItem)
        FItem->_ItemAddRef();
}

TConflictSentences::~TConflictSentences()
{
    rtl::Destroy(FConflicts);
    if (FItem)
        FItem->_ItemRelease();
}

TkelCompare TConflictSentences::CompareTo(rtl::TObject* obj)
{
    // Groups compare as their merged items do, so the conflict set orders them like sentences.
    return FItem->CompareTo(rtl::As<TConflictSentences>(obj)->FItem);
}

void TConflictSentences::AddConflict(TConflictSentence* Conflict)
{
    FConflicts->Add(Conflict);
}

TkelSentencesItem* TConflictSentences::Apply()
{
    // Writes each conflict's chosen side into the merged item at that region index. MergeSentences
    // put the existing side there, so with KeepExisting the values stay the same.
    for (int32_t i = 0; i < FConflicts->GetSize(); ++i) {
        auto* conflict = rtl::As<TConflictSentence>(FConflicts->GetElement(i));
        TkelSentenceItem* sentence = FItem->Sentence(conflict->RegionIndex);
        sentence->Text = conflict->KeepExisting ? conflict->ExistingText : conflict->ImportedText;
        sentence->Status = conflict->KeepExisting ? conflict->ExistingStatus : conflict->ImportedStatus;
    }
    return FItem;
}

std::string TConflictSentences::BaseText() const
{
    // Region index 0 of the merged item; used to label the conflict records.
    return FItem->Sentence(0)->Text;
}

// ---------------------------------------------------------------- mapping and merging

TkelSentencesItem* MapSentences(TkelSentencesItem* Item, TkelSupportedRegionSet* FromRegions,
                                TkelSupportedRegionSet* ToRegions)
{
    // Builds a new item, owned by the caller, with one sentence per region of ToRegions in that
    // order. Each sentence is copied from the region of the same name in FromRegions, found by
    // that region's Index. A region FromRegions lacks, or an index with no sentence, gives empty
    // text and status. Mapping from {en-US, de-DE} onto {en-US, fr-FR, de-DE} gives text, empty,
    // text.
    auto* mapped = rtl::New<TkelSentencesItem>();
    for (int32_t i = 0; i < ToRegions->GetSize(); ++i) {
        rtl::TObject* from = FromRegions->GetByName(ToRegions->GetByIndex(i)->GetName());
        TkelSentenceItem* sentence = from ? Item->Sentence(rtl::As<TkelSupportedRegion>(from)->Index) : nullptr;
        mapped->Add(sentence ? rtl::New<TkelSentenceItem>(sentence->Text, sentence->Status)
                             : rtl::New<TkelSentenceItem>("", ""));
    }
    return mapped;
}

namespace {
bool Blank(const std::string& Text)
{
    // Text of only whitespace counts as blank.
    return rtl::Trim(Text).empty();
}
}  // namespace

bool MergeSentences(TkelSentencesItem* Existing, TkelSentencesItem* Imported, TkelSentencesItem* Merged,
                    TConflictSentences* Group, bool PreferOriginal)
{
    bool clean = true;
    // Both items must hold at least Existing->Count() sentences; CheckForConflicts ensures this by
    // mapping both onto the same regions.
    for (int32_t i = 0; i < Existing->Count(); ++i) {
        const std::string& a = Existing->Sentence(i)->Text;
        const std::string& as = Existing->Sentence(i)->Status;
        const std::string& b = Imported->Sentence(i)->Text;
        const std::string& bs = Imported->Sentence(i)->Status;
        bool conflict = !Blank(a) && !Blank(b) && (a != b || (!as.empty() && !bs.empty() && as != bs));
        if (conflict) {
            Group->AddConflict(rtl::New<TConflictSentence>(i, a, as, b, bs, PreferOriginal));
            // The merged item takes the existing side for now; Apply later writes the user's
            // choice over it.
            Merged->Add(rtl::New<TkelSentenceItem>(a, as));
            clean = false;
        } else if (b != a) {
            // Texts differ but one is blank, so the non-blank side wins: "" against "Speichern"
            // gives "Speichern", and "Sp" against " " gives "Sp".
            Merged->Add(Blank(b) ? rtl::New<TkelSentenceItem>(a, as) : rtl::New<TkelSentenceItem>(b, bs));
        } else {
            // Equal texts keep the existing status unless it is empty.
            Merged->Add(rtl::New<TkelSentenceItem>(a, as.empty() ? bs : as));
        }
    }
    return clean;
}

// ---------------------------------------------------------------- the log

namespace {
struct TLogMarkers {
    const char* Start;
    const char* End;
};
// The start marker is found at its first occurrence and the end marker at its last, so quotes
// inside a sentence survive: "Translation 'it's' not found." gives "it's".
constexpr std::array<TLogMarkers, 3> kLogMarkers{{
    {"Translation '", "' not found."},
    {"Sentence not translated: No such sentence '", "' in translation database."},
    {"Sentence not translated: No such sentence '", "' in any of the translation databases"},
}};
}  // namespace

std::vector<std::string> LogSentences(const std::string& Line)
{
    std::vector<std::string> sentences;
    for (const TLogMarkers& markers : kLogMarkers) {
        size_t start = Line.find(markers.Start);
        size_t end = Line.rfind(markers.End);
        if (start == std::string::npos || end == std::string::npos)
            continue;
        size_t first = start + std::char_traits<char>::length(markers.Start);
        // An empty quotation gives no sentence, and neither does an end marker found before the
        // start.
        if (end > first)
            sentences.push_back(Line.substr(first, end - first));
    }
    return sentences;
}

bool IsHtmlLog(std::string_view Text)
{
    // The HTML log begins with its document type; a plain log may quote HTML
    // (a rich-text caption) in any logged sentence, its first ones included.
    if (Text.substr(0, 3) == "\xEF\xBB\xBF")
        Text.remove_prefix(3);
    size_t first = Text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    // Fourteen characters cover "<!doctype html"; lowercasing makes the test ignore case.
    std::string head = rtl::LowerCase(std::string(Text.substr(first, 14)));
    return head.starts_with("<!doctype html") || head.starts_with("<html");
}

std::string DecodeHtmlLine(std::string_view Line)
{
    static constexpr std::array<std::pair<std::string_view, char>, 7> kEntities{{
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&apos;", '\''}, {"<br>", '\n'},
    }};
    std::string text;
    text.reserve(Line.size());
    // A single pass from left to right, so "&amp;lt;" decodes to "&lt;" and not to "<". Tags other
    // than "<br>" stay as they are.
    for (size_t i = 0; i < Line.size();) {
        bool decoded = false;
        for (const auto& [entity, c] : kEntities)
            if (Line.substr(i, entity.size()) == entity) {
                text += c;
                i += entity.size();
                decoded = true;
                break;
            }
        if (!decoded)
            text += Line[i++];
    }
    return text;
}

std::string EscapedSentence(const std::string& Text)
{
    std::string text;
    for (char c : Text)
        switch (c) {
        // Line breaks and tabs become backslash sequences, so a sentence read from a multi-line
        // log entry compares with the stored, escaped form.
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default: text += c;
        }
    CorrectSlashes(text);
    return text;
}

// ---------------------------------------------------------------- TImportSession

TImportSession::TImportSession(TTDBModel* Model)
    : FModel(Model), FReadSentences(rtl::New<TkelSentencesSet>()), FToImport(rtl::New<TkelSentencesSet>()),
      FConflictGroups(rtl::New<TConflictSentencesSet>()), FImportRegions(rtl::New<TkelSupportedRegionSet>()),
      FMergedRegions(rtl::New<TkelSupportedRegionSet>())
{
    // Seeds the import regions with the model's base region. Log and database reads add no other
    // region, so their import regions hold only that one.
    ClearSentences();
}

TImportSession::~TImportSession()
{
    // The records point into the groups' conflicts, so they go before the sets are destroyed.
    ClearConflicts();
    rtl::Destroy(FMergedRegions);
    rtl::Destroy(FImportRegions);
    rtl::Destroy(FConflictGroups);
    rtl::Destroy(FToImport);
    rtl::Destroy(FReadSentences);
}

void TImportSession::ClearSentences()
{
    // Resets only the reading side; conflicts and the import queue stay until ClearConflicts.
    FImportRegions->RemoveAll();
    TkelSupportedRegion* base = FModel->SupportedRegions()->GetBaseRegion();
    AddImportRegion(base->Language(), base->Country());
    FReadSentences->RemoveAll();
}

void TImportSession::ClearConflicts()
{
    // Records first, because they hold pointers to conflicts owned by the groups cleared after
    // them.
    FRecords.clear();
    FMergedRegions->RemoveAll();
    FConflictGroups->RemoveAll();
    FToImport->RemoveAll();
}

void TImportSession::AddImportRegion(const std::string& Language, const std::string& Country)
{
    FImportRegions->AddRegion(Language, Country);
}

bool TImportSession::AddReadSentence(const std::string& Text)
{
    // A text the database could not save (a NUL character) is not read.
    if (Text.empty() || !IsEscapedText(Text) || FReadSentences->GetByName(Text))
        return false;
    auto* item = rtl::New<TkelSentencesItem>();
    item->Add(rtl::New<TkelSentenceItem>(Text, ""));
    FReadSentences->Add(item);
    return true;
}

bool TImportSession::AddReadItem(TkelSentencesItem* Item)
{
    if (FReadSentences->GetByName(Item->GetName()))
        return false;
    // A copy is stored, so the source database may be freed once reading ends (ReadFile does so).
    FReadSentences->Add(Item->Copy());
    return true;
}

void TImportSession::RemoveReadSentence(const std::string& BaseText)
{
    // Store calls this, so after an import the read set keeps only the sentences that were not
    // imported; CollectUnimported takes these.
    if (rtl::TObject* item = FReadSentences->GetByName(BaseText))
        FReadSentences->Remove(item);
}

void TImportSession::ReadLogText(std::string_view Text, const TImportProgress& Progress)
{
    ClearSentences();
    // Decided once for the whole text; every line is then decoded the same way.
    bool html = IsHtmlLog(Text);
    if (Progress.Start)
        Progress.Start(static_cast<int64_t>(Text.size()));
    size_t position = 0;
    while (position < Text.size()) {
        size_t end = Text.find('\n', position);
        if (end == std::string_view::npos)
            end = Text.size();
        std::string_view line = Text.substr(position, end - position);
        // A CR before the LF is dropped, so both line-break styles give the same sentences.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        for (const std::string& sentence : LogSentences(html ? DecodeHtmlLine(line) : std::string(line)))
            AddReadSentence(EscapedSentence(sentence));
        if (Progress.Step)
            Progress.Step(static_cast<int64_t>(end + 1 - position));
        position = end + 1;
    }
}

bool TImportSession::ReadTranslationDatabase(TkelTranslationDB* Source, const TImportProgress& Progress)
{
    TkelSupportedRegionSet* regions = Source->SupportedRegions();
    // Base regions are compared by name before anything is cleared. On a mismatch the result is
    // false and the earlier read state stays.
    if (regions->GetBaseRegion()->GetName() != FModel->SupportedRegions()->GetBaseRegion()->GetName())
        return false;
    ClearSentences();
    if (Progress.Start)
        Progress.Start(Source->Sentences()->GetSize() + regions->GetSize());
    for (int32_t i = 0; i < regions->GetSize(); ++i) {
        TkelSupportedRegion* region = regions->GetByIndex(i);
        // The base region is already present from ClearSentences and is not added twice.
        if (!FImportRegions->GetByName(region->GetName()))
            AddImportRegion(region->Language(), region->Country());
        if (Progress.Step)
            Progress.Step(1);
    }
    for (int32_t i = 0; i < Source->Sentences()->GetSize(); ++i) {
        AddReadItem(rtl::As<TkelSentencesItem>(Source->Sentences()->GetElement(i)));
        if (Progress.Step)
            Progress.Step(1);
    }
    return true;
}

void TImportSession::ReadDatabase(
    TDBConfSelection& Selection,
    const std::function<void(const std::string& Table, const db::EFbError& E)>& OnConversionFailure,
    const TImportProgress& Progress)
{
    ClearSentences();
    // The translation database's base texts by their UTF-8 reading: a value
    // that reads as one of them is taken in the database's own bytes, in
    // whatever encoding the column and the file hold their texts.
    std::unordered_map<std::string, std::string> known;
    TkelSentencesSet* own = FModel->Sentences();
    known.reserve(static_cast<size_t>(own->GetSize()));
    for (int32_t i = 0; i < own->GetSize(); ++i) {
        const std::string& name = rtl::As<TkelSentencesItem>(own->GetElement(i))->GetName();
        // The first name of a reading is kept, unless a later name with the same reading is valid
        // UTF-8.
        auto [found, added] = known.try_emplace(rtl::BytesToUtf8(name), name);
        if (!added && rtl::IsValidUtf8(name))
            found->second = name;  // two texts that read alike: the UTF-8 one
    }
    auto read = [&](const std::string& Value, const TDBTextColumn& Column) {
        // A column of character set WIN1252 holds 8-bit text: its values are
        // read as the Windows-1252 bytes they are (the connection hands them
        // over in UTF-8); a column of character set NONE gives its bytes as
        // they are.
        const std::string sentence =
            SentenceOfValue(Column.Win1252 ? rtl::Utf8ToWin1252(Value) : Value, Column.Fixed);
        const auto found = sentence.empty() ? known.end() : known.find(rtl::BytesToUtf8(sentence));
        // The model's own bytes are stored when the reading matches. The later ItemByName then
        // finds the existing item whatever encoding the column used.
        AddReadSentence(found == known.end() ? sentence : found->second);
    };
    db::TFbConnection* connection = Selection.Database();
    // Opened once for all tables; closed on both the normal and the failing path.
    connection->Open();
    try {
        std::vector<std::pair<std::string, std::vector<TDBTextColumn>>> tables;
        int64_t steps = 0;
        // A first pass collects every table's text columns, so Start knows the total column count
        // before any value is read.
        for (const std::string& table : UserTableNames(connection)) {
            tables.emplace_back(table, TableTextColumns(connection, table));
            steps += static_cast<int64_t>(tables.back().second.size());
        }
        if (Progress.Start)
            Progress.Start(steps);
        for (const auto& [table, columns] : tables) {
            int64_t done = 0;
            try {
                for (const TDBTextColumn& column : columns) {
                    // Deselected columns are not read but still count a step.
                    if (!Selection.IsDeselected(table, column.Name))
                        for (const std::string& value : ColumnValues(connection, table, column.Name))
                            read(value, column);
                    if (Progress.Step)
                        Progress.Step(1);
                    ++done;
                }
            } catch (const db::EFbError& e) {
                // Only a failed conversion is handled per table: the table's remaining columns are
                // skipped and reading goes on with the next table. Any other error closes the
                // connection and ends the read.
                if (ClassifyFbError(e) != TFbFailure::InvalidConversion)
                    throw;
                if (OnConversionFailure)
                    OnConversionFailure(table, e);
                // The skipped columns still count, so that the bar ends full.
                if (Progress.Step)
                    Progress.Step(static_cast<int64_t>(columns.size()) - done);
            }
        }
    } catch (...) {
        connection->Close();
        throw;
    }
    connection->Close();
}

bool TImportSession::CheckForConflicts(bool OnlyTranslations, bool PreferOriginal, const TImportProgress& Progress)
{
    ClearConflicts();
    TkelSupportedRegionSet* own = FModel->SupportedRegions();
    // The merged regions list the model's regions first, then the imported ones.
    for (int32_t i = 0; i < own->GetSize(); ++i)
        FMergedRegions->AddRegion(own->GetByIndex(i)->Language(), own->GetByIndex(i)->Country());
    for (int32_t i = 0; i < FImportRegions->GetSize(); ++i)
        FMergedRegions->AddRegion(FImportRegions->GetByIndex(i)->Language(), FImportRegions->GetByIndex(i)->Country());
    if (Progress.Start)
        Progress.Start(FReadSentences->GetSize());
    for (int32_t i = 0; i < FReadSentences->GetSize(); ++i) {
        auto* read = rtl::As<TkelSentencesItem>(FReadSentences->GetElement(i));
        TkelSentencesItem* existing = FModel->ItemByName(read->GetName());
        if (!existing) {
            // A sentence the model lacks is queued only when OnlyTranslations is off; otherwise it
            // stays in the read set.
            if (!OnlyTranslations)
                FToImport->Add(MapSentences(read, FImportRegions, FMergedRegions));
        } else {
            // Both sides are mapped onto the merged regions, so MergeSentences can compare them
            // index by index.
            rtl::Owned<TkelSentencesItem> a(MapSentences(existing, own, FMergedRegions));
            rtl::Owned<TkelSentencesItem> b(MapSentences(read, FImportRegions, FMergedRegions));
            auto* merged = rtl::New<TkelSentencesItem>();
            auto* group = rtl::New<TConflictSentences>(merged);
            // A clean merge queues the merged item and frees the unused group; otherwise the group
            // and its records are kept.
            if (MergeSentences(a.Get(), b.Get(), merged, group, PreferOriginal)) {
                FToImport->Add(merged);
                rtl::Free(group);
            } else {
                AddConflictGroup(group);
            }
        }
        if (Progress.Step)
            Progress.Step(1);
    }
    // True when any group has conflicts; the wizard then shows the conflict page.
    return FConflictGroups->GetSize() > 0;
}

void TImportSession::AddConflictGroup(TConflictSentences* Group)
{
    FConflictGroups->Add(Group);
    for (int32_t i = 0; i < Group->Conflicts()->GetSize(); ++i) {
        auto* conflict = rtl::As<TConflictSentence>(Group->Conflicts()->GetElement(i));
        std::string groupText =
            "[" + FMergedRegions->GetByIndex(conflict->RegionIndex)->GetName() + "] " + Group->BaseText();
        // Two records per conflict, the database's side first and then the imported one, checked
        // oppositely. The database side is always at even indices.
        FRecords.push_back({groupText, conflict->KeepExisting, conflict->ExistingText, conflict->ExistingStatus, conflict});
        FRecords.push_back({groupText, !conflict->KeepExisting, conflict->ImportedText, conflict->ImportedStatus, conflict});
    }
}

void TImportSession::SetRecordChecked(size_t Index, bool Checked)
{
    TConflictRecord& record = FRecords.at(Index);
    // Partners are paired as 4 and 5: 4 gives 5, and 5 gives 4. An index past the records throws
    // from at().
    size_t other = Index % 2 ? Index - 1 : Index + 1;
    record.Checked = Checked;
    FRecords.at(other).Checked = !Checked;
    // The first record of a pair is the database's sentence.
    record.Conflict->KeepExisting = Index % 2 ? !Checked : Checked;
}

void TImportSession::Store(TkelSentencesItem* Item)
{
    // Dropping the item from the read set leaves there only what was not imported.
    RemoveReadSentence(Item->GetName());
    if (TkelSentencesItem* existing = FModel->ItemByName(Item->GetName()))
        FModel->ReplaceSentences(csImport, existing, Item);
    else
        FModel->AddSentences(csImport, Item);
}

void TImportSession::ImportSentences(const TImportProgress& Progress)
{
    if (Progress.Start)
        Progress.Start(FToImport->GetSize() + FConflictGroups->GetSize());
    // Regions are added first so that the stored items' sentences have regions to belong to.
    for (int32_t i = 0; i < FImportRegions->GetSize(); ++i) {
        TkelSupportedRegion* region = FImportRegions->GetByIndex(i);
        if (!FModel->FindRegion(region))
            FModel->AddRegion(csImport, region->Language(), region->Country());
    }
    for (int32_t i = 0; i < FConflictGroups->GetSize(); ++i) {
        auto* group = rtl::As<TConflictSentences>(FConflictGroups->GetElement(i));
        Store(group->Apply());
        if (Progress.Step)
            Progress.Step(1);
    }
    for (int32_t i = 0; i < FToImport->GetSize(); ++i) {
        Store(rtl::As<TkelSentencesItem>(FToImport->GetElement(i)));
        if (Progress.Step)
            Progress.Step(1);
    }
    // The queue and groups are emptied after storing, so a second call stores nothing.
    ClearConflicts();
}

void CollectUnimported(TImportSession& Session, TTDBModel& Into)
{
    TkelSupportedRegionSet* collected = Session.ImportRegions();
    TkelSupportedRegion* base = collected->GetByIndex(0);
    // The base region cannot be removed: the collected base region becomes
    // the base region first, then every other region goes and the collected
    // ones follow in their order.
    TkelSupportedRegion* own = Into.FindRegion(base);
    if (!own)
        own = Into.AddRegion(csImport, base->Language(), base->Country());
    Into.SetBaseRegion(csImport, own);
    TkelSupportedRegionSet* regions = Into.SupportedRegions();
    // Removed from the end until only the base region remains.
    while (regions->GetSize() > 1)
        Into.RemoveRegion(csImport, regions->GetByIndex(regions->GetSize() - 1));
    for (int32_t i = 1; i < collected->GetSize(); ++i)
        Into.AddRegion(csImport, collected->GetByIndex(i)->Language(), collected->GetByIndex(i)->Country());
    TkelSentencesSet* read = Session.ReadSentences();
    for (int32_t i = 0; i < read->GetSize(); ++i) {
        // Each leftover item is mapped from the collected regions onto Into's new regions.
        TkelSentencesItem* item = MapSentences(rtl::As<TkelSentencesItem>(read->GetElement(i)), collected, regions);
        if (!Into.AddSentences(csImport, item))
            rtl::Free(item);
    }
    Into.Reload(csImport);
}

// ---------------------------------------------------------------- TImportTranslationsWizard

TImportTranslationsWizard::TImportTranslationsWizard() : FSelection(new TDBConfSelection) {}

TImportTranslationsWizard::~TImportTranslationsWizard()
{
    delete FSession;
    delete FSelection;
}

void TImportTranslationsWizard::SetModel(TTDBModel* Model)
{
    // The old session goes before the model changes, and the wizard restarts at the first page
    // with an empty history, a reset selection and the CSV defaults ',' and '"'.
    delete FSession;
    FSession = nullptr;
    FModel = Model;
    FSession = new TImportSession(Model);
    FPageHistory.clear();
    FPage = TImportPage::tsSelectSource;
    FSelection->ResetSelection();
    Delimiter = ',';
    QuoteChar = '"';
}

char TImportTranslationsWizard::CharOfEdit(const std::string& Text)
{
    // Only a one-character text gives a character. Anything else gives '\0', which Step reports as
    // a missing delimiter or quote character.
    return Text.size() == 1 ? Text[0] : '\0';
}

TWizardPageInfo TImportTranslationsWizard::PageInfo() const
{
    auto file = [](const char* Title, const std::string& File) {
        // File pages differ only in their fourth field, which is true once a file name is set.
        return TWizardPageInfo{Tr(Title), Tr("&Next >"), true, !File.empty(), true};
    };
    auto all = [](const char* Title) { return TWizardPageInfo{Tr(Title), Tr("&Next >"), true, true, true}; };
    auto none = [](const char* Title) { return TWizardPageInfo{Tr(Title), Tr("&Next >"), false, false, false}; };
    switch (FPage) {
    case TImportPage::tsSelectSource: return {Tr("Select source"), Tr("&Next >"), false, true, true};
    case TImportPage::tsLog: return file("Select log file", LogFile);
    case TImportPage::tsIBDatabase: return file("Select InterBase database file", DatabaseFile);
    case TImportPage::tsTDB: return file("Select translation database", TDBFile);
    case TImportPage::tsCSV: return file("Select CSV file", CSVFile);
    case TImportPage::tsDBConf: return all("Select tables and columns to import");
    case TImportPage::tsReading: return none("Reading");
    case TImportPage::tsSentences: return all("Sentences to import");
    case TImportPage::tsCheckingForConflicts: return all("Checking for conflicts");
    case TImportPage::tsNoConflicts: return all("No conflicts");
    case TImportPage::tsConflicts: return all("Conflict overview");
    case TImportPage::tsImporting: return none("Importing");
    case TImportPage::tsFinish: return {Tr("Import finished"), Tr("&Finish"), false, true, false};
    }
    return {};
}

void TImportTranslationsWizard::Busy(const std::string& Text)
{
    // FBusy lets Next's failure path know whether Idle is still owed.
    FBusy = true;
    if (SetBusy)
        SetBusy(Text);
}

void TImportTranslationsWizard::Idle()
{
    FBusy = false;
    if (SetIdle)
        SetIdle();
}

bool TImportTranslationsWizard::HandleFailure(const std::function<void()>& Work)
{
    // Only database errors are handled here; others go to the caller, Next.
    try {
        Work();
        return true;
    } catch (const db::EFbError& e) {
        Idle();
        FSelection->CloseConnection();
        if (ClassifyFbError(e) == TFbFailure::ServerNotRunning)
            GMessages->ShowMessage(100301, "TImportTranslationsForm.IBDataBaseNotRunning");
        else
            GMessages->ShowMessage(100302, "TImportTranslationsForm.IBClientError",
                                   {e.Message(), e.SQLCode(), e.ErrorCode()});
        // Clearing the name makes Step prepare the connection and read the tables again next time.
        // The wizard restarts at source selection with the log source chosen.
        FSelection->DatabaseName.clear();
        FPage = TImportPage::tsSelectSource;
        FPageHistory.clear();
        Source = TImportSource::Log;
        return false;
    }
}

bool TImportTranslationsWizard::Next()
{
    // True only on the finish page; every other page moves on and returns false.
    if (FPage == TImportPage::tsFinish)
        return true;
    // Pushed before Step, so a failure can restore the page and ReadFile can return to it.
    FPageHistory.push_back(FPage);
    try {
        Step();
    } catch (...) {
        // A failure ends the busy state and shows the page from which Next
        // was pressed again, so the user can go on or go back.
        if (FBusy)
            Idle();
        FPage = FPageHistory.back();
        throw;
    }
    return false;
}

void TImportTranslationsWizard::Back()
{
    if (FPageHistory.empty())
        return;
    // Leaving the conflict page drops its records and groups, so the next check starts afresh.
    if (FPage == TImportPage::tsConflicts)
        FSession->ClearConflicts();
    FPage = FPageHistory.back();
    FPageHistory.pop_back();
}

bool TImportTranslationsWizard::Close()
{
    // True only on the finish page; otherwise the session's read and conflict state is discarded.
    if (FPage == TImportPage::tsFinish)
        return true;
    FSession->ClearConflicts();
    FSession->ClearSentences();
    return false;
}

namespace {
bool Missing(const std::string& File)
{
    if (ed::FileExists(File))
        return false;
    // Reports the missing file and tells the caller to stay on the page.
    GMessages->ShowMessage(100003, "TImportTranslationsForm.btnNextClick", {File});
    return true;
}
}  // namespace

bool TImportTranslationsWizard::ReadFile(const std::string& File, const std::function<TTDBEx*()>& Open,
                                         int32_t FailureMessage)
{
    if (Missing(File))
        return false;
    TTDBEx* source = nullptr;
    try {
        // An open failure reports FailureMessage and leaves the page unchanged.
        source = Open();
    } catch (const std::exception&) {
        GMessages->ShowMessage(FailureMessage, "TImportTranslationsForm.btnNextClick");
        return false;
    }
    // The source is freed on every return; AddReadItem has already copied its sentences.
    rtl::Owned<TTDBEx> hold(source);
    FPage = TImportPage::tsReading;
    Busy(Tr("Reading sentences from selected file..."));
    bool read = FSession->ReadTranslationDatabase(source, Progress);
    Idle();
    if (!read) {
        GMessages->ShowMessage(100108, "TImportTranslationsForm.btnNextClick");
        // Back to the file page pushed by Next after the base regions did not match.
        FPage = FPageHistory.back();
        return false;
    }
    FPage = TImportPage::tsSentences;
    return true;
}

void TImportTranslationsWizard::ReadLogFile()
{
    if (Missing(LogFile))
        return;
    FPage = TImportPage::tsReading;
    Busy(Tr("Reading sentences from logfile..."));
    // Read whole and in binary; CR characters stay and ReadLogText removes them.
    std::ifstream in(LogFile, std::ios::binary);
    if (!in.is_open()) {
        Idle();
        FPage = TImportPage::tsLog;
        // Idle and the log page are set before the throw; Next's handler then restores the page it
        // saved.
        throw rtl::EFOpenError("Cannot open file \"" + LogFile + "\".");
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    FSession->ReadLogText(text, Progress);
    Idle();
    FPage = TImportPage::tsSentences;
}

void TImportTranslationsWizard::ReadDatabase()
{
    if (Missing(DatabaseFile)) {
        FPage = TImportPage::tsIBDatabase;
        // The history is not popped, so the database page shows again.
        return;
    }
    FPage = TImportPage::tsReading;
    Busy(Tr("Reading sentences from InterBase database..."));
    bool read = HandleFailure([this] {
        FSelection->DatabaseName = DatabaseFile;
        FSelection->PrepareConnection();
        FSession->ReadDatabase(
            *FSelection,
            [](const std::string& Table, const db::EFbError& E) {
                GMessages->ShowMessage(100303, "TImportTranslationsForm.IBClientError",
                                       {E.Message(), E.SQLCode(), E.ErrorCode(), Table});
            },
            Progress);
    });
    if (!read)
        return;
    Idle();
    FPage = TImportPage::tsSentences;
}

void TImportTranslationsWizard::Step()
{
    switch (FPage) {
    case TImportPage::tsSelectSource: {
        static constexpr TImportPage pages[] = {TImportPage::tsTDB, TImportPage::tsCSV, TImportPage::tsLog,
                                                TImportPage::tsIBDatabase};
        // Relies on TImportSource's order matching this table (TDB, CSV, Log, InterBase); Source
        // must lie between 0 and 3.
        FPage = pages[static_cast<int>(Source)];
        break;
    }
    case TImportPage::tsLog:
        ReadLogFile();
        break;
    case TImportPage::tsIBDatabase:
        if (Missing(DatabaseFile))
            break;
        // Tables are read only when the file differs from the last one read, so coming back keeps
        // the user's table and column selection.
        if (FSelection->DatabaseName != DatabaseFile && !HandleFailure([this] {
                FSelection->DatabaseName = DatabaseFile;
                FSelection->PrepareConnection();
                Busy(Tr("Reading tables and columns from database..."));
                FSelection->ReadTables();
                Idle();
            }))
            break;
        FPage = TImportPage::tsDBConf;
        break;
    case TImportPage::tsTDB:
        ReadFile(TDBFile, [this] { return rtl::New<TTDBEx>(TDBFile, GLog); }, 100107);
        break;
    case TImportPage::tsCSV:
        // Zero means CharOfEdit did not get exactly one character.
        if (!Delimiter) {
            GMessages->ShowMessage(100121, "TImportTranslationsForm.btnNextClick", {Tr("delimiter character")});
            break;
        }
        if (!QuoteChar) {
            GMessages->ShowMessage(100121, "TImportTranslationsForm.btnNextClick", {Tr("quote character")});
            break;
        }
        ReadFile(CSVFile, [this] { return TTDBEx::CreateFromCSV(CSVFile, GLog, Delimiter, QuoteChar); }, 100122);
        break;
    case TImportPage::tsDBConf:
        ReadDatabase();
        break;
    case TImportPage::tsSentences:
        // The checking page is shown while the check runs; its result then picks the conflict or
        // no-conflict page.
        FPage = TImportPage::tsCheckingForConflicts;
        Busy(Tr("Checking for conflicts..."));
        FPage = FSession->CheckForConflicts(OnlyTranslations, PreferOriginal, Progress) ? TImportPage::tsConflicts
                                                                                       : TImportPage::tsNoConflicts;
        Idle();
        break;
    case TImportPage::tsConflicts:
    case TImportPage::tsNoConflicts:
        // Both result pages lead here; the choices made on the conflict page are already in the
        // conflicts.
        FPage = TImportPage::tsImporting;
        Busy(Tr("Importing sentences..."));
        FSession->ImportSentences(Progress);
        Idle();
        FPage = TImportPage::tsFinish;
        break;
    default:
        break;
    }
}
