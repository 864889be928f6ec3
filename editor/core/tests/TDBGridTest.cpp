/*
 * Tests TTDBGrid over a TTDBModel of sentence items, against a fake window, together with the free
 * search and similar-sentence helpers. FakeGridView derives the row order from the grid on every
 * call, filtering with RecordPassesFilter and stable-sorting with RecordLess. It keeps focus and
 * selection as plain values, so a test can set them directly and read the grid's response. Records
 * are indexes into the grid's items and rows are positions in that order; columns come in pairs
 * per region band, sentence then status. Dialog answers are queued with Dialogs.Expect in the
 * order the grid must ask.
 */
#include "TDBGrid.h"

#include "EditorTestSupport.h"
#include "TDBSearch.h"

#include <algorithm>
#include <numeric>

namespace {

// The window side of the grid: rows in the grid's order, filtered by its
// filter; focus and selection as plain values.
class FakeGridView : public ITDBGridView {
public:
    // Set by Fill to the grid under test; every query below reads the grid, so it must be set
    // before any row is asked for.
    TTDBGrid* Grid = nullptr;
    int32_t Row = -1;
    int32_t Col = -1;
    // Pairs of record and column, not of row and column, as FocusCell shows.
    std::vector<std::pair<int32_t, int32_t>> Selection;
    std::vector<std::string> Busy;
    int FindDialogClosed = 0;

    // Recomputed on each call, so a rename, a filter change or a keep-order switch shows at once;
    // stable_sort keeps record order among rows the grid counts as equal.
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> order;
        for (int32_t r = 0; r < Grid->RecordCount(); ++r)
            if (Grid->RecordPassesFilter(r))
                order.push_back(r);
        std::stable_sort(order.begin(), order.end(), [&](int32_t A, int32_t B) { return Grid->RecordLess(A, B); });
        return order;
    }
    int32_t RowCount() const override { return static_cast<int32_t>(Order().size()); }
    int32_t RecordOfRow(int32_t R) const override { return Order().at(static_cast<size_t>(R)); }
    int32_t RowOfRecord(int32_t Record) const override
    {
        const auto order = Order();
        auto it = std::find(order.begin(), order.end(), Record);
        return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
    }
    int32_t FocusedRow() const override { return Row; }
    int32_t FocusedColumn() const override { return Col; }
    void FocusCell(int32_t R, int32_t C) override
    {
        Row = R;
        Col = C;
        // Focusing a cell replaces the selection with that single cell.
        Selection = {{RecordOfRow(R), C}};
    }
    std::vector<std::pair<int32_t, int32_t>> SelectedCells() const override { return Selection; }
    void ClearSelection() override { Selection.clear(); }
    void PostEdit() override {}
    bool Editing() const override { return false; }
    void SetBusy(const std::string& Text) override { Busy.push_back(Text); }
    void CloseFindDialog() override { ++FindDialogClosed; }

    // Text of the focused cell, or "-" while no row has focus.
    std::string Focused() const { return Row < 0 ? "-" : Grid->CellText(RecordOfRow(Row), Col); }
};

// Sentences are given in region order, base first, each as a text and a status.
TkelSentencesItem* Item(std::vector<std::pair<std::string, std::string>> Sentences)
{
    auto* item = rtl::New<TkelSentencesItem>();
    for (auto& [text, status] : Sentences)
        item->Add(rtl::New<TkelSentenceItem>(text, status));
    return item;
}

class TDBGridTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        FillSharedTexts();
        // The model starts with no file and no document. Fill adds three items, so, sorted without
        // regard to case, the rows are Apple, banana and Cherry.
        Model = std::make_unique<TTDBModel>("", nullptr);
        Fill({{"Apple", "Appel"}, {"banana", ""}, {"Cherry", "Kers"}});
    }
    void TearDown() override
    {
        // Views are cleared before the grid is destroyed, so the model holds no pointer to a freed
        // grid; the grid goes before the model it reads.
        Model->ClearViews();
        Grid.reset();
        Model.reset();
        CatalogueFixture::TearDown();
    }
    void Fill(std::vector<std::pair<std::string, std::string>> Rows)
    {
        for (auto& [en, nl] : Rows)
            Model->AddSentences(csDocument, Item({{en, ""}, {nl, ""}}));
        // A new grid replaces any earlier one and becomes the model's only view before it is given
        // the model and the fake window.
        Grid = std::make_unique<TTDBGrid>();
        View.Grid = Grid.get();
        Model->ClearViews();
        Model->AddView(Grid.get());
        Grid->SetModel(Model.get(), &View, true);
    }
    int32_t RecordOf(const std::string& Base) const
    {
        for (int32_t r = 0; r < Grid->RecordCount(); ++r)
            if (Grid->CellText(r, 0) == Base)
                return r;
        return -1;
    }
    std::string Nl(const std::string& Base) const
    {
        TkelSentencesItem* item = Model->ItemByName(Base);
        // The Dutch sentence and status joined by '/', or "none" when no item has that base text.
        return item ? item->Sentence(1)->Text + "/" + item->Sentence(1)->Status : "none";
    }

    std::unique_ptr<TTDBModel> Model;
    std::unique_ptr<TTDBGrid> Grid;
    FakeGridView View;
};

}  // namespace

