#include "PdfSaveDialog.h"

#include "GuiText.h"
#include "KvMessages.h"
#include "SysUtils.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>

#include <algorithm>

namespace {

class TPdfSaveDialog : public QFileDialog {
public:
    explicit TPdfSaveDialog(QWidget* Parent) : QFileDialog(Parent) {}

    // Save (or Enter): blanks at the ends of the name go, a name that does not
    // end in ".pdf" gets it, and only then does Qt's dialog look whether the
    // file exists. Qt itself keeps the blanks ("y.pdf " would become
    // "y.pdf .pdf") and adds a default suffix only to a name without any
    // dot, which would leave "Loonstrook 01.2013" without one.
    //
    // A name that is a folder opens it (Qt does). Qt would take a name in a
    // folder that does not exist, or a folder name without a file part
    // ("nieuw/", "map/" typed again inside "map"), as the file to save, and
    // the PDF could not be written: the dialog refuses it and stays open, as
    // it refuses a name that is only the extension (".pdf", which would be
    // saved as a hidden file without a name).
    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        const QFileInfo file(chosen);
        if (chosen.isEmpty() || file.isDir()) {
            QFileDialog::accept();  // Qt opens the folder
            return;
        }
        if (!QDir(file.absolutePath()).exists()) {
            Refuse(rtl::Format(TranslateText("De map \"%s\" bestaat niet. Kies een map die bestaat."),
                               {StdStr(QDir::toNativeSeparators(file.absolutePath()))}));
            return;
        }
        QString name = file.fileName().trimmed();
        if (name.isEmpty())
            return;  // blanks only: no file to save
        if (name.compare(QStringLiteral(".pdf"), Qt::CaseInsensitive) == 0) {
            Refuse(TranslateText("Typ een naam vóór \".pdf\": \".pdf\" alleen is geen bestandsnaam."));
            return;
        }
        if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
            name += QStringLiteral(".pdf");
        if (name != file.fileName())
            Choose(file.dir().filePath(name));
        QFileDialog::accept();
    }

private:
    // Says Why over the dialog, as Qt's own dialog says its refusals; the
    // dialog stays open with the name as typed.
    void Refuse(const std::string& Why) { QMessageBox::warning(this, windowTitle(), QtStr(Why)); }

    // Makes File the dialog's choice: its name field holds the choice unless
    // a row of its file list is selected, so the selection goes.
    void Choose(const QString& File)
    {
        const QFileInfo file(File);
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(file.absolutePath() == directory().absolutePath() ? file.fileName() : File);
        if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")); list && list->selectionModel())
            list->selectionModel()->clear();
    }
};

}  // namespace

QFileDialog* NewPdfSaveDialog(QWidget* Parent, const std::string& Proposed)
{
    auto* dialog = new TPdfSaveDialog(Parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowTitle(QtStr(TranslateText("PDF-bestand opslaan")));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QtStr(TranslateText("PDF-document")) + QStringLiteral(" (*.pdf)"),
                            QtStr(TranslateText("Alle bestanden")) + QStringLiteral(" (*)")});
    dialog->selectFile(QtStr(Proposed));
    // Qt's own dialog opens its list of places too narrow for their names
    // ("Computer" is cut) and its file list too narrow for its Dutch column
    // headers.
    dialog->resize(std::max(dialog->width(), 780), dialog->height());
    if (auto* places = dialog->findChild<QSplitter*>()) {
        const int width = dialog->width();
        places->setSizes({width / 5, width - width / 5});
    }
    return dialog;
}

bool AskPdfSaveFileName(QWidget* Parent, std::string& FileName)
{
    // The parent may go while the dialog runs its own event loop.
    QPointer<QFileDialog> dialog = NewPdfSaveDialog(Parent, FileName);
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
