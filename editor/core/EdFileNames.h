// File-name helpers with the original platform's rules: the extension is the
// part from the last "." after the last path separator, dot included.
#pragma once

#include <string>

namespace ed {

// ".tdb" for "a/b.tdb"; "." for "a."; empty for "a" and for "a.b/c".
std::string ExtractFileExt(const std::string& FileName);
// FileName with its extension replaced by Ext (Ext may be empty or hold the dot).
std::string ChangeFileExt(const std::string& FileName, const std::string& Ext);
// The part after the last separator, and the part up to and with it.
std::string ExtractFileName(const std::string& FileName);
std::string ExtractFilePath(const std::string& FileName);
// Whether a regular file of that name exists.
bool FileExists(const std::string& FileName);

}  // namespace ed
