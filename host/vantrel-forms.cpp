// vantrel-forms: the payroll library's forms as a clerk uses them. A host
// program whose own forms create the library's forms by class name, as the
// payroll program does: it logs in, finds the form class in the library's
// class registry and shows it.
//
//   vantrel-forms [--grab FILE.png] DATABASE overview KIND
//       the report overview of report group KIND (set through the form's
//       script property REPORTCLASS): tick reports, choose periods and filters,
//       preview, print or export them to PDF
//   vantrel-forms [--grab FILE.png] DATABASE form CLASS [NUMBER]
//       an administration form by class name: TFrm_Documents shows the first
//       catalogue row of report group NUMBER (default 1); TFrmUsers,
//       TFrmActivities and TFrmAfdeling the user, activity or department
//       NUMBER (none: a new one). Ok saves what was changed, Cancel drops it.
//
// DATABASE is a name as for "vantrel-host login": the library's configuration
// says where it lies. With --grab the form is drawn into FILE.png at its
// opening size instead of being shown (for a machine without a screen: run it
// with QT_QPA_PLATFORM=offscreen). SIGTERM and SIGINT close the windows; the
// program logs out and ends. The usage (--help, or a wrong command line) needs
// no display; without one, and without QT_QPA_PLATFORM, the program says so
// and ends with exit code 1.
//
// libvantrel.so exports only the host's functions; a host that creates the
// library's forms shares its class registry, so this program is linked from
// the library's parts rather than loading the shared library.
#include "DisplayCheck.h"
#include "FormsHost.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // The usage and a wrong command line need no display.
    const std::vector<std::string> words(argv + 1, argv + argc);
    TFormsCommand command;
    if (const int refused = ParseFormsCommand(words, command); refused >= 0)
        return refused;
    if (!gui::DisplayAvailable()) {
        std::fprintf(stderr, "vantrel-forms: no display to show the form on (DISPLAY and WAYLAND_DISPLAY are not set; "
                             "with --grab, QT_QPA_PLATFORM=offscreen draws without one)\n");
        return 1;
    }
    QApplication application(argc, argv);
    return RunFormsHost(words);
}
