/*
 * Builds and tears down the editor's Qt program. The constructor installs the translator, fills in
 * the default document kinds and the translate-database action where the caller left them empty,
 * and hands the kinds to the main window. It then creates the forms, wires their busy and idle
 * hooks to the main controller, and publishes some of them through globals. The kinds' lambdas
 * read the form members only when they are called, so they depend on the constructor having
 * finished. The destructor clears the globals, releases the forms, and only then removes the
 * translator and frees the services.
 */
#include "VerbatixProgram.h"

#include "AboutForm.h"
#include "EdDialogs.h"
#include "EdGlobals.h"
#include "GlobalsForm.h"
#include "ImportTranslationsForm.h"
#include "MainForm.h"
#include "MessageSeam.h"
#include "PreferencesForm.h"
#include "RDBForm.h"
#include "TDBForm.h"
#include "TranslateIBDBForm.h"
#include "RegionDialogs.h"
#include "kelQtTranslator.h"
#include "kelTranslate.h"

#include <exception>
#include <memory>
#include <stdexcept>

TVerbatixApplication::TVerbatixApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TVerbatixApplication::notify(QObject* Receiver, QEvent* Event)
{
    // Every event delivered through this application passes through GuardedNotify, so one throwing
    // handler does not end the event loop.
    return GuardedNotify([&] { return QApplication::notify(Receiver, Event); });
}

bool GuardedNotify(const std::function<bool()>& Deliver)
{
    try {
        return Deliver();
    } catch (const std::exception& e) {
        rtl::HandleException(e);
    } catch (...) {
        rtl::HandleException(std::runtime_error("Unknown exception"));
    }
    // Reached only after an exception has been handled; the event then counts as not handled.
    return false;
}

