// Verbatix, the editor of translation and region databases.
#include "DisplayCheck.h"
#include "EdDialogs.h"
#include "EdQt.h"
#include "EdStartup.h"
#include "VerbatixGuiLibrary.h"
#include "VerbatixProgram.h"
#include "kelQtMessageDialogs.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

void Usage()
{
    std::printf("usage: verbatix [FILE...]\n"
                "Opens the editor of translation and region databases with each FILE: a translation\n"
                "database (.tdb), a region database (.rdb) or a CSV file of translations (.csv).\n"
                "The program's own translation databases and regions.rdb are read from its folder.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // "--help" or "-h" anywhere on the command line prints the usage and exits with 0, before any
    // display check or Qt object is made.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage();
            return 0;
        }
    // Without a display the program exits with 1 before the application object is constructed.
    if (!gui::DisplayAvailable()) {
        std::fprintf(stderr, "verbatix: no display to show the editor on (DISPLAY and WAYLAND_DISPLAY are not set)\n");
        return 1;
    }
    TVerbatixApplication application(argc, argv);
    verbatixGuiInitialize();
    // The result stays 1 unless the event loop runs, so an exception thrown while setting up ends
    // the program with failure.
    int result = 1;
    try {
        TkelQtMessageDialogs messageDialogs;
        TQtEditorDialogs dialogs;
        TStartupOptions options;
        // The program's own files are looked up in the folder that holds the executable.
        options.Files = LocateProgramFiles(S(QCoreApplication::applicationDirPath()), "verbatix");
        options.Version = ProgramVersion();
        options.Dialogs = &messageDialogs;
        TVerbatixProgram program(options, dialogs, {}, S(QCoreApplication::applicationFilePath()));
        std::vector<std::string> files;
        const QStringList arguments = QCoreApplication::arguments();
        // Argument 0, the program path, is skipped; every other argument is passed to StartUp as a
        // file to open.
        for (qsizetype i = 1; i < arguments.size(); ++i)
            files.push_back(S(arguments[i]));
        program.StartUp(files);
        result = application.exec();
    } catch (const std::exception& e) {
        // A service that cannot be made ends the program with the reason.
        std::fprintf(stderr, "verbatix: %s\n", e.what());
    }
    // Finalisation runs after the try block, once the program and dialogs declared inside it have
    // been destroyed.
    verbatixGuiFinalize();
    return result;
}
