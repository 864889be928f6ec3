#include "CompoundFile.h"

#include "ClassBuilder.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TextCodec.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <fstream>
#include <memory>
#include <mutex>

RTL_IMPLEMENT_CLASS(ECompoundFileError, rtl::Exception)

namespace {

struct TGObjectUnref {
    void operator()(void* Object) const
    {
        if (Object)
            g_object_unref(Object);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, TGObjectUnref>;

void InitGsf()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged file is answered by an error; libgsf's own complaints
        // about it are not for the user.
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// The name as libgsf takes it (UTF-8) and as the system keeps it (8-bit).
std::string ToGsfName(std::string_view Name) { return rtl::Win1252ToUtf8(Name); }
std::string FromGsfName(const char* Name) { return rtl::Utf8ToWin1252(Name ? Name : ""); }

// The key of a name: names that the format takes for the same one share it.
std::string Folded(std::string_view Name) { return rtl::AnsiUpperCase(ToGsfName(Name)); }

void WriteChild(GsfOutfile* Root, const std::string& Name, const std::string& Bytes)
{
    GPtr<GsfOutput> child(gsf_outfile_new_child(Root, ToGsfName(Name).c_str(), FALSE));
    if (!child)
        throw ECompoundFileError("The stream \"" + Name + "\" cannot be created");
    const bool written =
        Bytes.empty() || gsf_output_write(child.get(), Bytes.size(), reinterpret_cast<const guint8*>(Bytes.data()));
    const bool closed = gsf_output_close(child.get());
    if (!written || !closed)
        throw ECompoundFileError("The stream \"" + Name + "\" cannot be written");
}

std::string ReadAll(GsfInput* Input, size_t Size)
{
    std::string bytes;
    bytes.reserve(Size);
    while (bytes.size() < Size) {
        const size_t chunk = std::min<size_t>(Size - bytes.size(), 65536);
        const guint8* data = gsf_input_read(Input, chunk, nullptr);
        if (!data)
            throw ECompoundFileError("A stream of the file cannot be read");
        bytes.append(reinterpret_cast<const char*>(data), chunk);
    }
    return bytes;
}

}  // namespace

bool TCompoundFile::ValidStreamName(std::string_view Name)
{
    if (Name.empty() || Name.size() > MaxNameLength)  // one UTF-16 unit per Windows-1252 byte
        return false;
    for (const char c : Name)
        if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == ':' || c == '!')
            return false;
    return true;
}

bool TCompoundFile::SetStream(const std::string& Name, std::string Bytes)
{
    if (!ValidStreamName(Name))
        return false;
    auto [at, added] = FStreams.insert_or_assign(Folded(Name), std::move(Bytes));
    if (added)
        FNames.push_back(Name);
    return true;
}

const std::string* TCompoundFile::Stream(std::string_view Name) const
{
    const auto at = FStreams.find(Folded(Name));
    return at == FStreams.end() ? nullptr : &at->second;
}

std::vector<std::string> TCompoundFile::StreamNames() const
{
    return FNames;
}

std::string TCompoundFile::SaveToBytes() const
{
    InitGsf();
    GPtr<GsfOutput> sink(gsf_output_memory_new());
    {
        GPtr<GsfOutfile> root(gsf_outfile_msole_new(sink.get()));
        if (!root)
            throw ECompoundFileError("The compound file cannot be created");
        for (const std::string& name : FNames)
            WriteChild(root.get(), name, *Stream(name));
        if (!gsf_output_close(GSF_OUTPUT(root.get())))
            throw ECompoundFileError("The compound file cannot be written");
    }
    const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    if (!data || size <= 0)
        throw ECompoundFileError("The compound file cannot be written");
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

void TCompoundFile::SaveToFile(const std::string& FileName) const
{
    const std::string bytes = SaveToBytes();
    try {
        rtl::WriteFileAtomically(FileName, bytes);
    } catch (const rtl::Exception& e) {
        throw ECompoundFileError(e.Message());
    }
}

TCompoundFile TCompoundFile::LoadFromBytes(std::string_view Bytes)
{
    if (Bytes.size() > MaxSize)
        throw ECompoundFileError("The file is larger than a report definition can be");
    InitGsf();
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(Bytes.data()),
                                              static_cast<gsf_off_t>(Bytes.size()), FALSE));
    if (!input)
        throw ECompoundFileError("The file cannot be read");
    GError* error = nullptr;
    GPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
    if (error)
        g_error_free(error);
    if (!root)
        throw ECompoundFileError("The file is no compound file");
    const int count = gsf_infile_num_children(root.get());
    if (count < 0 || static_cast<size_t>(count) > MaxStreams)
        throw ECompoundFileError("The file holds too many streams");
    TCompoundFile file;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        GPtr<GsfInput> child(gsf_infile_child_by_index(root.get(), i));
        if (!child)
            throw ECompoundFileError("A stream of the file cannot be opened");
        if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0)
            continue;  // a storage
        const gsf_off_t size = gsf_input_size(child.get());
        // Streams live in the file's own sectors: together they cannot be
        // larger than the file.
        if (size < 0 || static_cast<size_t>(size) > Bytes.size() - total)
            throw ECompoundFileError("A stream of the file is larger than the file");
        total += static_cast<size_t>(size);
        const std::string name = FromGsfName(gsf_infile_name_by_index(root.get(), i));
        if (!ValidStreamName(name) || file.HasStream(name))
            throw ECompoundFileError("The file names a stream twice or with an invalid name");
        file.SetStream(name, ReadAll(child.get(), static_cast<size_t>(size)));
    }
    return file;
}

TCompoundFile TCompoundFile::LoadFromFile(const std::string& FileName)
{
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw ECompoundFileError("The file \"" + FileName + "\" cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<size_t>(size) > MaxSize)
        throw ECompoundFileError("The file is larger than a report definition can be");
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(bytes.data(), size))
        throw ECompoundFileError("The file \"" + FileName + "\" cannot be read");
    return LoadFromBytes(bytes);
}
