// The program block's services: created in a fixed order, each handed to the
// ones made after it, and freed in the reverse order. The settings read at
// creation decide the log level and the translation region before any window
// exists.
#pragma once

#include "EdVersion.h"

#include <string>

class IkelMessageDialogs;

// Where the program keeps its files. The databases it reads lie beside the
// program; the settings file and the log go there too when that folder is
// writable, else to the user's configuration folder ($XDG_CONFIG_HOME, or
// ~/.config, + "/verbatix/") and data folder ($XDG_DATA_HOME, or
// ~/.local/share, + "/verbatix/"), made when missing.
struct TProgramFiles {
    std::string ExeDir;  // with a trailing separator
    std::string IniFileName;
    std::string LogFileName;
};
TProgramFiles LocateProgramFiles(const std::string& ExeDir, const std::string& ProgramName);

struct TStartupOptions {
    TProgramFiles Files;
    TVersionInfo Version;
    IkelMessageDialogs* Dialogs = nullptr;  // the user messaging's dialogs, not owned
};

class TServices {
public:
    // Log, translator, user messaging, catalogue, settings (then the log
    // level and the region from them), country and language sets; the
    // globals of EdGlobals.h point at them.
    explicit TServices(const TStartupOptions& Options);
    // Frees them in the reverse order (the settings write their file while
    // the catalogue and the messaging still exist) and sets the globals to nil.
    ~TServices();
    TServices(const TServices&) = delete;
    TServices& operator=(const TServices&) = delete;

    // Application name + " " + version.
    const std::string& ApplicationTitle() const { return FTitle; }

private:
    void Shutdown() noexcept;
    std::string FTitle;
};
