// Translating a Firebird database with a translation database, on the
// embedded engine: a table of n rows (n = 25 000, 50 000 and 100 000) whose
// text column holds 10 000 distinct values, every one a sentence of the
// translation database. Each run translates a fresh copy of the database
// (the copy is not timed). The floor, in the same run and through the same
// data layer, is the plain loop over the same rows: every row fetched and
// written back with a new value by its row key in one transaction. The
// target is a translation within three times the floor; the ratios between
// the sizes show that the time grows with the rows.
#include "BenchRatios.h"
#include "DBConf.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Handles.h"
#include "TranslateIBDB.h"
#include "VerbatixCoreLibrary.h"
#include "kelTranslationDB.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Each row's text is Row % kDistinct, so a table holds at most 10 000 different values, and the
// translation database holds exactly those sentences; row 10 003, for example, gets "Sentence
// number 3".
constexpr int kDistinct = 10000;
// These sizes feed both the Arg lists of the two benchmarks and the ratio names built in main, so
// all of them must stay in step.
const int64_t kSizes[] = {25000, 50000, 100000};

// The rows of every template and the source sentences of the translation database both come from
// this function, so every row has a matching sentence; row 25 000 gives "Sentence number 5000".
std::string Value(int64_t Row)
{
    return "Sentence number " + std::to_string(Row % kDistinct);
}

// A process-wide singleton holding the temporary folder, one template database per row count, the
// work file and the in-memory translation database; the first benchmark to call Get builds it, and
// main releases it.
class Fixture {
public:
    static Fixture& Get()
    {
        if (!instance_)
            instance_ = new Fixture;
        return *instance_;
    }
    // Before the libraries go.
    static void Release()
    {
        // Deleting runs the destructor, which removes the folder with every template and the work
        // file; resetting the pointer lets a later Get build a fresh fixture.
        delete instance_;
        instance_ = nullptr;
    }

    // The database of Rows rows (made once) copied to the work file.
    const std::string& FreshCopy(int64_t Rows)
    {
        // Template builds a size's database only on its first request; overwriting work.fdb gives
        // every iteration unchanged rows, and since the same path is returned each time, the
        // previous copy must be closed by then.
        std::filesystem::copy_file(Template(Rows), work_, std::filesystem::copy_options::overwrite_existing);
        return work_;
    }
    // The fixture keeps ownership; callers get a plain pointer that lives until Release.
    TkelTranslationDB* Translations() const { return translations_.Get(); }

private:
    Fixture()
    {
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array and
        // not a literal.
        char pattern[] = "/tmp/verbatix-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        work_ = folder_ + "/work.fdb";
        // The regions are added en-US then nl-NL, and each item below adds its sentences in that
        // same order.
        translations_.Reset(rtl::New<TkelTranslationDB>("", nullptr));
        translations_->SupportedRegions()->AddRegion("en", "US");
        translations_->SupportedRegions()->AddRegion("nl", "NL");
        // Item i pairs Value(i) with "Zin nummer i", e.g. "Sentence number 7" with "Zin nummer 7".
        for (int i = 0; i < kDistinct; ++i) {
            auto* item = rtl::New<TkelSentencesItem>();
            item->Add(rtl::New<TkelSentenceItem>(Value(i), ""));
            item->Add(rtl::New<TkelSentenceItem>("Zin nummer " + std::to_string(i), ""));
            translations_->Sentences()->Add(item);
        }
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& Template(int64_t Rows)
    {
        auto found = templates_.find(Rows);
        if (found != templates_.end())
            return found->second;
        // One file per size, such as rows50000.fdb, so the three templates live side by side in
        // the folder.
        const std::string file = folder_ + "/rows" + std::to_string(Rows) + ".fdb";
        rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
        connection->SetDatabase(file);
        connection->SetCharSet("UTF8");
        connection->CreateDatabase(3, 8192, false);
        // ID carries no key or index; the floor addresses rows through rdb$db_key instead.
        connection->ExecuteDirect("create table TEXTS (ID integer, V varchar(40))");
        rtl::Owned<db::TFbQuery> insert(rtl::New<db::TFbQuery>());
        insert->SetConnection(connection.Get());
        insert->SetSQL("insert into TEXTS values (:id, :v)");
        // Prepared once and rebound per row, with every insert inside one transaction that is
        // committed once.
        insert->Prepare();
        connection->StartTransaction();
        for (int64_t row = 0; row < Rows; ++row) {
            insert->Params()->Items(0)->SetValue(db::Variant(static_cast<int32_t>(row)));
            insert->Params()->Items(1)->SetValue(db::Variant(Value(row)));
            insert->ExecSQL();
        }
        connection->Commit();
        // The statement is released before the connection it uses is closed.
        insert.Reset();
        connection->Close();
        // std::map does not move its elements on insertion, so the returned reference stays valid
        // while other sizes are added.
        return templates_.emplace(Rows, file).first->second;
    }

    static inline Fixture* instance_ = nullptr;
    std::string folder_;
    std::string work_;
    std::map<int64_t, std::string> templates_;
    rtl::Owned<TkelTranslationDB> translations_;
};

void BM_TranslateDatabase(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    int64_t replaced = 0;
    for (auto _ : state) {
        // Copying the template and setting up the selection are left out of the time; opening the
        // connection and translating are timed.
        state.PauseTiming();
        TDBConfSelection selection;
        selection.DatabaseName = fixture.FreshCopy(state.range(0));
        state.ResumeTiming();
        selection.PrepareConnection();
        // Only the last iteration's count survives the loop, and that is what the check below
        // reads.
        replaced = TranslateDatabaseTables(selection, fixture.Translations(), 1, {});
    }
    // Because every row's value is in the translation database, a complete run replaces exactly
    // one value per row.
    if (replaced != state.range(0))
        state.SkipWithError("not every row was translated");
    // This N feeds the oN fit requested at registration.
    state.SetComplexityN(state.range(0));
}
// UseRealTime yields the "/real_time" names that main's ratios look up.
BENCHMARK(BM_TranslateDatabase)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oN);

