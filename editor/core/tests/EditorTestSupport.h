// What the editor's core tests share: a temporary folder, and the services a
// test needs (user messaging with scripted dialogs, the catalogue, settings)
// set up as the program block does and taken down again.
#pragma once

#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdSettings.h"
#include "Handles.h"
#include "kelLog.h"
#include "kelScriptedMessageDialogs.h"
#include "kelTranslationDB.h"
#include "kelUserMessaging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "verbatix-XXXXXX").string();
        FPath = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(FPath, error);
    }
    std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }
    std::string Path() const { return FPath.string() + "/"; }

private:
    std::filesystem::path FPath;
};

// The source tree: KEL_SOURCE_DIR (set by CTest), else found from this file.
inline std::string SourceDir()
{
    if (const char* dir = std::getenv("KEL_SOURCE_DIR"))
        return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path().string();
}

inline std::string ReadFile(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& FileName, const std::string& Text)
{
    std::ofstream(FileName, std::ios::binary) << Text;
}

// A log that keeps what it was given, one line per message:
// origin|code|caption|text|kind.
class RecordingLog : public TkelLog {
    RTL_DECLARE_CLASS(RecordingLog)
public:
    std::vector<std::string> Lines;

protected:
    void WriteMessage(const TkelMessage& Message) override
    {
        Lines.push_back(Message.Origin() + "|" + std::to_string(Message.Code()) + "|" + Message.Caption() + "|" +
                        Message.Text() + "|" + MessageTypeName(Message.GetMessageType()));
    }
};

// Writes a translation database (en_US base, nl_NL) with the writer; the
// texts are in the escaped form.
inline void WriteTranslationDB(const std::string& FileName,
                               const std::vector<std::pair<std::string, std::string>>& Sentences)
{
    auto* db = rtl::New<TkelTranslationDB>("", nullptr);
    db->SupportedRegions()->AddRegion("en", "US");
    db->SupportedRegions()->AddRegion("nl", "NL");
    for (const auto& [english, dutch] : Sentences) {
        auto* item = rtl::New<TkelSentencesItem>();
        item->Add(rtl::New<TkelSentenceItem>(english, ""));
        item->Add(rtl::New<TkelSentenceItem>(dutch, "Final"));
        db->Sentences()->Add(item);
    }
    db->Save(FileName);
    rtl::Free(db);
}

// User messaging over scripted dialogs and the catalogue, as the program
// block makes them (no log, no translator unless a test sets them).
class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        GUserMessaging = rtl::New<TkelUserMessaging>(&Dialogs, nullptr, nullptr);
        GMessages = rtl::New<TMessages>();
    }
    void TearDown() override
    {
        EXPECT_TRUE(Dialogs.Done()) << Dialogs.Report();
        rtl::FreeAndNil(GSettings);
        rtl::FreeAndNil(GMessages);
        rtl::FreeAndNil(GUserMessaging);
    }

    TkelScriptedMessageDialogs Dialogs;
    TempFolder Temp;
};
