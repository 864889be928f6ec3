/*
 * Implements the editor's translation database and the model that changes it. CSV reading splits
 * the text into lines, turns the header into regions and each later line into a sentences item,
 * collecting every fault and raising once at the end; the items are then stable-sorted by base
 * text and added, and later duplicates are dropped with a warning. Saving chooses CSV or the text
 * format by extension, builds the whole output first, then copies the old file to its backup, then
 * writes atomically. TTDBModel holds a reference on the database, and most of its operations
 * change the data, set the owner's Modified flag and notify the registered views, before or after
 * the change as ITDBView states.
 */
#include "TDBModel.h"

#include "CSVTable.h"
#include "ClassBuilder.h"
#include "EdDocument.h"
#include "EdFileNames.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "Exceptions.h"
#include "Handles.h"
#include "Streams.h"
#include "SysUtils.h"
#include "kelList.h"
#include "kelLog.h"
#include "kelMessage.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

RTL_IMPLEMENT_CLASS(TTDBEx, TkelTranslationDB)

namespace {

// The first line of every CSV read exception, and the caller name used in the log messages of CSV
// reading.
constexpr const char* kCSVReadError = "Error reading translation database from CSV file.";
constexpr const char* kCSVCaller = "TTDBEx.CreateFromCSV";

std::string RegionName(TkelSupportedRegion* Region)
{
    return Region->GetName();
}

// Sizes the string by the stream's size and reads it in one call; an empty file gives an empty
// string without a read.
std::string ReadWholeFile(const std::string& FileName)
{
    rtl::Owned<rtl::TFileStream> stream(rtl::New<rtl::TFileStream>(FileName, rtl::fmOpenRead));
    const int64_t size = stream->Size();
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0)
        stream->ReadBuffer(text.data(), size);
    return text;
}

// Trimmed of spaces and control characters at both ends.
std::string TrimCell(const std::string& Cell)
{
    return rtl::Trim(Cell);
}

}  // namespace

// ---------------------------------------------------------------- TTDBEx

TTDBEx::TTDBEx(const std::string& FileName, TkelLog* Log) : TkelTranslationDB(FileName, Log) {}

void TTDBEx::AfterConstruction()
{
    TkelTranslationDB::AfterConstruction();
    // Only a nameless database gets defaults; en_US is added first, so it takes index 0 and
    // becomes the base region.
    if (FileName().empty() && !FNoDefaultRegions) {
        SupportedRegions()->AddRegion("en", "US");
        SupportedRegions()->AddRegion("nl", "NL");
    }
}

TTDBEx* TTDBEx::CreateFromCSV(const std::string& FileName, TkelLog* Log, char Delimiter, char QuoteChar)
{
    if (FileName.empty()) {
        // AfterConstruction has already added en_US and nl_NL because the name is empty, so
        // RemoveAll is what makes this database regionless.
        TTDBEx* db = rtl::New<TTDBEx>("", Log);
        db->SupportedRegions()->RemoveAll();
        db->Delimiter = Delimiter;
        db->QuoteChar = QuoteChar;
        return db;
    }
    return CreateFromCSVText(FileName, Log, Delimiter, QuoteChar, ReadWholeFile(FileName));
}

TTDBEx* TTDBEx::CreateFromCSVText(const std::string& Name, TkelLog* Log, char Delimiter, char QuoteChar,
                                  std::string_view Text)
{
    // Created nameless and emptied, so the header's regions start at index 0; on any exception the
    // half-read database is freed before rethrowing.
    TTDBEx* db = rtl::New<TTDBEx>("", Log);
    db->SupportedRegions()->RemoveAll();
    db->Delimiter = Delimiter;
    db->QuoteChar = QuoteChar;
    try {
        db->ReadCSV(Name, Text);
    } catch (...) {
        rtl::Free(db);
        throw;
    }
    return db;
}