TEST_F(TDBGridTest, BuildsBandsColumnsAndSortsWithoutRegardToCase)
{
    // Two bands, one per region, each with a sentence and a status column, so columns 0 and 1 are
    // English and 2 and 3 are Dutch; the base band is marked in its caption.
    ASSERT_EQ(Grid->BandCount(), 2);
    EXPECT_EQ(Grid->BandCaption(0), "en_US - [ Base region ]");
    EXPECT_EQ(Grid->BandCaption(1), "nl_NL");
    EXPECT_EQ(Grid->ColumnCaption(0), "Sentence");
    EXPECT_EQ(Grid->ColumnCaption(1), "Status");
    EXPECT_EQ(Grid->BaseColumn(), 0);
    // Row 1 is banana: sorting ignores case, so it falls between Apple and Cherry.
    EXPECT_EQ(Grid->CellText(View.RecordOfRow(1), 0), "banana");
    EXPECT_EQ(View.Focused(), "Apple");
    // The Dutch sentence column has two non-empty texts, Appel and Kers.
    EXPECT_EQ(Grid->FooterCount(2), 2);
    Grid->ShowStatusColumns(false);
    // Hiding the status columns leaves sentence columns 0 and 2, and column 2 then sits at visible
    // position 1.
    EXPECT_EQ(Grid->VisibleColumns(), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Grid->VisibleIndex(2), 1);
}

TEST_F(TDBGridTest, CellEditsFollowTheBaseTextRules)
{
    // Another column of a row without base text: 100102, nothing changes.
    Grid->InsertTranslation();
    // The inserted record is the last one, and it has focus in the base column.
    const int32_t fresh = Grid->RecordCount() - 1;
    EXPECT_EQ(View.Col, 0);
    Dialogs.Expect(100102, mbtnOK);
    EXPECT_FALSE(Grid->CommitCellValue(fresh, 2, "Nieuw"));
    // Typing the base text makes the item, with empty translations.
    EXPECT_TRUE(Grid->CommitCellValue(fresh, 0, "New"));
    EXPECT_EQ(Nl("New"), "/");
    // The new record now shows the item made from it.
    EXPECT_EQ(Grid->RecordItem(fresh), Model->ItemByName("New"));
    // Duplicate and empty base texts are refused.
    Dialogs.Expect(100101, mbtnOK);
    EXPECT_FALSE(Grid->CommitCellValue(fresh, 0, "Apple"));
    Dialogs.Expect(100100, mbtnOK);
    // ControllerChangeCellText refuses the empty base text with a dialog of its own.
    EXPECT_FALSE(Grid->ControllerChangeCellText(fresh, 0, ""));
    // Renaming keeps the translations and the row.
    EXPECT_TRUE(Grid->CommitCellValue(RecordOf("Cherry"), 2, "Kers!"));
    const int32_t cherry = RecordOf("Cherry");
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 0, "Cherries"));
    // The renamed record keeps its index, and the item under the old name is gone.
    EXPECT_EQ(RecordOf("Cherries"), cherry);
    EXPECT_EQ(Nl("Cherries"), "Kers!/");
    EXPECT_EQ(Model->ItemByName("Cherry"), nullptr);
    // Trailing space: kept, warned.
    Dialogs.Expect(100123, mbtnOK);
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 2, "Kers "));
    // A stray backslash is corrected with 100120; \n stays.
    Dialogs.Expect(100120, mbtnOK);
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 2, "a\\b"));
    // The stray backslash is doubled, while the \n escape below is accepted as typed.
    EXPECT_EQ(Nl("Cherries"), "a\\\\b/");
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 2, "a\\nb"));
    // "<None>" is the empty status.
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 3, "Final"));
    EXPECT_EQ(Nl("Cherries"), "a\\nb/Final");
    EXPECT_TRUE(Grid->CommitCellValue(cherry, 3, "<None>"));
    EXPECT_EQ(Nl("Cherries"), "a\\nb/");
}