void BM_TranslateDatabase_Floor(benchmark::State& state)
{
    Fixture& fixture = Fixture::Get();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string file = fixture.FreshCopy(state.range(0));
        state.ResumeTiming();
        rtl::Owned<db::TFbConnection> connection(rtl::New<db::TFbConnection>());
        connection->SetDatabase(file);
        connection->SetCharSet("UTF8");
        connection->Open();
        connection->StartTransaction();
        rtl::Owned<db::TFbQuery> rows(rtl::New<db::TFbQuery>());
        rows->SetConnection(connection.Get());
        rows->SetReadOnly(true);
        rows->SetUniDirectional(true);
        rows->SetSQL("select rdb$db_key, V from TEXTS");
        rtl::Owned<db::TFbQuery> update(rtl::New<db::TFbQuery>());
        update->SetConnection(connection.Get());
        // Updating by rdb$db_key reaches each row directly, with no index on ID needed.
        update->SetSQL("update TEXTS set V = :v where rdb$db_key = :k");
        update->Prepare();
        rows->Open();
        for (; !rows->Eof(); rows->Next()) {
            // The new value is "Zin " plus the old one, e.g. "Zin Sentence number 3"; field 0 is
            // the row key, bound as a string.
            update->Params()->Items(0)->SetValue(db::Variant("Zin " + rows->Fields()->Fields(1)->AsString()));
            update->Params()->Items(1)->SetValue(db::Variant(rows->Fields()->Fields(0)->AsString()));
            update->ExecSQL();
        }
        rows->Close();
        // The update statement goes before the commit and close, like the insert in Template.
        update.Reset();
        connection->Commit();
        connection->Close();
    }
}
// No complexity fit here: only the translation's growth with the rows is measured.
BENCHMARK(BM_TranslateDatabase_Floor)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Arg(kSizes[2])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The core is set up before any benchmark runs, and so before Get first builds the fixture and
    // its library objects.
    verbatixCoreInitialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::vector<benchratios::Ratio> ratios;
    // One translation/floor ratio per size, e.g. BM_TranslateDatabase/25000/real_time over
    // BM_TranslateDatabase_Floor/25000/real_time.
    for (int64_t n : kSizes)
        ratios.push_back({"BM_TranslateDatabase/" + std::to_string(n) + "/real_time",
                          "BM_TranslateDatabase_Floor/" + std::to_string(n) + "/real_time"});
    // Each step doubles the rows, so ratios near 2 show time that grows linearly.
    ratios.push_back({"BM_TranslateDatabase/50000/real_time", "BM_TranslateDatabase/25000/real_time"});
    ratios.push_back({"BM_TranslateDatabase/100000/real_time", "BM_TranslateDatabase/50000/real_time"});
    benchratios::RatioReporter reporter("ratios in this run", ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The fixture owns library objects such as the translation database, so it is freed before
    // verbatixCoreFinalize.
    Fixture::Release();
    verbatixCoreFinalize();
    return 0;
}
