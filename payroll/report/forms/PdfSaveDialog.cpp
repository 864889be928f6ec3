#include "PdfSaveDialog.h"

#include "GuiText.h"
#include "KvMessages.h"

#include <QFileDialog>
#include <QPointer>

void SetUpPdfSaveDialog(QFileDialog& Dialog, const std::string& Proposed)
{
    Dialog.setWindowTitle(QtStr(TranslateText("PDF-bestand opslaan")));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters({QtStr(TranslateText("PDF-document")) + QStringLiteral(" (*.pdf)"),
                           QtStr(TranslateText("Alle bestanden")) + QStringLiteral(" (*)")});
    Dialog.selectFile(QtStr(Proposed));
}

bool AskPdfSaveFileName(QWidget* Parent, std::string& FileName)
{
    // The parent may go while the dialog runs its own event loop.
    QPointer<QFileDialog> dialog = new QFileDialog(Parent);
    SetUpPdfSaveDialog(*dialog, FileName);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    const QString chosen = dialog->selectedFiles().value(0);
    delete dialog;
    if (!accepted || chosen.isEmpty())
        return false;
    FileName = StdStr(chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? chosen
                                                                                    : chosen + QStringLiteral(".pdf"));
    return true;
}