void TTDBEx::ReadCSV(const std::string& Name, std::string_view Text)
{
    const std::vector<std::string_view> lines = csv::SplitLines(Text);
    // No lines at all: the default regions removed by the caller are put back.
    if (lines.empty()) {
        SupportedRegions()->AddRegion("en", "US");
        SupportedRegions()->AddRegion("nl", "NL");
        return;
    }
    std::vector<std::string> faults;
    // Keeps the fault for the exception text, logs it as an error and sets FHasErrors, which stops
    // the row loop; the raise happens only after reading ends.
    auto fault = [&](const std::string& What) {
        faults.push_back(What);
        LogAndFree(Log(), rtl::New<TkelERMessage>(kCSVCaller, 0, Name + ": " + What, "CSV file"));
        FHasErrors = true;
    };
    auto badHeader = [&] {
        if (GMessages)
            GMessages->LogMessage(100116, kCSVCaller, {"Status"});
        fault(rtl::Format("The first line must name regions (as en_US) or '%s'.", {"Status"}));
    };

    // The header.
    bool statusColumns = false;
    // Each trimmed cell is "Status" (any case, adds no region) or a five-character region name:
    // "en_US" gives language "en" and country "US", and its third character is ignored. The first
    // fault ends the header.
    for (const std::string& raw : csv::SplitLine(lines[0], Delimiter, QuoteChar)) {
        const std::string cell = TrimCell(raw);
        if (rtl::SameText(cell, "Status")) {
            statusColumns = true;
            continue;
        }
        if (cell.size() != 5) {
            badHeader();
            break;
        }
        // AddRegion answers nil for a region already added, which is reported as a duplicate.
        if (!SupportedRegions()->AddRegion(cell.substr(0, 2), cell.substr(3, 2))) {
            fault(rtl::Format("The first line names region %s twice.", {cell.substr(0, 2) + "_" + cell.substr(3, 2)}));
            break;
        }
    }
    // A header made only of "Status" cells yields no region; skipped when a fault was already
    // reported.
    if (!FHasErrors && SupportedRegions()->IsEmpty())
        badHeader();

    // The rows, collected and then handed to the set in order.
    const int32_t regions = SupportedRegions()->GetSize();
    // The items stay owned here until handed to the set; the stored number is the one-based file
    // line used in warnings.
    std::vector<std::pair<TkelSentencesItem*, int32_t>> rows;  // item, line number
    auto freeRows = [&] {
        for (auto& row : rows)
            rtl::Free(row.first);
    };
    try {
        for (size_t line = 1; line < lines.size() && !FHasErrors; ++line) {
            const std::string_view text = lines[line];
            if (text.empty())
                continue;
            if (GMessages)
                GMessages->LogMessage(rtl::Format("Reading line '%d' from CSV file: '%s'.",
                                                  {static_cast<int64_t>(line), std::string(text)}));
            // A NUL anywhere in a line is a fault and stops reading.
            if (text.find('\0') != std::string_view::npos) {
                fault(rtl::Format("Line %d holds a NUL character.", {static_cast<int64_t>(line + 1)}));
                break;
            }
            const std::vector<std::string> cells = csv::SplitLine(text, Delimiter, QuoteChar);
            // A cell the line lacks reads as empty; every cell goes through CorrectSlashes, so
            // stored texts are in escaped form.
            auto cell = [&](size_t Index) {
                std::string value = Index < cells.size() ? cells[Index] : std::string();
                CorrectSlashes(value);
                return value;
            };
            auto* item = rtl::New<TkelSentencesItem>();
            rows.emplace_back(item, static_cast<int32_t>(line + 1));
            // With status columns, region i reads cells 2i and 2i+1: for two regions, "a,ok,b"
            // gives region 0 text "a" status "ok", and region 1 text "b" with an empty status.
            // Without them cell i is the text and the status is empty.
            for (int32_t i = 0; i < regions; ++i) {
                const size_t at = static_cast<size_t>(i);
                if (statusColumns)
                    item->Add(rtl::New<TkelSentenceItem>(cell(2 * at), cell(2 * at + 1)));
                else
                    item->Add(rtl::New<TkelSentenceItem>(cell(at), ""));
            }
        }
    } catch (...) {
        freeRows();
        throw;
    }
    // Every collected item is freed, and the exception text lists each fault on its own line after
    // kCSVReadError.
    if (FHasErrors) {
        freeRows();
        std::string message = kCSVReadError;
        for (const std::string& f : faults)
            message += "\n" + f;
        throw EkelI18nDBError(message);
    }

    // In base-text order; of equal base texts the first line wins, and each
    // later one is reported.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& A, const auto& B) { return A.first->NameView() < B.first->NameView(); });
    TkelSentencesItem* previous = nullptr;
    for (auto [item, line] : rows) {
        if (previous && item->NameView() == previous->NameView()) {
            const std::string warning = rtl::Format("Line %d repeats the base text '%s'; it was not read.",
                                                    {static_cast<int64_t>(line), item->GetName()});
            FReadWarnings.push_back(warning);
            LogAndFree(Log(), rtl::New<TkelWAMessage>(kCSVCaller, 0, Name + ": " + warning, "CSV file"));
            rtl::Free(item);
            continue;
        }
        previous = item;
        // An item the set refuses is not taken by it and is freed here.
        if (!Sentences()->Add(item))
            rtl::Free(item);
    }
}

