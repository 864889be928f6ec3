// Verbatix, the editor of translation and region databases.
#include "EdDialogs.h"
#include "EdQt.h"
#include "EdStartup.h"
#include "VerbatixGuiLibrary.h"
#include "VerbatixProgram.h"
#include "kelQtMessageDialogs.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    TVerbatixApplication application(argc, argv);
    verbatixGuiInitialize();
    int result = 1;
    try {
        TkelQtMessageDialogs messageDialogs;
        TQtEditorDialogs dialogs;
        TStartupOptions options;
        options.Files = LocateProgramFiles(S(QCoreApplication::applicationDirPath()), "verbatix");
        options.Version = ProgramVersion();
        options.Dialogs = &messageDialogs;
        TVerbatixProgram program(options, dialogs, {}, S(QCoreApplication::applicationFilePath()));
        std::vector<std::string> files;
        const QStringList arguments = QCoreApplication::arguments();
        for (qsizetype i = 1; i < arguments.size(); ++i)
            files.push_back(S(arguments[i]));
        program.StartUp(files);
        result = application.exec();
    } catch (const std::exception& e) {
        // A service that cannot be made ends the program with the reason.
        std::fprintf(stderr, "verbatix: %s\n", e.what());
    }
    verbatixGuiFinalize();
    return result;
}
