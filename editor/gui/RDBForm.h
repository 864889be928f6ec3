// The window of a region-database document: the region and time-zone pages
// over the document's model, with the examples below. The model is the only writer
// of the database; the frames are its views.
#pragma once

#include "MDIChildForm.h"
#include "RDBModel.h"

#include <memory>

class QTabWidget;
class TMainController;
class TRDBExamplesFrame;
class TRDBRegionFrame;
class TRDBTimeZoneFrame;

class TRDBForm : public TMDIChildForm {
    Q_OBJECT
public:
    TRDBForm(TMainController& Controller, QWidget* Parent = nullptr);
    ~TRDBForm() override;

    // Opens FileName with Database (read by the caller; the model owns it),
    // or, with neither, starts an empty database.
    void Init(const std::string& FileName, TRDBEx* Database);

    bool DoSave(const std::string& FileName) override;
    void BeforeClose() override {}
    void SetUIEnabled(bool Enabled) override;
    bool ExecuteCommand(const std::string& Action) override;
    bool CommandEnabled(const std::string& Action) const override;

    // The region commands of the main window, through the region dialogs.
    void actRegionAddExecute();
    void actRegionRemoveExecute();
    void actRegionImportExecute();

    TRDBModel* Model() const { return FModel.get(); }
    QTabWidget* pcRDB;
    QWidget* tsRegions;
    QWidget* tsTimeZones;
    TRDBRegionFrame* RDBRegionFrame;
    TRDBTimeZoneFrame* RDBTimeZoneFrame;
    TRDBExamplesFrame* RDBExamplesFrame;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Gives the frames' buttons the main window's commands they stand for.
    void BindMainActions();

    TMainController& FController;
    bool FActionsBound = false;
    std::unique_ptr<TRDBModel> FModel;
};
