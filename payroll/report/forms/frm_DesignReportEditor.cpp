/*
 * Lets the user edit a designed report's definition as plain text in a modal OK/Cancel form and
 * hand it to TDMKVDesignReport for saving. The Ok button, relabelled Save, calls Save, which
 * passes the text to SaveDesignedReport and shows any thrown error in a red label under the text.
 * The form closes only when that call answers true. EditDesignedReport builds, fills and shows the
 * form, and EditStoredReport first marks the module as editing catalogue row Id.
 */
#include "frm_DesignReportEditor.h"

#include "DMKVDesignReport.h"
#include "SlotGuard.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

TfrmDesignReportEditor::TfrmDesignReportEditor(TDMKVDesignReport& Module, QWidget* Parent)
    : TFrmKorvaneOkCancel(Parent), FModule(Module)
{
    setObjectName("frmDesignReportEditor");
    setWindowTitle("Report definition");
    auto* layout = new QVBoxLayout(Content());
    memDefinition = new QPlainTextEdit(Content());
    memDefinition->setObjectName("memDefinition");
    memDefinition->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memDefinition->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memDefinition);
    lblStatus = new QLabel(Content());
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    lblStatus->setStyleSheet("color: #b00000");
    layout->addWidget(lblStatus);
    btnOk->setText("Save");
    btnCancel->setText("Close");
    // Ok saves; the editor closes only when the save succeeded.
    disconnect(btnOk, nullptr, this, nullptr);
    gui::GuardedConnect(btnOk, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
    resize(760, 560);
}

void TfrmDesignReportEditor::FormCreate()
{
    TFrmKorvaneOkCancel::FormCreate();
    SetHtml("Report definition", "The report's definition as XML text. Saving checks it first.");
}

void TfrmDesignReportEditor::SetDefinition(const std::string& Definition)
{
    memDefinition->setPlainText(QString::fromStdString(Definition));
    lblStatus->clear();
}

bool TfrmDesignReportEditor::Save()
{
    // Cleared first so an error from an earlier attempt does not stay after a successful save.
    lblStatus->clear();
    try {
        return FModule.SaveDesignedReport(memDefinition->toPlainText().toStdString());
    } catch (const std::exception& E) {
        lblStatus->setText(QString::fromStdString(E.what()));
        return false;
    }
}

bool EditDesignedReport(TDMKVDesignReport& Module, const std::string& Definition)
{
    // The deleter DestroyForm releases the form on every way out of this function, including an
    // exception from ShowModal.
    std::unique_ptr<TfrmDesignReportEditor, void (*)(TFrmKorVane*)> editor(
        CreateForm<TfrmDesignReportEditor>(Module), DestroyForm);
    editor->SetDefinition(Definition);
    return editor->ShowModal() == QDialog::Accepted;
}

bool EditStoredReport(TDMKVDesignReport& Module, int32_t Id)
{
    // Set before the editor opens, so the module already holds the catalogue row when Save calls
    // it.
    Module.InCatalogue = true;
    Module.EditedReportId = Id;
    return EditDesignedReport(Module, Module.StoredDefinition(Id));
}
