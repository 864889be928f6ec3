// The program block of Verbatix: the services (EdStartup.h), then the forms
// in their fixed order, then the main window's start-up continuation; at the
// end the forms go first and the services after them, in reverse order.
// The application object overrides notify, so that an exception that leaves
// any event handler is reported to the user instead of ending the program.
#pragma once

#include "EdMainController.h"
#include "EdStartup.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IEditorDialogs;
class TAboutForm;
class TGlobalsForm;
class TMainForm;
class TPreferencesForm;
class TAddRegionForm;
class TImportRegionsForm;
class TImportTranslationsForm;
class TTranslateIBDBForm;
class TRemoveRegionForm;
class TSplashForm;
class TkelQtTranslator;

// Runs Deliver; an exception that leaves it goes to the application's
// exception handler (rtl::HandleException: the user messaging's error
// dialog) and the event counts as not handled.
bool GuardedNotify(const std::function<bool()>& Deliver);

class TVerbatixApplication : public QApplication {
public:
    TVerbatixApplication(int& Argc, char** Argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};

class TVerbatixProgram {
public:
    // Services and forms; ProgramFile gives the about box its build code.
    TVerbatixProgram(const TStartupOptions& Options, IEditorDialogs& Dialogs, TDocumentKinds Kinds,
                     const std::string& ProgramFile);
    ~TVerbatixProgram();
    TVerbatixProgram(const TVerbatixProgram&) = delete;
    TVerbatixProgram& operator=(const TVerbatixProgram&) = delete;

    // The main window's start-up continuation, with the files to open.
    void StartUp(const std::vector<std::string>& Files);

    TMainForm* MainForm() const { return FMainForm.get(); }
    TSplashForm* SplashForm() const { return FSplashForm.get(); }
    TGlobalsForm* GlobalsForm() const { return FGlobalsForm.get(); }
    TAboutForm* AboutForm() const { return FAboutForm.get(); }
    TPreferencesForm* PreferencesForm() const { return FPreferencesForm.get(); }
    TAddRegionForm* AddRegionForm() const { return FAddRegionForm.get(); }
    TRemoveRegionForm* RemoveRegionForm() const { return FRemoveRegionForm.get(); }
    TImportRegionsForm* ImportRegionsForm() const { return FImportRegionsForm.get(); }
    TTranslateIBDBForm* TranslateIBDBForm() const { return FTranslateIBDBForm.get(); }
    TImportTranslationsForm* ImportTranslationsForm() const { return FImportTranslationsForm.get(); }
    const std::string& ApplicationTitle() const;

private:
    std::unique_ptr<TServices> FServices;
    std::unique_ptr<TkelQtTranslator> FQtTranslator;
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TSplashForm> FSplashForm;
    std::unique_ptr<TGlobalsForm> FGlobalsForm;
    std::unique_ptr<TAboutForm> FAboutForm;
    std::unique_ptr<TPreferencesForm> FPreferencesForm;
    std::unique_ptr<TRemoveRegionForm> FRemoveRegionForm;
    std::unique_ptr<TImportRegionsForm> FImportRegionsForm;
    std::unique_ptr<TTranslateIBDBForm> FTranslateIBDBForm;
    std::unique_ptr<TImportTranslationsForm> FImportTranslationsForm;
    std::unique_ptr<TAddRegionForm> FAddRegionForm;  // made by the start-up continuation
};
