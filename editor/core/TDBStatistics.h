// The statistics of a translation-database document: rows, sentences,
// words, characters and empty sentences over every region (the base region
// included; statuses are not counted), and whether the database changed
// since it was loaded or saved. A view of the model; the window's status bar
// shows PanelTexts.
#pragma once

#include "TDBModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The words of Text: only the space separates words; after a space, spaces
// and control characters are passed over. A text that begins with a space
// counts one word more than it has.
int32_t WordCount(const std::string& Text);

class TTDBStatistics : public ITDBView {
public:
    // Counts every sentences item of Model; Changed starts false.
    void SetModel(TTDBModel* Model);

    void SentencesAdded(TTDBChangeSource, TkelSentencesItem* Item) override;
    void SentencesRemoving(TTDBChangeSource, TkelSentencesItem* Item) override;
    void SentencesReplacing(TTDBChangeSource, TkelSentencesItem* Old, TkelSentencesItem* New) override;
    void RegionAdded(TTDBChangeSource, TkelSupportedRegion* Region) override;
    void RegionRemoving(TTDBChangeSource, TkelSupportedRegion* Region) override;
    void BaseRegionChanged(TTDBChangeSource, TkelSupportedRegion* Region) override;
    void Saving(TTDBChangeSource) override;
    void Reload(TTDBChangeSource) override;

    int32_t RowCount = 0;  // sentences items
    int32_t SentenceCount = 0;
    int32_t CharacterCount = 0;
    int32_t EmptyCount = 0;
    int32_t WordCountTotal = 0;
    bool Changed = false;

    // The six panels: "Rows: n", "Sentences: n", "Words: n", "Characters: n",
    // "Empty: n", and "Changed" or nothing. The captions are translated when
    // the model is set.
    std::array<std::string, 6> PanelTexts() const;
    // Called after every change of the panels.
    std::function<void()> OnShow;

private:
    void CountSentence(const std::string& Text, int32_t Sign);
    void CountItem(TkelSentencesItem* Item, int32_t Sign);
    void CountAll();
    void Show();

    TTDBModel* FModel = nullptr;
    std::array<std::string, 6> FCaptions;
};
