/*
 * Keeps the status-bar counts of the model's sentences current. SetModel and Reload count
 * everything from scratch, while each change notification adds or subtracts only the affected item
 * or region. Show passes every change on to OnShow. Changed is set by edits and cleared by
 * SetModel and Saving.
 */
#include "TDBStatistics.h"

#include "EdMessages.h"

int32_t WordCount(const std::string& Text)
{
    if (Text.empty())
        return 0;
    int32_t count = 0;
    size_t at = 0;
    // Counts each space that starts a run of spaces and control characters, plus one when text
    // follows the last run: "a b" gives 2, "a " gives 1.
    for (size_t space = Text.find(' ', at); space != std::string::npos; space = Text.find(' ', at)) {
        at = space + 1;
        while (at < Text.size() && static_cast<uint8_t>(Text[at]) <= ' ')
            ++at;
        ++count;
    }
    return at < Text.size() ? count + 1 : count;
}

void TTDBStatistics::SetModel(TTDBModel* Model)
{
    FModel = Model;
    FCaptions = {Tr("Rows"), Tr("Sentences"), Tr("Words"), Tr("Characters"), Tr("Empty"), Tr("Changed")};
    CountAll();
    Changed = false;
    Show();
}

void TTDBStatistics::CountSentence(const std::string& Text, int32_t Sign)
{
    // An empty sentence counts only as empty. Sign is 1 when adding and -1 when removing, so the
    // same code undoes its own counts.
    if (Text.empty()) {
        EmptyCount += Sign;
        return;
    }
    SentenceCount += Sign;
    WordCountTotal += Sign * WordCount(Text);
    CharacterCount += Sign * static_cast<int32_t>(Text.size());
}

void TTDBStatistics::CountItem(TkelSentencesItem* Item, int32_t Sign)
{
    for (int32_t i = 0; i < Item->Count(); ++i)
        CountSentence(Item->Sentence(i)->Text, Sign);
}

void TTDBStatistics::CountAll()
{
    RowCount = SentenceCount = CharacterCount = EmptyCount = WordCountTotal = 0;
    if (!FModel)
        return;
    TkelSentencesSet* sentences = FModel->Sentences();
    RowCount = sentences->GetSize();
    for (int32_t i = 0; i < sentences->GetSize(); ++i)
        CountItem(rtl::As<TkelSentencesItem>(sentences->GetElement(i)), 1);
}

void TTDBStatistics::Show()
{
    if (OnShow)
        OnShow();
}

void TTDBStatistics::SentencesAdded(TTDBChangeSource, TkelSentencesItem* Item)
{
    ++RowCount;
    CountItem(Item, 1);
    Changed = true;
    Show();
}

void TTDBStatistics::SentencesRemoving(TTDBChangeSource, TkelSentencesItem* Item)
{
    --RowCount;
    CountItem(Item, -1);
    Changed = true;
    Show();
}

// The row count stays the same, since one item replaces another.
void TTDBStatistics::SentencesReplacing(TTDBChangeSource, TkelSentencesItem* Old, TkelSentencesItem* New)
{
    CountItem(Old, -1);
    CountItem(New, 1);
    Changed = true;
    Show();
}

void TTDBStatistics::RegionAdded(TTDBChangeSource, TkelSupportedRegion*)
{
    // A new region gives every item one more sentence, which is counted as empty.
    EmptyCount += FModel ? FModel->Sentences()->GetSize() : 0;
    Changed = true;
    Show();
}

void TTDBStatistics::RegionRemoving(TTDBChangeSource, TkelSupportedRegion* Region)
{
    TkelSentencesSet* sentences = FModel->Sentences();
    for (int32_t i = 0; i < sentences->GetSize(); ++i)
        if (TkelSentenceItem* sentence = rtl::As<TkelSentencesItem>(sentences->GetElement(i))->Sentence(Region->Index))
            CountSentence(sentence->Text, -1);
    Changed = true;
    Show();
}

void TTDBStatistics::BaseRegionChanged(TTDBChangeSource, TkelSupportedRegion*)
{
    Changed = true;
    Show();
}

void TTDBStatistics::Saving(TTDBChangeSource)
{
    Changed = false;
    Show();
}

// Recounts everything but leaves Changed as it is.
void TTDBStatistics::Reload(TTDBChangeSource)
{
    CountAll();
    Show();
}

std::array<std::string, 6> TTDBStatistics::PanelTexts() const
{
    const int32_t counts[5] = {RowCount, SentenceCount, WordCountTotal, CharacterCount, EmptyCount};
    std::array<std::string, 6> panels;
    for (size_t i = 0; i < 5; ++i)
        panels[i] = FCaptions[i] + ": " + std::to_string(counts[i]);
    panels[5] = Changed ? FCaptions[5] : std::string();
    return panels;
}
