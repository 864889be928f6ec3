// update-data-tool: makes the data files that the dated update steps load from
// the folder "scripts" of the data folder.
//
//   update-data-tool pack SOURCE OUT.dat     a report definition file from a
//       folder of its streams, one file per stream (Version, SQL, Report,
//       Description_sql, Description_img, Filters, flt_sel_*, flt_qry_*)
//   update-data-tool calculation OUT_CALCULATION.bin OUT_JOURNALDATA.bin
//       the standard wage calculation's calculation and journal trees
//
// Exit code 0 on success, 1 on an error (reported on standard error), 2 for a
// wrong command line.
#include "StandardCalculation.h"

#include "CompoundFile.h"
#include "Handles.h"
#include "Streams.h"
#include "kelExpression.h"
#include "payrollReportLibrary.h"
#include "payrollWageLibrary.h"
#include "un_TreeBlob.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A source folder holds a few small text files; anything larger is no source.
constexpr std::uintmax_t MaxSourceFile = 16u << 20;

std::string ReadWhole(const std::filesystem::path& File)
{
    if (std::filesystem::file_size(File) > MaxSourceFile)
        throw std::runtime_error("Source file too large: " + File.string());
    std::ifstream in(File, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + File.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& File, const std::string& Bytes)
{
    std::ofstream out(File, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!out.flush())
        throw std::runtime_error("Cannot write " + File);
}

void Pack(const std::string& Source, const std::string& Out)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Source))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    for (const auto& name : names)
        if (!TCompoundFile::ValidStreamName(name))
            throw std::runtime_error("No stream name: " + name);
    // The streams in the order a report export writes them.
    const std::vector<std::string> order = {"Version",         "SQL",     "Report", "Description_sql",
                                            "Description_img", "Filters"};
    auto rank = [&order](const std::string& Name) {
        const auto found = std::find(order.begin(), order.end(), Name);
        return static_cast<size_t>(found - order.begin());
    };
    std::sort(names.begin(), names.end(), [&rank](const std::string& A, const std::string& B) {
        return rank(A) != rank(B) ? rank(A) < rank(B) : A < B;
    });
    TCompoundFile file;
    for (const auto& name : names)
        file.SetStream(name, ReadWhole(std::filesystem::path(Source) / name));
    WriteWhole(Out, file.SaveToBytes());
}

std::string TreeBytes(const std::string& Name, TkelExpressionTree* Tree)
{
    rtl::Owned<rtl::TMemoryStream> stream(rtl::New<rtl::TMemoryStream>());
    TTreeBlob::Write(stream.Get(), Name, Tree, nullptr, false);
    return std::string(static_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
}

void Calculation(const std::string& CalculationFile, const std::string& JournalFile)
{
    rtl::Owned<TkelExpressionTree> calculation(NewStandardCalculationTree());
    rtl::Owned<TkelExpressionTree> journal(NewStandardJournalTree());
    WriteWhole(CalculationFile, TreeBytes("Calculation", calculation.Get()));
    WriteWhole(JournalFile, TreeBytes("JournalData", journal.Get()));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        payrollReportInitialize();
        payrollWageInitialize();
        if (args.size() == 3 && args[0] == "pack")
            Pack(args[1], args[2]);
        else if (args.size() == 3 && args[0] == "calculation")
            Calculation(args[1], args[2]);
        else {
            std::fprintf(stderr, "usage: update-data-tool pack SOURCE OUT.dat\n"
                                 "       update-data-tool calculation OUT_CALCULATION.bin OUT_JOURNALDATA.bin\n");
            return 2;
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "update-data-tool: %s\n", E.what());
        return 1;
    }
    return 0;
}
