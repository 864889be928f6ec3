#include "payrollGuiLibrary.h"

#include "payrollServicesLibrary.h"
#include "ClassBuilder.h"
#include "KvSettings.h"
#include "KvStatusWindow.h"
#include "KvWindows.h"
#include "frm_profiling.h"
#include "kelQtMessageDialogs.h"
#include "kelUserMessaging.h"
#include "un_dxdbgridstyle.h"
#include "un_kelPreferences.h"
#include "un_wobCheckWizardPages.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

int initCount = 0;

// Windows need a QApplication: under a bare QGuiApplication (a host that only
// exports) messages go through the message seam and status lines elsewhere.
bool HasWindows()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

TkelQtMessageDialogs& MessageForms()
{
    static TkelQtMessageDialogs dialogs;
    return dialogs;
}

// Qt's own Dutch texts (the file dialog's labels and buttons, the standard
// buttons, the edit menus), owned by the application.
QPointer<QTranslator>& QtDutch()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// Loads Qt's Dutch translation where the system has it (Debian's
// qt6-translations-l10n); without it Qt's texts stay English.
void InstallQtDutch()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_nl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return;
    }
    QtDutch() = translator;
}

}  // namespace

void payrollGuiInitialize()
{
    if (initCount++ > 0)
        return;
    payrollServicesInitialize();
    RegisterDefaultGridStyles();
    rtl::RegisterClass(TkelPreferences::StaticClass());
    RegisterProfilingForm();
    RegisterWizardClasses();
    // Messages for the user in the Qt message forms, whose captions and
    // buttons speak the forms' language.
    if (HasWindows()) {
        auto* messaging = new TkelUserMessaging(&MessageForms(), nullptr, nullptr);
        messaging->FormTexts = DutchMessageFormTexts();
        SetUserMessaging(messaging);
        InstallQtDutch();
    }
    // Status lines in the status window.
    KvWindows().StatusLine = [](const std::string& Line) {
        if (!HasWindows())
            return false;
        LogStatus(Line);
        return true;
    };
}

void payrollGuiFinalize()
{
    if (initCount == 0 || --initCount > 0)
        return;
    KvWindows().StatusLine = nullptr;
    FreeStatusWindow();
    // Gone with the application when that ended first.
    delete QtDutch().data();
    if (UserMessaging() && UserMessaging()->Dialogs() == &MessageForms())
        SetUserMessaging(new TkelUserMessaging(nullptr, nullptr, nullptr));
    UnregisterFormClass("Tfrmprofiling");
    UnregisterWizardClasses();
    FreeGridStyles();
    payrollServicesFinalize();
}
