// Test support: the text of a PDF document as pdftotext (poppler-utils) reads
// it, for tests that check what a report printed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

inline bool PdfTextAvailable() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

// The text of the PDF file File ("-layout": lines as they stand on the page).
inline std::string PdfFileText(const std::string& File)
{
    const std::string command = "pdftotext -layout '" + File + "' - 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

// The text of the PDF document Pdf (bytes), read from a temporary file.
inline std::string PdfText(const std::string& Pdf)
{
    std::string folder = (std::filesystem::temp_directory_path() / "kel-pdftext-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return {};
    const std::string file = folder + "/document.pdf";
    std::ofstream(file, std::ios::binary) << Pdf;
    std::string text = PdfFileText(file);
    std::filesystem::remove_all(folder);
    return text;
}