TEST_F(TDBGridTest, StatusesCopyCutPasteAndRemoval)
{
    // Two status cells and one sentence cell.
    View.Selection = {{RecordOf("Apple"), 3}, {RecordOf("banana"), 3}, {RecordOf("Cherry"), 2}};
    EXPECT_TRUE(Grid->StatusCommandsEnabled());
    // Only the rows of selected status cells get the status; Cherry, selected in a sentence
    // column, keeps an empty one.
    Grid->SetSpecificStatus("To be checked");
    EXPECT_EQ(Nl("Apple"), "Appel/To be checked");
    EXPECT_EQ(Nl("banana"), "/To be checked");
    EXPECT_EQ(Nl("Cherry"), "Kers/");
    View.FocusCell(View.RowOfRecord(RecordOf("Cherry")), 2);
    // With focus on a sentence cell the selection holds just that cell, so the status commands
    // turn off.
    EXPECT_FALSE(Grid->StatusCommandsEnabled());
    EXPECT_EQ(Grid->FocusedText(), "Kers");
    std::string old;
    // Cut hands back the old text and leaves the cell empty; paste then writes the given text.
    EXPECT_TRUE(Grid->CutFocused(old));
    EXPECT_EQ(old, "Kers");
    EXPECT_EQ(Nl("Cherry"), "/");
    EXPECT_TRUE(Grid->PasteFocused("Kriek"));
    EXPECT_EQ(Nl("Cherry"), "Kriek/");

    // The selection touches the rows of Apple and Cherry, base cells included.
    View.Selection = {{RecordOf("Apple"), 0}, {RecordOf("Apple"), 2}, {RecordOf("Cherry"), 0}};
    Dialogs.Expect(100109, mbtnNo);
    // Answering No keeps everything; answering Yes removes the whole items of the selected rows,
    // leaving banana alone as record 0.
    Grid->RemoveSelectedTranslations();
    EXPECT_EQ(Grid->RecordCount(), 3);
    Dialogs.Expect(100109, mbtnYes);
    Grid->RemoveSelectedTranslations();
    EXPECT_EQ(Grid->RecordCount(), 1);
    EXPECT_EQ(Model->Sentences()->GetSize(), 1);
    EXPECT_EQ(Grid->CellText(0, 0), "banana");
}

TEST_F(TDBGridTest, LetterJumpAndNextUntranslated)
{
    // Jumps to the next row whose base text starts with the letter, ignoring case. 'A' from banana
    // wraps round to the top, and a letter with no match leaves focus where it is.
    Grid->GoToLetter('B');
    EXPECT_EQ(View.Focused(), "banana");
    Grid->GoToLetter('A');  // wraps round once
    EXPECT_EQ(View.Focused(), "Apple");
    Grid->GoToLetter('Z');
    EXPECT_EQ(View.Focused(), "Apple");

    View.FocusCell(0, 0);
    Grid->NextUntranslated();  // the base band has none; the nl band has banana
    EXPECT_EQ(View.Row, 1);
    EXPECT_EQ(View.Col, 2);
    View.FocusCell(2, 2);  // the last row of the last band: nothing after it
    Grid->NextUntranslated();
    EXPECT_EQ(View.Row, 1);  // visited once more from row 0
    Grid->CommitCellValue(RecordOf("banana"), 2, "Banaan");
    View.FocusCell(2, 2);
    // With banana translated nothing untranslated remains, so focus stays on row 2.
    Grid->NextUntranslated();
    EXPECT_EQ(View.Row, 2);
}

