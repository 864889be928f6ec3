// Document windows and a main window for the core's tests: documents that
// record what is done to them, in a view that keeps them in window order.
#pragma once

#include "EdDocument.h"
#include "EdMainController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// Declared ahead because FakeDocument keeps a reference to the view that owns it.
class FakeView;

class FakeDocument : public TDocumentController {
public:
    FakeDocument(FakeView& View, IDocumentHost& Host, TDocumentKind Kind, std::string Caption)
        : TDocumentController(Host, Kind), FView(View), FCaption(std::move(Caption))
    {
    }
    std::string Caption() const override { return FCaption; }
    void SetCaption(const std::string& Caption) override { FCaption = Caption; }
    // Every attempt lands in Saves, but only a successful one in SavedAs. With SaveWorks false a
    // test sees the name in Saves, not in SavedAs, and the call returns false.
    bool DoSave(const std::string& FileName) override
    {
        Saves.push_back(FileName);
        if (SaveWorks)
            SavedAs.push_back(FileName);
        return SaveWorks;
    }
    void BeforeClose() override { ++BeforeCloseCalls; }
    void SetUIEnabled(bool Enabled) override { UIEnabled.push_back(Enabled); }
    // Every action is recorded and reported as done, whatever CommandsEnabled says.
    bool ExecuteCommand(const std::string& Action) override
    {
        Commands.push_back(Action);
        return true;
    }
    bool CommandEnabled(const std::string&) const override { return CommandsEnabled; }

    bool SaveWorks = true;
    bool CommandsEnabled = true;
    std::vector<std::string> Saves;
    std::vector<std::string> SavedAs;
    std::vector<std::string> Commands;
    std::vector<bool> UIEnabled;
    int BeforeCloseCalls = 0;

protected:
    void CloseWindow() override;

private:
    FakeView& FView;
    std::string FCaption;
};

class FakeView : public IMainView {
public:
    // The view owns each document. A new one is appended, so Documents keeps the order of adding,
    // and it becomes the active document.
    FakeDocument* Add(IDocumentHost& Host, TDocumentKind Kind, const std::string& Caption)
    {
        FDocuments.push_back(std::make_unique<FakeDocument>(*this, Host, Kind, Caption));
        Active = FDocuments.back().get();
        return FDocuments.back().get();
    }
    void Remove(FakeDocument* Document)
    {
        // The caption is taken before erasing, because erasing destroys the document. Active is
        // cleared so ActiveDocument does not return the freed one.
        Closed.push_back(Document->Caption());
        if (Active == Document)
            Active = nullptr;
        std::erase_if(FDocuments, [&](const auto& d) { return d.get() == Document; });
    }
    bool Contains(const FakeDocument* Document) const
    {
        return std::any_of(FDocuments.begin(), FDocuments.end(), [&](const auto& d) { return d.get() == Document; });
    }

    std::vector<TDocumentController*> Documents() const override
    {
        std::vector<TDocumentController*> documents;
        for (const auto& d : FDocuments)
            documents.push_back(d.get());
        return documents;
    }
    TDocumentController* ActiveDocument() const override { return Active; }
    void ShowDocument(TDocumentController* Document) override { Shown.push_back(Document); }
    // Each entry is the text after a busy: or idle: prefix; ShowBusy(true, "Saving") records
    // "busy:Saving".
    void ShowBusy(bool Busy, const std::string& Text) override { BusyLog.push_back((Busy ? "busy:" : "idle:") + Text); }

    TDocumentController* Active = nullptr;
    std::vector<TDocumentController*> Shown;
    std::vector<std::string> BusyLog;
    std::vector<std::string> Closed;

private:
    std::vector<std::unique_ptr<FakeDocument>> FDocuments;
};

inline void FakeDocument::CloseWindow()
{
    // Remove destroys this document, so nothing may use its members after this call.
    FView.Remove(this);
}
