// The designer of design reports: a plain definition editor. The definition's
// XML text is edited as text; saving loads it as a check first and then runs
// the design report's designer save (SaveDesignedReport: the catalogue row it
// edits, or a new row after the properties dialog).
#pragma once

#include "Frm_KorVaneOkCancel.h"

#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;
class TDMKVDesignReport;

class TfrmDesignReportEditor : public TFrmKorvaneOkCancel {
    Q_OBJECT
public:
    // Module must outlive the editor (EditDesignedReport keeps it so).
    explicit TfrmDesignReportEditor(TDMKVDesignReport& Module, QWidget* Parent = nullptr);

    void FormCreate() override;
    void SetDefinition(const std::string& Definition);
    // Saves the text through the module. A text that is no definition, or a
    // failing save, shows its error under the text and answers false; a
    // cancelled properties dialog answers false without error.
    bool Save();

    QPlainTextEdit* memDefinition;
    QLabel* lblStatus;

private:
    TDMKVDesignReport& FModule;
};

// Shows the editor modally with Definition; answers true when a save
// succeeded before it closed.
bool EditDesignedReport(TDMKVDesignReport& Module, const std::string& Definition);
// Opens the catalogue row Id in the editor: its stored definition, saved back
// into that row (InCatalogue, EditedReportId). Answers as EditDesignedReport.
bool EditStoredReport(TDMKVDesignReport& Module, int32_t Id);