TEST_F(TDBGridTest, BaseRegionChecksAndBandCommands)
{
    auto* nl = rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("nl_NL"));
    // Region commands work on every region except the base one.
    EXPECT_TRUE(Grid->RegionCommandsEnabled(nl));
    EXPECT_FALSE(Grid->RegionCommandsEnabled(Model->SupportedRegions()->GetBaseRegion()));
    Dialogs.Expect(100118, mbtnOK);  // banana has no Dutch text
    // Refused while any item lacks text in the new base region.
    Grid->SetBaseRegion(nl);
    Grid->CommitCellValue(RecordOf("banana"), 2, "Kers");
    // Refused next because banana's and Cherry's Dutch texts are both Kers; the dialog names the
    // duplicate.
    Dialogs.Expect(100117, mbtnOK);
    Grid->SetBaseRegion(nl);
    EXPECT_EQ(Dialogs.Requests().back().Text.find("Kers") != std::string::npos, true);
    Grid->CommitCellValue(RecordOf("banana"), 2, "Banaan");
    // With unique Dutch texts the change goes through, and the base column and caption move to the
    // Dutch band.
    Grid->SetBaseRegion(nl);
    EXPECT_EQ(Model->SupportedRegions()->GetBaseRegion(), nl);
    EXPECT_EQ(Grid->BaseColumn(), 2);
    EXPECT_EQ(Grid->BandCaption(1), "nl_NL - [ Base region ]");

    auto* en = rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("en_US"));
    // A read-only region's sentence column cannot be edited.
    Grid->ToggleReadOnly(en);
    EXPECT_TRUE(Grid->RegionReadOnly(en));
    EXPECT_FALSE(Grid->ColumnEditable(0));
    // A hidden band's columns drop out of the visible list.
    Grid->HideRegion(en);
    EXPECT_EQ(Grid->VisibleColumns(), (std::vector<int32_t>{2, 3}));
    Dialogs.Expect(100115, mbtnYes);
    // After confirmation the band and the region leave both the grid and the model.
    Grid->RemoveRegion(en);
    EXPECT_EQ(Grid->BandCount(), 1);
    EXPECT_EQ(Model->SupportedRegions()->GetSize(), 1);
}

TEST_F(TDBGridTest, FilterAndKeepRowOrder)
{
    // The filter on column 2 keeps rows whose Dutch text contains E in either case, which are
    // Appel and Kers; banana has no Dutch text.
    Grid->SetFilter(2, "E");
    EXPECT_TRUE(Grid->IsFilterActive());
    EXPECT_EQ(View.RowCount(), 2);  // Appel, Kers
    Grid->ClearFilter();
    Grid->SetKeepRowOrder(true);
    const int32_t apple = RecordOf("Apple");
    // While row order is kept, the rename does not move Apple's record; turning it off sorts
    // Zucchini to the end.
    Grid->CommitCellValue(apple, 0, "Zucchini");
    EXPECT_EQ(View.RowOfRecord(apple), 0);
    Grid->SetKeepRowOrder(false);
    EXPECT_EQ(View.RowOfRecord(apple), 2);
}

// ---------------------------------------------------------------- search

