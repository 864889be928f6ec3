/*
 * Supplies the shared test helpers. A log records each message it receives and can answer their
 * codes by kind or the text for a code. A temporary folder is made with a unique name and deleted
 * with its contents on destruction. Files are read and written byte for byte, and the source tree
 * is located for fixtures.
 */
#include "I18nTestSupport.h"

#include "ClassBuilder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

RTL_IMPLEMENT_CLASS(TCapturingLog, TkelLog)

TCapturingLog::TCapturingLog()
{
    // llAll keeps every message level, so Messages receives everything written to this log.
    SetLevel(llAll);
}

void TCapturingLog::WriteMessage(const TkelMessage& Message)
{
    Messages.push_back(
        {Message.Code(), Message.GetMessageType(), Message.Origin(), Message.Caption(), Message.Text()});
}

std::vector<int32_t> TCapturingLog::Codes(TkelMessageType Kind) const
{
    std::vector<int32_t> codes;
    for (const LoggedMessage& message : Messages)
        if (message.kind == Kind)
            codes.push_back(message.code);
    return codes;
}

std::string TCapturingLog::TextOf(int32_t Code) const
{
    for (const LoggedMessage& message : Messages)
        if (message.code == Code)
            return message.text;
    return "";
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelI18n-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is passed as a writable
    // buffer; when it fails, the constructor throws and no folder is left behind.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
}

std::string ReadFileBytes(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& FileName, const std::string& Bytes)
{
    std::ofstream out(FileName, std::ios::binary | std::ios::trunc);
    out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("KEL_SOURCE_DIR"))
        return dir;
    // Three parent_path steps go from this file to tests, then i18n, then the tree's root.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}