void TTDBEx::Save(const std::string& FileName)
{
    // An empty name saves to the database's own file; the extension is compared as written.
    const std::string target = FileName.empty() ? this->FileName() : FileName;
    if (ed::ExtractFileExt(target) == ".csv") {
        SaveToCSV(target, Delimiter, QuoteChar);
        return;
    }
    // The base refuses, before anything is written, what could not be read
    // back; only then is the old file copied.
    const std::string text = SaveToText();
    // The text is built before the backup and the backup before the write, so a refused save or
    // failed backup leaves the file untouched.
    MakeBackup(target);
    rtl::WriteFileAtomically(target, text);
}

void TTDBEx::SaveToCSV(const std::string& FileName, char Delimiter, char QuoteChar)
{
    // Checked before the characters are stored, so a refused pair leaves the stored ones as they
    // were.
    if (!csv::UsableCharacters(Delimiter, QuoteChar))
        throw EkelI18nDBError(
            "The delimiter and the quote character of a CSV file must be two different characters other than a line "
            "end.");
    this->Delimiter = Delimiter;
    this->QuoteChar = QuoteChar;
    const std::string text = SaveToCSVText();
    MakeBackup(FileName);
    rtl::WriteFileAtomically(FileName, text);
}

std::string TTDBEx::SaveToCSVText() const
{
    const char D = Delimiter;
    const char Q = QuoteChar;
    std::string out;
    // Every region is written as its name followed by "Status", in index order, so a saved table
    // always has status columns: "en_US","Status","nl_NL","Status".
    for (int32_t i = 0; i < SupportedRegions()->GetSize(); ++i) {
        TkelSupportedRegion* region = SupportedRegions()->GetByIndex(i);
        if (i > 0)
            out += D;
        // Quoted like every cell, so that a name holding the quote
        // character reads back.
        csv::AppendQuoted(out, region ? RegionName(region) : std::string(), Q);
        out += D;
        csv::AppendQuoted(out, "Status", Q);
    }
    out += "\r\n";
    // One line per sentences item, each sentence as its text then its status, with CRLF line ends.
    for (int32_t i = 0; i < Sentences()->GetSize(); ++i) {
        auto* item = rtl::As<TkelSentencesItem>(Sentences()->GetElement(i));
        for (int32_t r = 0; r < item->Count(); ++r) {
            TkelSentenceItem* sentence = item->Sentence(r);
            if (r > 0)
                out += D;
            csv::AppendQuoted(out, sentence->Text, Q);
            out += D;
            csv::AppendQuoted(out, sentence->Status, Q);
        }
        out += "\r\n";
    }
    return out;
}

std::string BackupFileName(const std::string& FileName)
{
    // "a.tdb" gives "a.tdb.bak".
    return FileName + ".bak";
}