TEST(TDBSearch, WholeWordsAndCase)
{
    // In whole-word matching, a digit or underscore after the word is a boundary, but a letter
    // before or after, including Ö, makes it part of a longer word; ß before the word is not
    // counted as a letter here. An empty search text never matches.
    struct Case {
        const char* Text;
        const char* Find;
        bool MatchCase, WholeWord, Matches;
    } cases[] = {
        {"concatenate", "cat", false, true, false}, {"cats", "cat", false, true, false},
        {"a cat.", "cat", false, true, true},       {"(cat)", "cat", false, true, true},
        {"cat3", "cat", false, true, true},         {"cat_", "cat", false, true, true},
        {"scat cat", "cat", false, true, false},    {"CAT", "cat", false, false, true},
        {"CAT", "cat", true, false, false},         {"Ölcat", "cat", false, true, false},
        {"ßcat", "cat", false, true, true},         {"ÉTÉ", "été", false, false, true},
        {"x", "", false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMatches(c.Text, c.Find, c.MatchCase, c.WholeWord), c.Matches) << c.Text << " " << c.Find;
    EXPECT_TRUE(IsWordLetter(0x160));   // Š
    EXPECT_FALSE(IsWordLetter(0xD8));   // Ø
    EXPECT_FALSE(IsWordLetter('5'));
    // Without MatchCase every case form is replaced; with it only the exact one.
    EXPECT_EQ(ReplaceText("Cat cat", "cat", "dog", false), "dog dog");
    EXPECT_EQ(ReplaceText("Cat cat", "cat", "dog", true), "Cat dog");
}

TEST_F(TDBGridTest, SearchWalksBandsInDisplayOrderWithoutWrapping)
{
    // Default options search downwards from the focused cell, one match per call.
    rtl::Owned<TkelTDBSearchOptions> options(rtl::New<TkelTDBSearchOptions>());
    View.FocusCell(0, 0);
    EXPECT_TRUE(Grid->SearchText("e", *options.Get()));  // Appel, in the band after the start
    EXPECT_EQ(View.Focused(), "Appel");
    EXPECT_TRUE(Grid->SearchText("e", *options.Get()));  // the next row begins with band 0
    EXPECT_EQ(View.Focused(), "Cherry");
    EXPECT_TRUE(Grid->SearchText("e", *options.Get()));
    EXPECT_EQ(View.Focused(), "Kers");
    // With no match further down, the grid shows a dialog and returns false instead of wrapping to
    // the top.
    Dialogs.Expect(100111, mbtnOK);
    EXPECT_FALSE(Grid->SearchText("e", *options.Get()));
    // Upwards, the walk goes back through the bands of the same row, then to the row above
    // starting from its last band.
    options->Direction = sdUp;
    EXPECT_TRUE(Grid->SearchText("e", *options.Get()));
    EXPECT_EQ(View.Focused(), "Cherry");
    EXPECT_TRUE(Grid->SearchText("e", *options.Get()));  // the row above from its last band
    EXPECT_EQ(View.Focused(), "Appel");
    // Statuses and unselected regions are never searched.
    Grid->CommitCellValue(RecordOf("banana"), 3, "Final");
    options->Direction = sdDown;
    View.FocusCell(0, 0);
    // Only the en_US band is searched, so a hit must be in a base text, such as Cherry.
    options->OnlySelectedRegions = true;
    options->SearchRegions->AddRegion("en", "US");
    Dialogs.Expect(100111, mbtnOK);
    EXPECT_FALSE(Grid->SearchText("Final", *options.Get()));
    EXPECT_TRUE(Grid->SearchText("rr", *options.Get()));
    EXPECT_EQ(View.Focused(), "Cherry");
}

TEST_F(TDBGridTest, ReplaceAllAsksUntilAllAndSkipsReadOnlyRegions)
{
    // The grid is dropped before the model it views, and Fill then builds a new grid over four
    // fresh items.
    Model->ClearViews();
    Grid.reset();
    Model = std::make_unique<TTDBModel>("", nullptr);
    // Only a whole-word cat counts, so kat and x stay, while CAT matches because MatchCase is off.
    Fill({{"a cat", "kat"}, {"b cat", "cat"}, {"c cat", "CAT"}, {"d cat", "x"}});
    rtl::Owned<TkelTDBSearchOptions> options(rtl::New<TkelTDBSearchOptions>());
    View.FocusCell(0, 0);
    // Answers are taken in order: No skips a cat, and All replaces the rest without further
    // questions.
    Dialogs.Expect(100113, mbtnNo);   // a cat
    Dialogs.Expect(100113, mbtnAll);  // b cat; the rest without asking
    EXPECT_TRUE(Grid->ReplaceText("cat", "dog", *options.Get()));
    EXPECT_EQ(View.FindDialogClosed, 1);
    EXPECT_EQ(View.Busy.back(), "Replacing...");
    // Base texts are item names, so replacing in them renames items; a cat kept its name.
    EXPECT_NE(Model->ItemByName("a cat"), nullptr);
    EXPECT_EQ(Nl("b dog"), "dog/");
    EXPECT_EQ(Nl("c dog"), "dog/");  // without MatchCase CAT is found and replaced
    EXPECT_EQ(Nl("d dog"), "x/");

    // MatchCase: only "cat" as written; read-only regions are left alone.
    auto* nl = rtl::As<TkelSupportedRegion>(Model->SupportedRegions()->GetByName("nl_NL"));
    Grid->CommitCellValue(RecordOf("c dog"), 2, "CAT cat");
    Grid->ToggleReadOnly(nl);
    // Now a cat, skipped before, becomes a dog, while the Dutch text of c dog stays as it was.
    options->MatchCase = true;
    View.FocusCell(0, 0);
    Dialogs.Expect(100113, mbtnAll);
    EXPECT_TRUE(Grid->ReplaceText("cat", "dog", *options.Get()));
    EXPECT_NE(Model->ItemByName("a dog"), nullptr);
    EXPECT_EQ(Nl("c dog"), "CAT cat/");
    Grid->ToggleReadOnly(nl);
    View.FocusCell(0, 0);
    Dialogs.Expect(100113, mbtnAll);
    // Once Dutch is writable again, only the lower-case cat is replaced.
    EXPECT_TRUE(Grid->ReplaceText("cat", "dog", *options.Get()));
    EXPECT_EQ(Nl("c dog"), "CAT dog/");

    // One replacement, asked with 100112.
    options->ReplaceAll = false;
    View.FocusCell(0, 0);
    Dialogs.Expect(100112, mbtnYes);
    // A single Yes replaces the first match from the focus, a dog in the base column, and the call
    // returns true.
    EXPECT_TRUE(Grid->ReplaceText("dog", "cow", *options.Get()));
    EXPECT_NE(Model->ItemByName("a cow"), nullptr);
}

// ---------------------------------------------------------------- similar sentences

TEST(TDBSimilar, SimilarText)
{
    const std::vector<std::string> suffixes = {":", "..."};
    // With the flag set, a single & is dropped and a doubled one kept, and one suffix from the
    // list is cut: Open... becomes Open, and Name:: loses only one colon. Without the flag the
    // text comes back as given.
    EXPECT_EQ(SimilarText("Save &As", true, suffixes), "Save As");
    EXPECT_EQ(SimilarText("Fish && Chips", true, suffixes), "Fish && Chips");
    // An odd run of three ampersands comes back as a run of four, as this case pins down.
    EXPECT_EQ(SimilarText("a&&&b", true, suffixes), "a&&&&b");
    EXPECT_EQ(SimilarText("Open...", true, suffixes), "Open");
    EXPECT_EQ(SimilarText("Name::", true, suffixes), "Name:");
    EXPECT_EQ(SimilarText("&Open", false, suffixes), "&Open");
}

class TDBSimilarTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        Model = std::make_unique<TTDBModel>("", nullptr);
    }
    // Adds an item with an English base text and a Dutch translation and status.
    void Add(const std::string& En, const std::string& Nl, const std::string& Status = "")
    {
        Model->AddSentences(csDocument, Item({{En, ""}, {Nl, Status}}));
    }
    std::string Nl(const std::string& Base) const
    {
        TkelSentencesItem* item = Model->ItemByName(Base);
        return item ? item->Sentence(1)->Text + "/" + item->Sentence(1)->Status : "none";
    }
    std::unique_ptr<TTDBModel> Model;
};

