#include "PdfSaveDialog.h"

#include "GuiText.h"
#include "KvMessages.h"

#include <QFileDialog>
#include <QPointer>
#include <QSplitter>

#include <algorithm>

void SetUpPdfSaveDialog(QFileDialog& Dialog, const std::string& Proposed)
{
    Dialog.setWindowTitle(QtStr(TranslateText("PDF-bestand opslaan")));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters({QtStr(TranslateText("PDF-document")) + QStringLiteral(" (*.pdf)"),
                           QtStr(TranslateText("Alle bestanden")) + QStringLiteral(" (*)")});
    // A name typed without an extension becomes a .pdf file; the dialog asks
    // about overwriting that file, not the name as typed.
    Dialog.setDefaultSuffix(QStringLiteral("pdf"));
    Dialog.selectFile(QtStr(Proposed));
    // Qt's own dialog opens its list of places too narrow for their names
    // ("Computer" is cut) and its file list too narrow for its Dutch column
    // headers; the native dialogs have no such splitter.
    Dialog.resize(std::max(Dialog.width(), 780), Dialog.height());
    if (auto* places = Dialog.findChild<QSplitter*>()) {
        const int width = Dialog.width();
        places->setSizes({width / 5, width - width / 5});
    }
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
    FileName = StdStr(chosen);
    return true;
}
