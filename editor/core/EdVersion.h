// The program's identity: the version strings fixed at build time (they stand
// in for a version resource; a value may be missing) and the texts the about
// box and the splash screen make of them.
#pragma once

#include <ctime>
#include <optional>
#include <string>

struct TVersionInfo {
    std::optional<std::string> FileVersion;
    std::optional<std::string> FileDescription;
    std::optional<std::string> InternalName;
    std::optional<std::string> Comments;
};

// The version strings this program was built with.
TVersionInfo ProgramVersion();

// Day, month, year, hour, minute and second of Time (local), each as "%.2x",
// joined: 19 June 2006 22:22:17 gives "13067D6161611".
std::string BuildCode(std::time_t Time);
// The build code of a file's last modification; empty when it has none.
std::string FileBuildCode(const std::string& FileName);

// The about box's labels; a label without any value stays empty (the form
// then keeps its designed text).
struct TAboutTexts {
    std::string NameVer;   // FileDescription + " " + FileVersion
    std::string Comments;
    std::string Build;     // "[" InternalName "/" FileVersion "/" build code "]"
};
TAboutTexts AboutTexts(const TVersionInfo& Version, const std::string& Build);
// The splash screen's build line: InternalName " " FileVersion " build " code.
std::string SplashBuildText(const TVersionInfo& Version, const std::string& Build);
