#include "RDBForm.h"

#include "EdGlobals.h"
#include "EdMainController.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "RDBRegionFrame.h"
#include "SysUtils.h"
#include "kelQtComponent.h"
#include "kelTranslate.h"

#include <QTabWidget>
#include <QVBoxLayout>

TRDBForm::TRDBForm(TMainController& Controller, QWidget* Parent)
    : TMDIChildForm(Controller, dkRegionDatabase, Parent), FController(Controller)
{
    setObjectName("RDBForm");
    setWindowTitle(Q(Tr("Region Database")));
    auto* layout = new QVBoxLayout(this);
    pcRDB = new QTabWidget(this);
    pcRDB->setObjectName("pcRDB");
    layout->addWidget(pcRDB, 1);
    RDBRegionFrame = new TRDBRegionFrame();
    tsRegions = RDBRegionFrame;
    pcRDB->addTab(RDBRegionFrame, Q(Tr("&Regions")));
    RDBExamplesFrame = new TRDBExamplesFrame(this);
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
    TMDIChildForm::Init(FileName);
    if (GTranslator)
        GTranslator->Translate(QtComponent(this));
    FModel = std::make_unique<TRDBModel>(FileName, this, Database);
    RDBExamplesFrame->Init(FModel.get());
    RDBRegionFrame->Init(FModel.get());
    FModel->AddView(RDBExamplesFrame);
    FModel->AddView(RDBRegionFrame);
    pcRDB->setCurrentWidget(tsRegions);
}

bool TRDBForm::DoSave(const std::string& FileName)
{
    TMainController::TBusyScope busy(FController, rtl::Format(Tr("Saving region database '%s'..."), {FileName}));
    FModel->Save(rcsDocument, FileName);
    return true;
}

void TRDBForm::SetUIEnabled(bool Enabled)
{
    RDBRegionFrame->SetControlsEnabled(Enabled && FModel && FModel->CurrentRegion());
}

bool TRDBForm::ExecuteCommand(const std::string& Action)
{
    if (Action == "actRDBRegionAddSupportedTimeZone")
        RDBRegionFrame->AddSupportedTimeZone();
    else if (Action == "actRDBRegionPopupRemoveSelectedTimeZone")
        RDBRegionFrame->RemoveSelectedTimeZone();
    else
        return false;
    return true;
}

bool TRDBForm::CommandEnabled(const std::string& Action) const
{
    // Region add, remove and import stay disabled until their dialogs exist.
    if (Action == "actRDBRegionPopupRemoveSelectedTimeZone")
        return RDBRegionFrame->RemoveSelectedTimeZoneEnabled();
    return false;
}