TEST_F(TDBSimilarTest, MergesFillsEmptyTranslationsAndDropsEmptyBaseTexts)
{
    // Open... and Save &As reduce to the base texts of existing items and are merged into them; :
    // reduces to an empty text and is dropped.
    Add("Open...", "Openen...");
    Add("Open", "");
    Add(":", "x");
    Add("Save &As", "Opslaan &als");
    Add("Save As", "Opslaan als", "Final");
    TSimilarOptions options;
    EXPECT_TRUE(FilterSimilar(*Model, options));
    EXPECT_EQ(Model->Sentences()->GetSize(), 2);
    // Open's empty translation is filled from the merged item, with the suffix removed just as in
    // the base text.
    EXPECT_EQ(Nl("Open"), "Openen/");
    // Save As keeps its own translation and its Final status.
    EXPECT_EQ(Nl("Save As"), "Opslaan als/Final");
    EXPECT_EQ(Nl(":"), "none");
}

TEST_F(TDBSimilarTest, ConfirmAsksAndCancelPutsTheItemBackWhole)
{
    Add("Open...", "Openen");
    Add("Open", "Open maken");
    Add("Save:", "Bewaar");
    Add("Save", "Opslaan");
    int asked = 0;
    TSimilarOptions options;
    options.Confirm = true;
    // Called for each merge that would replace a translation: the first argument is the kept
    // item's text and the third is the merged item's.
    options.Ask = [&](const std::string& E, const std::string&, const std::string& T, const std::string&) {
        ++asked;
        EXPECT_EQ(E, asked == 1 ? "Open maken" : "Opslaan");
        EXPECT_EQ(T, asked == 1 ? "Openen" : "Bewaar");
        // Yes for the first question lets Openen replace Open maken. Cancel for the second stops
        // the run, so FilterSimilar returns false and Save: stays whole.
        return asked == 1 ? mbtnYes : mbtnCancel;
    };
    EXPECT_FALSE(FilterSimilar(*Model, options));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Nl("Open"), "Openen/");
    EXPECT_EQ(Nl("Save:"), "Bewaar/");  // back as it was
    EXPECT_EQ(Nl("Save"), "Opslaan/");
}