void MakeBackup(const std::string& FileName)
{
    // A first save of a new file has nothing to back up.
    if (!ed::FileExists(FileName))
        return;
    const std::string backup = BackupFileName(FileName);
    std::error_code error;
    // An earlier backup is overwritten; the error-code form turns a failed copy into
    // EkelI18nDBError instead of a filesystem exception.
    std::filesystem::copy_file(rtl::FinalLinkTarget(FileName), backup,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw EkelI18nDBError(rtl::Format("Cannot make the backup %s of %s: %s. Nothing was saved.",
                                          {backup, FileName, error.message()}));
}

bool CorrectSlashes(std::string& Text)
{
    // Without a backslash nothing is copied and the answer is false.
    if (Text.find('\\') == std::string::npos)
        return false;
    std::string result;
    result.reserve(Text.size() + 4);
    bool corrected = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c != '\\') {
            result += c;
            continue;
        }
        const char next = i + 1 < Text.size() ? Text[i + 1] : '\0';
        if (next == '\\' || next == 'n' || next == 'r' || next == 't') {
            result += c;
            result += next;
            ++i;
            continue;
        }
        result += "\\\\";
        corrected = true;
    }
    Text = std::move(result);
    return corrected;
}

// ---------------------------------------------------------------- TTDBModel

TTDBModel::TTDBModel(const std::string& FileName, TDocumentController* Owner, TTDBEx* Database)
    : FDatabase(Database ? Database : rtl::New<TTDBEx>(FileName, GLog)), FOwner(Owner)
{
    // The model holds a reference on the database whether it was given or created; the destructor
    // releases it.
    TObjectItemAddRef(FDatabase);
}

TTDBModel::~TTDBModel()
{
    // Views are forgotten before the database reference is released.
    FViews.clear();
    TObjectItemRelease(FDatabase);
}

void TTDBModel::AddView(ITDBView* View)
{
    // Null and already-registered views are ignored, so each view is told at most once per change.
    if (View && std::find(FViews.begin(), FViews.end(), View) == FViews.end())
        FViews.push_back(View);
}

void TTDBModel::RemoveView(ITDBView* View)
{
    FViews.erase(std::remove(FViews.begin(), FViews.end(), View), FViews.end());
}

template <class... P, class... A>
void TTDBModel::Notify(void (ITDBView::*Notification)(TTDBChangeSource, P...), TTDBChangeSource Source, A&&... Args)
{
    // A view may leave the list while it is told; tell the ones present.
    const std::vector<ITDBView*> views = FViews;
    for (ITDBView* view : views)
        if (std::find(FViews.begin(), FViews.end(), view) != FViews.end())
            (view->*Notification)(Source, Args...);
}

void TTDBModel::MarkModified()
{
    if (FOwner)
        FOwner->Modified = true;
}

void TTDBModel::MarkSaved()
{
    if (FOwner)
        FOwner->Modified = false;
}

void TTDBModel::Save(TTDBChangeSource Source, const std::string& FileName)
{
    // Views hear Saving before the write; MarkSaved runs only after Save returns, so a raise
    // leaves Modified set.
    Notify(&ITDBView::Saving, Source);
    FDatabase->Save(FileName);
    MarkSaved();
}

void TTDBModel::SaveToCSV(TTDBChangeSource Source, const std::string& FileName, char Delimiter, char QuoteChar)
{
    Notify(&ITDBView::Saving, Source);
    FDatabase->SaveToCSV(FileName, Delimiter, QuoteChar);
    MarkSaved();
}

void TTDBModel::NotifyClosing(TTDBChangeSource Source)
{
    Notify(&ITDBView::Closing, Source);
}

void TTDBModel::Reload(TTDBChangeSource Source)
{
    Notify(&ITDBView::Reload, Source);
}

bool TTDBModel::AddSentences(TTDBChangeSource Source, TkelSentencesItem* Item)
{
    // A null item, a base text already stored, or a refusal by the set changes nothing and
    // notifies no view; Item stays the caller's.
    if (!Item || IsElement(Item) || !Sentences()->Add(Item))
        return false;
    MarkModified();
    Notify(&ITDBView::SentencesAdded, Source, Item);
    return true;
}

