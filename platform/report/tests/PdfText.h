// Test support: what poppler's tools (poppler-utils) read from a PDF document,
// for tests that check what a report printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline bool PdfTextAvailable() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// What Command writes to standard output and standard error.
inline std::string CommandOutput(const std::string& Command)
{
    std::string output;
    if (FILE* pipe = ::popen((Command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// The output of Tool (a poppler tool with its options) on the PDF file File;
// pdftotext writes its text to standard output.
inline std::string PopplerFileOutput(const std::string& Tool, const std::string& File)
{
    const bool toText = Tool.rfind("pdftotext", 0) == 0;
    return CommandOutput(Tool + " '" + File + "'" + (toText ? " -" : ""));
}

// The same on the PDF document Pdf (bytes), written to a temporary file.
inline std::string PopplerOutput(const std::string& Tool, const std::string& Pdf)
{
    std::string folder = (std::filesystem::temp_directory_path() / "kel-pdftext-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return {};
    const std::string file = folder + "/document.pdf";
    std::ofstream(file, std::ios::binary) << Pdf;
    std::string output = PopplerFileOutput(Tool, file);
    std::filesystem::remove_all(folder);
    return output;
}

// The text of a PDF file or document, lines as they stand on the page.
inline std::string PdfFileText(const std::string& File) { return PopplerFileOutput("pdftotext -layout", File); }
inline std::string PdfText(const std::string& Pdf) { return PopplerOutput("pdftotext -layout", Pdf); }
