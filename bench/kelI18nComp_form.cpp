// Translating a form: a Qt form of 500 named widgets (labels, buttons, check
// boxes, each with a caption the translation database holds) translated by one
// call on the form, through the walk and the rule table. Beside it, the floor:
// the same 500 captions looked up one by one with the same translator. The
// ratio is the price of the walk and the rules per widget.
#include "BenchRatios.h"
#include "BenchTranslation.h"
#include "kelCompTransDB.h"
#include "kelI18nCompLibrary.h"
#include "kelLog.h"
#include "kelQtComponent.h"
#include "kelTranslate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The number of widgets on the form and of rows in the translation database; items per iteration
// are counted by it.
constexpr int kWidgets = 500;

// The source text of widget i on the form and in the database: Caption(7) is "Caption number 7",
// whose row gives "Bijschrift 7".
std::string Caption(int i)
{
    return "Caption number " + std::to_string(i);
}

struct Fixture {
    Fixture()
    {
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        regionFile = (folder / "kelI18nComp_bench_form.rdb").string();
        translationFile = (folder / "kelI18nComp_bench_form.tdb").string();
        std::ofstream(regionFile, std::ios::binary) << benchtranslation::kRegionDatabase;
        std::ofstream tdb(translationFile, std::ios::binary);
        tdb << benchtranslation::kTranslationHeader;
        // Row i pairs Caption(i) with "Bijschrift i", the text main looks for on widget 7 after
        // translating.
        for (int i = 0; i < kWidgets; ++i)
            tdb << "'" << Caption(i) << "','','Bijschrift " << i << "','Final';\r\n";
        // Closed here so every row is written out before the translator below opens the file.
        tdb.close();
        log = rtl::New<TDiscardLog>();
        translator = rtl::New<TkelTranslate>(log, translationFile, regionFile);
        translator->LoadRegion("nl", "NL");
        translator->SetCompTransRules(CompTransRules);

        form = std::make_unique<QWidget>();
        form->setObjectName("BenchForm");
        for (int i = 0; i < kWidgets; ++i) {
            // Widgets cycle in fives (two labels, two push buttons, one check box), so widget 7 is
            // a push button.
            QWidget* widget = i % 5 < 2 ? static_cast<QWidget*>(new QLabel(form.get()))
                              : i % 5 < 4 ? static_cast<QWidget*>(new QPushButton(form.get()))
                                          : static_cast<QWidget*>(new QCheckBox(form.get()));
            widget->setObjectName(QString("w%1").arg(i));
            widgets.push_back(widget);
            captions.push_back(Caption(i));
        }
        Reset();
    }
    ~Fixture()
    {
        // Resetting the form deletes its child widgets as well, since Qt parents own their
        // children; the pointers in widgets are not used after this.
        form.reset();
        rtl::Free(translator);
        rtl::Free(log);
        std::filesystem::remove(regionFile);
        std::filesystem::remove(translationFile);
    }
    // Puts the source caption back on each widget through its "text" property, so each timed
    // translation starts from untranslated texts.
    void Reset()
    {
        for (size_t i = 0; i < widgets.size(); ++i)
            widgets[i]->setProperty("text", QString::fromStdString(captions[i]));
    }

    std::string regionFile;
    std::string translationFile;
    TDiscardLog* log = nullptr;
    TkelTranslate* translator = nullptr;
    std::unique_ptr<QWidget> form;
    std::vector<QWidget*> widgets;
    std::vector<std::string> captions;
};

// Built in main once QApplication exists, as widgets need it; every benchmark reads it.
Fixture* gFixture = nullptr;

void BM_TranslateForm(benchmark::State& state)
{
    for (auto _ : state) {
        // Restoring the captions is left out of the time, so only the translation of 500 widgets
        // counts.
        state.PauseTiming();
        gFixture->Reset();
        state.ResumeTiming();
        gFixture->translator->Translate(QtComponent(gFixture->form.get()));
    }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

void BM_BareLookups(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& caption : gFixture->captions) {
            // The same translator and captions as the form, looked up without the walk or the
            // rules.
            std::string answer = gFixture->translator->Translate(caption);
            benchmark::DoNotOptimize(answer.data());
        }
    state.SetItemsProcessed(state.iterations() * kWidgets);
}

BENCHMARK(BM_TranslateForm);
BENCHMARK(BM_BareLookups);

}  // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the widgets be made without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    kelI18nCompInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    gFixture = new Fixture;
    // One untimed translation checks the setup: unless widget 7 then reads "Bijschrift 7", no
    // benchmark runs and main returns 2.
    gFixture->translator->Translate(QtComponent(gFixture->form.get()));
    const bool translated = gFixture->widgets[7]->property("text").toString() == "Bijschrift 7";
    // The pair makes the reporter print the form's time as a ratio to the bare lookups.
    benchratios::RatioReporter reporter("translating a form against as many bare lookups",
                                        {{"BM_TranslateForm", "BM_BareLookups"}});
    if (translated) {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        std::fprintf(stderr, "The form was not translated.\n");
    }
    benchmark::Shutdown();
    // Deleted before kelI18nCompFinalize, while the library is still initialized.
    delete gFixture;
    kelI18nCompFinalize();
    return translated ? 0 : 2;
}
