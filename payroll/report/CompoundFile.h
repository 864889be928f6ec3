// Compound files (OLE structured storage, version 3, 512-byte sectors): the
// streams of the root storage, read and written whole.
//
// Stream names are the system's 8-bit texts read as Windows-1252; in the file
// they are UTF-16, at most 31 characters, without "/", "\", ":" or "!". The
// format compares names without regard to case, and so does the look-up here.
// Storages below the root and their streams are passed by, and so are the
// streams that the format keeps for the writing system (names beginning with
// a character below a blank, such as the property set "\x05SummaryInformation"
// and "\x01CompObj") that files written elsewhere carry.
//
// A file is outside input: reading refuses (ECompoundFileError) a file larger
// than MaxSize, with more than MaxStreams streams, or whose streams hold more
// bytes than the file itself, a file that is no compound file at all, and a
// damaged one: a directory entry that points outside the directory, back to
// the root or to an entry already reached, a sector chain that loops or leaves
// the file, a stream whose chain holds less than the stream declares. The
// reader walks the file itself in time linear in its size; libgsf only writes.
#pragma once

#include "Exceptions.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

RTL_DECLARE_EXCEPTION(ECompoundFileError, rtl::Exception)

class TCompoundFile {
public:
    static constexpr size_t MaxSize = 256u << 20;
    static constexpr size_t MaxStreams = 4096;
    static constexpr size_t MaxNameLength = 31;

    // Whether Name can name a stream: 1 to 31 characters, none of "/\:!" and
    // no control character below a blank.
    static bool ValidStreamName(std::string_view Name);

    // Sets the stream Name to Bytes, replacing a stream of that name (in any
    // case); false, and nothing set, for a name the format cannot hold.
    bool SetStream(const std::string& Name, std::string Bytes);
    // The stream's bytes; nil when there is none.
    const std::string* Stream(std::string_view Name) const;
    bool HasStream(std::string_view Name) const { return Stream(Name) != nullptr; }
    // The names of the streams, in the order they were set or read.
    std::vector<std::string> StreamNames() const;

    // The file as bytes.
    std::string SaveToBytes() const;
    // Writes the file to a temporary file beside FileName and renames it over
    // FileName once complete: a failure leaves an earlier file as it was.
    void SaveToFile(const std::string& FileName) const;

    static TCompoundFile LoadFromBytes(std::string_view Bytes);
    static TCompoundFile LoadFromFile(const std::string& FileName);

private:
    // The names in order, and the bytes by the name folded to upper case.
    std::vector<std::string> FNames;
    std::map<std::string, std::string, std::less<>> FStreams;
};