TVerbatixProgram::TVerbatixProgram(const TStartupOptions& Options, IEditorDialogs& Dialogs, TDocumentKinds Kinds,
                                   const std::string& ProgramFile)
    : FServices(std::make_unique<TServices>(Options))
{
    FQtTranslator = std::make_unique<TkelQtTranslator>(GTranslator);
    // Installed before any form exists, and the destructor removes it only after all forms have
    // been released.
    QCoreApplication::installTranslator(FQtTranslator.get());
    // The region-database window, unless the caller brings its own.
    if (!Kinds.OpenRDB && !Kinds.NewRDB) {
        // The form stays in the unique_ptr until AddDocument returns, so a throw in Init or
        // AddDocument deletes it instead of leaking it.
        auto window = [this](const std::string& FileName, TRDBEx* Database) {
            auto form = std::make_unique<TRDBForm>(FMainForm->Controller());
            form->Init(FileName, Database);
            FMainForm->AddDocument(form.get());
            return form.release();
        };
        Kinds.OpenRDB = [window](const std::string& FileName, TkelLog* Log) -> TDocumentController* {
            // Raises when the file is no region database.
            auto* database = rtl::New<TRDBEx>(FileName, Log);
            // Held until the window's model holds it, so that a failure on the
            // way frees it exactly once.
            TObjectItemAddRef(database);
            try {
                TDocumentController* form = window(FileName, database);
                // The extra reference is dropped on both paths, leaving the database to whatever
                // the form took on.
                TObjectItemRelease(database);
                return form;
            } catch (...) {
                TObjectItemRelease(database);
                throw;
            }
        };
        Kinds.NewRDB = [window](const std::string& Caption) -> TDocumentController* {
            // An empty file name and no database give a blank window, whose caption is set
            // afterwards.
            TRDBForm* form = window("", nullptr);
            form->SetCaption(Caption);
            return form;
        };
    }
    // The translation-database window, unless the caller brings its own.
    AddTranslationDocumentKinds(Kinds, Dialogs, [this, &Dialogs](const std::string& FileName, TTDBEx* Database) {
        auto form = std::make_unique<TTDBForm>(FMainForm->Controller(), Dialogs, FGlobalsForm.get());
        form->Init(FileName, Database);
        FMainForm->AddDocument(form.get());
        return form.release();
    });
    // The translate-database wizard, unless the caller brings its own.
    if (!Kinds.TranslateDatabase)
        Kinds.TranslateDatabase = [this, &Dialogs](const std::string& FileName) {
            // Prepare resets the wizard for this file before each modal run, so a second run does
            // not carry over the previous one's state.
            FTranslateIBDBForm->Prepare(FileName);
            Dialogs.ExecModal(*FTranslateIBDBForm);
        };
    // The kinds are moved in only after every default has been filled, because the main window
    // keeps its own copy.
    FMainForm = std::make_unique<TMainForm>(Dialogs, std::move(Kinds));
    FSplashForm = std::make_unique<TSplashForm>(Options.Version, ProgramFile);
    FGlobalsForm = std::make_unique<TGlobalsForm>();
    FAboutForm = std::make_unique<TAboutForm>(Options.Version, ProgramFile, FMainForm.get());
    FPreferencesForm = std::make_unique<TPreferencesForm>(*GSettings, FMainForm.get());
    FRemoveRegionForm = std::make_unique<TRemoveRegionForm>(FMainForm.get());
    FImportRegionsForm = std::make_unique<TImportRegionsForm>(Dialogs, FMainForm.get());
    FTranslateIBDBForm = std::make_unique<TTranslateIBDBForm>(Dialogs, FMainForm.get());
    FTranslateIBDBForm->OnBusy = [this](const std::string& Text) { FMainForm->Controller().SetBusy(Text); };
    FTranslateIBDBForm->OnIdle = [this] { FMainForm->Controller().SetIdle(); };
    FImportTranslationsForm = std::make_unique<TImportTranslationsForm>(Dialogs, FGlobalsForm.get(), FMainForm.get());
    FImportTranslationsForm->OnBusy = [this](const std::string& Text) { FMainForm->Controller().SetBusy(Text); };
    FImportTranslationsForm->OnIdle = [this] { FMainForm->Controller().SetIdle(); };
    FImportTranslationsForm->OnVisibilityChanged = [this] { FMainForm->UpdateActions(); };
    FImportTranslationsForm->SetCommands(FMainForm->Action("actImportTranslationsPopupSentencesRemoveSentences"),
                                         FMainForm->Action("actImportTranslationsPopupSentencesShowStatusColumns"),
                                         FMainForm->Menu("dxBarPopupImportTDBGrid"));
    // These globals point into forms owned here; the destructor clears GRegionDialogs before any
    // form is released.
    GImportTranslationsForm = FImportTranslationsForm.get();
    GRegionDialogs.Seam = &Dialogs;
    GRegionDialogs.RemoveRegion = FRemoveRegionForm.get();
    GRegionDialogs.ImportRegions = FImportRegionsForm.get();
    FMainForm->hide();
    TMainForm::TForms forms;
    forms.Preferences = FPreferencesForm.get();
    forms.About = FAboutForm.get();
    forms.Splash = FSplashForm.get();
    forms.Globals = FGlobalsForm.get();
    forms.ImportTranslations = FImportTranslationsForm.get();
    forms.ToTranslate = {FPreferencesForm.get(), FSplashForm.get(), FAboutForm.get(), FRemoveRegionForm.get(),
                         FImportRegionsForm.get(), FTranslateIBDBForm.get(), FImportTranslationsForm.get()};
    // The add-region form is made only when the main window calls this, and until then
    // AddRegionForm() returns null.
    forms.CreateLateForms = [this] {
        FAddRegionForm = std::make_unique<TAddRegionForm>(FMainForm.get());
        GRegionDialogs.AddRegion = FAddRegionForm.get();
    };
    FMainForm->SetForms(forms);
}

TVerbatixProgram::~TVerbatixProgram()
{
    // Clearing the globals first stops any lookup through them from reaching a form that is about
    // to be freed.
    GRegionDialogs = TRegionDialogs();
    FAddRegionForm.reset();
    FImportTranslationsForm.reset();
    FTranslateIBDBForm.reset();
    FImportRegionsForm.reset();
    FRemoveRegionForm.reset();
    FPreferencesForm.reset();
    FAboutForm.reset();
    FGlobalsForm.reset();
    FSplashForm.reset();
    // The main window goes last among the forms, because the other forms were created with it as
    // their parent.
    FMainForm.reset();
    QCoreApplication::removeTranslator(FQtTranslator.get());
    FQtTranslator.reset();
    FServices.reset();
}

void TVerbatixProgram::StartUp(const std::vector<std::string>& Files)
{
    FMainForm->StartUp(Files);
}

const std::string& TVerbatixProgram::ApplicationTitle() const
{
    return FServices->ApplicationTitle();
}