void TTDBModel::RemoveSentences(TTDBChangeSource Source, TkelSentencesItem* Item)
{
    if (!Item)
        return;
    // The extra reference keeps Item alive through the notification and the removal until this
    // function returns.
    const TObjectItemRef hold(Item);
    Notify(&ITDBView::SentencesRemoving, Source, Item);
    Sentences()->Remove(Item);
    MarkModified();
}

bool TTDBModel::ReplaceSentences(TTDBChangeSource Source, TkelSentencesItem* Old, TkelSentencesItem* New)
{
    // The item stored under New's base text; replacing is allowed when there is none or it is Old
    // itself, as when only translations change.
    TkelSentencesItem* holder = Element(New);
    if (!Old || !New || (holder && holder != Old))
        return false;
    {
        // Old is held through the notification and the removal; the reference ends with the block,
        // before New is added.
        const TObjectItemRef hold(Old);
        Notify(&ITDBView::SentencesReplacing, Source, Old, New);
        Sentences()->Remove(Old);
    }
    MarkModified();
    // Views learn of New only through SentencesReplacing; the answer is what Add answers.
    return Sentences()->Add(New);
}

TkelSentencesItem* TTDBModel::Element(TkelSentencesItem* Item) const
{
    // Looked up by base text, so another object with the same base text finds the stored item.
    return Item ? ItemByName(std::string(Item->NameView())) : nullptr;
}

TkelSentencesItem* TTDBModel::ItemByName(const std::string& BaseText) const
{
    return FDatabase->GetSentences(BaseText);
}

TkelSupportedRegion* TTDBModel::AddRegion(TTDBChangeSource Source, const std::string& Language,
                                          const std::string& Country)
{
    TkelSupportedRegion* region = SupportedRegions()->AddRegion(Language, Country);
    if (!region)
        return nullptr;
    // Every existing item gets an empty sentence at the new index before views hear of the region.
    for (int32_t i = 0; i < Sentences()->GetSize(); ++i)
        rtl::As<TkelSentencesItem>(Sentences()->GetElement(i))->Add(rtl::New<TkelSentenceItem>("", ""));
    MarkModified();
    Notify(&ITDBView::RegionAdded, Source, region);
    return region;
}

void TTDBModel::RemoveRegion(TTDBChangeSource Source, TkelSupportedRegion* Region)
{
    if (!Region)
        return;
    // Index 0 is the base region.
    if (Region->Index == 0)
        throw EkelI18nDBError("The base region cannot be removed.");
    const TObjectItemRef hold(Region);
    // The index is taken before the notification; the sentence at that index is removed from every
    // item whose list reaches it.
    const int32_t index = Region->Index;
    Notify(&ITDBView::RegionRemoving, Source, Region);
    for (int32_t i = 0; i < Sentences()->GetSize(); ++i) {
        TkelList* list = rtl::As<TkelSentencesItem>(Sentences()->GetElement(i))->SentenceList();
        if (index < list->GetSize())
            list->RemoveElementAt(index);
    }
    SupportedRegions()->RemoveRegion(index);
    MarkModified();
}

void TTDBModel::SetBaseRegion(TTDBChangeSource Source, TkelSupportedRegion* Region)
{
    if (!Region || Region->Index == 0)
        return;
    // The sentences first: they refuse a change that would leave two items
    // with one base text, and the regions must not move then.
    Sentences()->SetBaseRegion(Region->Index);
    SupportedRegions()->SetBaseRegion(Region->Index);
    MarkModified();
    Notify(&ITDBView::BaseRegionChanged, Source, Region);
}

TkelSupportedRegion* TTDBModel::FindRegion(TkelRegionItem* Region) const
{
    if (!Region)
        return nullptr;
    // Matched by name, so a region item from elsewhere maps to this database's region of that
    // name.
    return rtl::As<TkelSupportedRegion>(SupportedRegions()->GetByName(Region->GetName()));
}
