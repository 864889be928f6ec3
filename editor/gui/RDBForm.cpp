/*
 * Shows a region database as a document window: a tab widget holds the regions and time-zone
 * frames, with an examples frame below it. Init creates the TRDBModel, initialises each frame with
 * it and registers all three as its views; the destructor clears those views. The main window's
 * commands reach the form by action name through ExecuteCommand and CommandEnabled, and on first
 * show the frames' buttons and the period list are bound to the main window's actions. Adding,
 * removing and importing regions run dialogs from GRegionDialogs through its Seam and pass the
 * results to the model.
 */
#include "RDBForm.h"

#include "EdDialogs.h"
#include "EdGlobals.h"
#include "EdMainController.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "RDBRegionFrame.h"
#include "RDBTimeZoneFrame.h"
#include "RegionDialogs.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "kelQtComponent.h"
#include "kelRegion.h"
#include "kelSets.h"
#include "kelTranslate.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TRDBForm::TRDBForm(TMainController& Controller, QWidget* Parent)
    : TMDIChildForm(Controller, dkRegionDatabase, Parent), FController(Controller)
{
    setObjectName("RDBForm");
    setWindowTitle(Q(Tr("Region Database")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pcRDB = new QTabWidget(this);
    pcRDB->setObjectName("pcRDB");
    layout->addWidget(pcRDB, 1);
    RDBRegionFrame = new TRDBRegionFrame();
    // tsRegions and tsTimeZones point to the same objects as the frames; they serve as page
    // identities in the tab checks.
    tsRegions = RDBRegionFrame;
    // addTab reparents the parentless frame into the tab widget, which then owns it.
    pcRDB->addTab(RDBRegionFrame, Q(Tr("&Regions")));
    RDBTimeZoneFrame = new TRDBTimeZoneFrame();
    tsTimeZones = RDBTimeZoneFrame;
    pcRDB->addTab(RDBTimeZoneFrame, Q(Tr("&Timezones")));
    // Shown, the time-zone page enables its period editors by its selection.
    gui::GuardedConnect(pcRDB, &QTabWidget::currentChanged, this, [this] {
        if (pcRDB->currentWidget() == tsTimeZones)
            RDBTimeZoneFrame->UpdateDSTEditors();
    });
    RDBExamplesFrame = new TRDBExamplesFrame(this);
    // The examples frame is added after the tab widget with no stretch, so it stays below the
    // tabs, which take the spare height.
    layout->addWidget(RDBExamplesFrame);
}

TRDBForm::~TRDBForm()
{
    // The frames die with the window; the model must not tell them any more.
    if (FModel)
        FModel->ClearViews();
}

void TRDBForm::Init(const std::string& FileName, TRDBEx* Database)
{
    // The base Init and the translation run before the model exists, so the frames are translated
    // before they are given any data.
    TMDIChildForm::Init(FileName);
    if (GTranslator)
        GTranslator->Translate(QtComponent(this));
    FModel = std::make_unique<TRDBModel>(FileName, this, Database);
    RDBExamplesFrame->Init(FModel.get());
    RDBRegionFrame->Init(FModel.get());
    RDBTimeZoneFrame->Init(FModel.get());
    // Each frame receives the model through Init before it is registered as a view, so it already
    // holds the model when the first view notification arrives.
    FModel->AddView(RDBExamplesFrame);
    FModel->AddView(RDBRegionFrame);
    FModel->AddView(RDBTimeZoneFrame);
    pcRDB->setCurrentWidget(tsRegions);
}

bool TRDBForm::DoSave(const std::string& FileName)
{
    // The busy scope lasts until the save returns; the method returns true whenever Save returns.
    TMainController::TBusyScope busy(FController, rtl::Format(Tr("Saving region database '%s'..."), {FileName}));
    FModel->Save(rcsDocument, FileName);
    return true;
}

void TRDBForm::SetUIEnabled(bool Enabled)
{
    // Each frame's controls are enabled only when the form is enabled, Init has created the model,
    // and the frame has a current region or time zone.
    RDBRegionFrame->SetControlsEnabled(Enabled && FModel && FModel->CurrentRegion());
    RDBTimeZoneFrame->SetControlsEnabled(Enabled && FModel && FModel->CurrentTimeZone());
    if (Enabled)
        RDBTimeZoneFrame->UpdateDSTEditors();
}

bool TRDBForm::ExecuteCommand(const std::string& Action)
{
    // Names this form does not handle give false, so the caller knows the command was not taken
    // here.
    if (Action == "actRegionAdd")
        actRegionAddExecute();
    else if (Action == "actRegionRemove")
        actRegionRemoveExecute();
    else if (Action == "actRegionImport")
        actRegionImportExecute();
    else if (Action == "actRDBRegionAddSupportedTimeZone")
        RDBRegionFrame->AddSupportedTimeZone();
    else if (Action == "actRDBRegionPopupRemoveSelectedTimeZone")
        RDBRegionFrame->RemoveSelectedTimeZone();
    else if (Action == "actRDBTimeZonePopupAddDSTChange")
        RDBTimeZoneFrame->actRDBTimeZonePopupAddDSTChangeExecute();
    else if (Action == "actRDBTimeZonePopupRemoveDSTChange")
        RDBTimeZoneFrame->actRDBTimeZonePopupRemoveDSTChangeExecute();
    else if (Action == "actRDBTimeZoneAddTimeZone")
        RDBTimeZoneFrame->actRDBTimeZoneAddTimeZoneExecute();
    else if (Action == "actRDBTimeZoneRemoveTimeZone")
        RDBTimeZoneFrame->actRDBTimeZoneRemoveTimeZoneExecute();
    else
        return false;
    return true;
}

bool TRDBForm::CommandEnabled(const std::string& Action) const
{
    // Only the four removal commands are answered here; any other name, including the add and
    // import commands, gets false.
    if (Action == "actRegionRemove")
        return RDBRegionFrame->RemoveRegionEnabled();
    if (Action == "actRDBRegionPopupRemoveSelectedTimeZone")
        return RDBRegionFrame->RemoveSelectedTimeZoneEnabled();
    if (Action == "actRDBTimeZonePopupRemoveDSTChange")
        return RDBTimeZoneFrame->RemoveDSTChangeEnabled();
    if (Action == "actRDBTimeZoneRemoveTimeZone")
        return RDBTimeZoneFrame->RemoveTimeZoneEnabled();
    return false;
}

void TRDBForm::showEvent(QShowEvent* Event)
{
    TMDIChildForm::showEvent(Event);
    BindMainActions();
}

void TRDBForm::BindMainActions()
{
    // Shown, the window is in the main window, whose actions it can find.
    if (FActionsBound)
        return;
    // FActionsBound limits the binding to the first show, so later shows do not add the popup
    // actions a second time.
    FActionsBound = true;
    const std::pair<QToolButton*, const char*> buttons[] = {
        {RDBRegionFrame->btnAddRegion, "actRegionAdd"},
        {RDBRegionFrame->btnRemoveRegion, "actRegionRemove"},
        {RDBTimeZoneFrame->btnAddTimeZone, "actRDBTimeZoneAddTimeZone"},
        {RDBTimeZoneFrame->btnRemoveTimeZone, "actRDBTimeZoneRemoveTimeZone"},
    };
    for (const auto& [button, name] : buttons)
        if (auto* action = window()->findChild<QAction*>(name))
            button->setDefaultAction(action);
    // The period list's popup menu: the main window's period commands.
    for (const char* name : {"actRDBTimeZonePopupAddDSTChange", "actRDBTimeZonePopupRemoveDSTChange"})
        if (auto* action = window()->findChild<QAction*>(name))
            RDBTimeZoneFrame->cxlvDSTPeriods->addAction(action);
}

void TRDBForm::actRegionAddExecute()
{
    TAddRegionForm* dialog = GRegionDialogs.AddRegion;
    if (!dialog || !GRegionDialogs.Seam)
        return;
    // The dialog sees the model's regions only during its modal run; the pointer is cleared
    // whatever the result.
    dialog->Regions = FModel->Regions();
    const int result = GRegionDialogs.Seam->ExecModal(*dialog);
    dialog->Regions = nullptr;
    if (result == QDialog::Accepted)
        AddNewRegion(*FModel, dialog->SelectedLanguageCode(), dialog->SelectedCountryCode());
}

void TRDBForm::actRegionRemoveExecute()
{
    TRemoveRegionForm* dialog = GRegionDialogs.RemoveRegion;
    if (!dialog || !GRegionDialogs.Seam)
        return;
    dialog->Prepare(FModel->Regions());
    if (GRegionDialogs.Seam->ExecModal(*dialog) == QDialog::Accepted) {
        std::vector<TkelRegion*> chosen;
        for (int32_t i = 0; i < dialog->Chosen->GetSize(); ++i)
            chosen.push_back(rtl::As<TkelRegion>(dialog->Chosen->GetElement(i)));
        RemoveRegions(*FModel, chosen);
    }
    // The dialog lets go of the regions, so that removed ones die now.
    dialog->Chosen->RemoveAll();
    dialog->Regions = nullptr;
}

void TRDBForm::actRegionImportExecute()
{
    TImportRegionsForm* wizard = GRegionDialogs.ImportRegions;
    if (!wizard || !GRegionDialogs.Seam)
        return;
    // Reset runs before each show, so every run starts from the wizard's reset state.
    wizard->Reset();
    if (GRegionDialogs.Seam->ExecModal(*wizard) != QDialog::Accepted)
        return;
    TMainController::TBusyScope busy(FController, Tr("Importing regions in current region database..."));
    TRegionImport import;
    import.Ask = [](int32_t Code, const std::string& Name) {
        return GMessages->ShowMessage(Code, "TRDBForm.actRegionImportExecute", {Name});
    };
    ImportRegions(*FModel, wizard->ChosenRegions(), import);
}
