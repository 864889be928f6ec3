/*
 * Supplies the program's fixed version strings and turns them, with a build code drawn from a
 * time, into the texts of the about box and the splash screen. The version comes from
 * VERBATIX_FILE_VERSION when the build defines it, else from the fallback below. BuildCode formats
 * a local time field by field in hex, and FileBuildCode applies it to a file's modification time.
 * Join skips empty parts, so a missing value leaves no stray separator.
 */
#include "EdVersion.h"

#include "SysUtils.h"

#include <sys/stat.h>

#include <vector>

#ifndef VERBATIX_FILE_VERSION
#define VERBATIX_FILE_VERSION "1.0.0"
#endif

TVersionInfo ProgramVersion()
{
    TVersionInfo version;
    version.FileVersion = VERBATIX_FILE_VERSION;
    version.FileDescription = "Verbatix";
    version.InternalName = "verbatix";
    version.Comments = "Editor of translation and region databases.";
    return version;
}

std::string BuildCode(std::time_t Time)
{
    std::tm parts{};
    // Local time is used, so one file's code differs between time zones.
    localtime_r(&Time, &parts);
    std::string code;
    for (int value : {parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                      parts.tm_sec})
        code += rtl::Format("%.2x", {value});
    return code;
}

std::string FileBuildCode(const std::string& FileName)
{
    struct stat info {};
    // A file that cannot be examined gives an empty code, which AboutTexts and SplashBuildText
    // then leave out.
    if (stat(FileName.c_str(), &info) != 0)
        return "";
    return BuildCode(info.st_mtime);
}

namespace {

std::string Join(const std::vector<std::string>& Parts, const std::string& Separator)
{
    std::string text;
    for (const std::string& part : Parts) {
        // An empty part is dropped together with its separator: {"", "1.0", "x"} joined by "/"
        // gives "1.0/x".
        if (part.empty())
            continue;
        if (!text.empty())
            text += Separator;
        text += part;
    }
    return text;
}

}  // namespace

TAboutTexts AboutTexts(const TVersionInfo& Version, const std::string& Build)
{
    TAboutTexts texts;
    texts.Comments = Version.Comments.value_or("");
    texts.NameVer = Join({Version.FileDescription.value_or(""), Version.FileVersion.value_or("")}, " ");
    std::string inner = Join({Version.InternalName.value_or(""), Version.FileVersion.value_or(""), Build}, "/");
    // The brackets appear only when at least one part has a value.
    if (!inner.empty())
        texts.Build = "[" + inner + "]";
    return texts;
}

std::string SplashBuildText(const TVersionInfo& Version, const std::string& Build)
{
    std::string text = Join({Version.InternalName.value_or(""), Version.FileVersion.value_or("")}, " ");
    if (!Build.empty())
        text += " build " + Build;
    return text;
}
