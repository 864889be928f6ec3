// Verbatix in Dutch through the example translations: every text that a date
// editor (the time-zone page's daylight-saving periods) passes through the
// program's translator has its Dutch in examples/translations.tdb. The texts
// come from the code: the field's English refusals, the message form that
// shows a refusal (its caption "Error", its buttons, its box), and what Qt's
// line edit and calendar inside the field ask the translator for. A text
// changed in code without its entry fails here.
#include "DateField.h"
#include "Handles.h"
#include "kelMessageDialogs.h"
#include "kelQtTranslator.h"
#include "kelTranslate.h"
#include "kelTranslationDB.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Example(const char* Name)
{
    const char* dir = std::getenv("KEL_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/examples/" + Name;
}

// Keeps the user texts that Qt asks the translators for, and translates none.
class TRecordingTranslator : public QTranslator {
public:
    QString translate(const char* Context, const char* SourceText, const char*, int) const override
    {
        if (SourceText && *SourceText && TkelQtTranslator::IsUserContext(Context))
            Asked.emplace_back(SourceText);
        return {};
    }
    bool isEmpty() const override { return false; }

    mutable std::vector<std::string> Asked;
};

TEST(DateEditorTexts, EveryTextHasItsDutchInTheExampleTranslations)
{
    rtl::Owned<TkelMultiTranslate> translator(rtl::New<TkelMultiTranslate>(
        nullptr, std::vector<std::string>{Example("translations.tdb")}, Example("regions.rdb")));
    translator->LoadRegion("nl", "NL");

    // The refusals and the message form say what the payroll's Dutch ones say.
    std::vector<std::pair<std::string, std::string>> texts;
    const gui::TDateFieldTexts& english = gui::EnglishDateFieldTexts();
    const gui::TDateFieldTexts& dutch = gui::DutchDateFieldTexts();
    for (const auto& [from, to] : {std::pair{english.NoDate, dutch.NoDate},
                                   std::pair{english.NoDateTime, dutch.NoDateTime},
                                   std::pair{english.OutOfRange, dutch.OutOfRange}})
        texts.emplace_back(from.toStdString(), to.toStdString());
    const TkelMessageFormTexts& form = EnglishMessageFormTexts();
    const TkelMessageFormTexts& dutchForm = DutchMessageFormTexts();
    for (size_t i = 0; i < form.KindCaptions.size(); ++i)
        texts.emplace_back(form.KindCaptions[i], dutchForm.KindCaptions[i]);
    for (size_t i = 0; i < form.ButtonCaptions.size(); ++i)
        texts.emplace_back(form.ButtonCaptions[i], dutchForm.ButtonCaptions[i]);
    texts.emplace_back(form.NeverShowAgain, dutchForm.NeverShowAgain);
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(translator->Translate(text), expected);

    // Qt's texts, as the field with its calendar open and its context menu
    // asks for them: each has a translation in the database.
    TRecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);
    {
        gui::TDateField field;
        field.SetDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
        field.show();
        field.ShowCalendar();
        delete field.LineEdit()->createStandardContextMenu();
        field.Calendar()->window()->hide();
    }
    QCoreApplication::removeTranslator(&recorder);
    EXPECT_FALSE(recorder.Asked.empty());
    rtl::Owned<TkelTranslationDB> examples(rtl::New<TkelTranslationDB>(Example("translations.tdb"), nullptr));
    for (const std::string& text : recorder.Asked) {
        const TkelSentencesItem* sentences = examples->GetSentences(text);
        EXPECT_TRUE(sentences && !sentences->Sentence(1)->Text.empty()) << text;
    }
}

}  // namespace
