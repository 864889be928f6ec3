/*
 * Splits '/'-separated file names into folder, name and extension by plain string search, and
 * checks for a regular file on disk. ExtractFileExt and ChangeFileExt share one rule for where the
 * extension starts.
 */
#include "EdFileNames.h"

#include <filesystem>
#include <system_error>

namespace ed {

namespace {

std::string::size_type ExtensionStart(const std::string& FileName)
{
    std::string::size_type dot = FileName.find_last_of("./");
    // A last hit on '/', or no hit at all, means no extension: "a.b/c" gives its length.
    if (dot == std::string::npos || FileName[dot] != '.')
        return FileName.size();
    return dot;
}

}  // namespace

std::string ExtractFileExt(const std::string& FileName)
{
    return FileName.substr(ExtensionStart(FileName));
}

std::string ChangeFileExt(const std::string& FileName, const std::string& Ext)
{
    return FileName.substr(0, ExtensionStart(FileName)) + Ext;
}

std::string ExtractFileName(const std::string& FileName)
{
    std::string::size_type slash = FileName.rfind('/');
    return slash == std::string::npos ? FileName : FileName.substr(slash + 1);
}

std::string ExtractFilePath(const std::string& FileName)
{
    std::string::size_type slash = FileName.rfind('/');
    return slash == std::string::npos ? std::string() : FileName.substr(0, slash + 1);
}

bool FileExists(const std::string& FileName)
{
    std::error_code error;
    // The error_code overload reports failure as false instead of throwing.
    return !FileName.empty() && std::filesystem::is_regular_file(FileName, error);
}

}  // namespace ed
