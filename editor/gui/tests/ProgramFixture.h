// The whole program started offscreen in a folder of its own, with the
// example databases beside it; every message and modal dialog is answered by
// a script, and the test fails when an answer is left over.
#pragma once

#include "EdDialogs.h"
#include "MainForm.h"
#include "VerbatixProgram.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslationDB.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ProgramFixture : public ::testing::Test {
protected:
    // Folder names the test's folder in the temporary folder.
    explicit ProgramFixture(std::string Folder) : FFolder(std::move(Folder)) {}

    void SetUp() override
    {
        Dir = std::filesystem::temp_directory_path() / (FFolder + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        const char* source = std::getenv("KEL_SOURCE_DIR");
        for (const char* db : {"translations.tdb", "dxquantumgrid.tdb", "dxbars.tdb", "regions.rdb"})
            std::filesystem::copy_file(std::string(source ? source : ".") + "/examples/" + db, Dir / db);
        TStartupOptions options;
        options.Files = LocateProgramFiles(Dir.string(), "verbatix");
        options.Version = {"1.2.3", "Verbatix", "verbatix", "Editor of translation and region databases."};
        options.Dialogs = &Messages;
        Program = std::make_unique<TVerbatixProgram>(options, Dialogs, TDocumentKinds{},
                                                     (Dir / "translations.tdb").string());
        Program->StartUp({});
    }
    void TearDown() override
    {
        if (Program)
            for (TDocumentController* document : Main()->Documents())
                document->Modified = false;
        Program.reset();
        EXPECT_TRUE(Messages.Done()) << Messages.Report();
        EXPECT_TRUE(Dialogs.Done()) << (Dialogs.Failures.empty() ? "answers left" : Dialogs.Failures.front());
        std::filesystem::remove_all(Dir);
    }
    TMainForm* Main() const { return Program->MainForm(); }
    // A translation database in the test's folder with the regions and rows
    // given (one text per region).
    std::string WriteDB(const std::string& Name, std::vector<std::pair<std::string, std::string>> Regions,
                        std::vector<std::vector<std::string>> Rows)
    {
        auto* db = rtl::New<TkelTranslationDB>("", nullptr);
        for (auto& [language, country] : Regions)
            db->SupportedRegions()->AddRegion(language, country);
        for (auto& row : Rows) {
            auto* item = rtl::New<TkelSentencesItem>();
            for (auto& text : row)
                item->Add(rtl::New<TkelSentenceItem>(text, ""));
            db->Sentences()->Add(item);
        }
        const std::string file = (Dir / Name).string();
        db->Save(file);
        rtl::Free(db);
        return file;
    }

    std::filesystem::path Dir;
    TkelScriptedMessageDialogs Messages;
    TScriptedEditorDialogs Dialogs;
    std::unique_ptr<TVerbatixProgram> Program;

private:
    std::string FFolder;
};
