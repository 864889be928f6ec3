/*
 * Implements the two dialog seams. TQtEditorDialogs opens real Qt file and font dialogs and
 * converts between the editor's byte strings and QString. TScriptedEditorDialogs logs each request
 * in Requests and answers it from the front of the matching queue. When a scripted call finds its
 * queue empty, it records a failure and returns the cancel result, so a test checks Requests and
 * Done() afterwards instead of waiting on a window.
 */
#include "EdDialogs.h"

#include "EdQt.h"
#include "EdSettings.h"

#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>

std::vector<std::string> TQtEditorDialogs::OpenFiles(QWidget* Parent, const std::string& Filter, int FilterIndex)
{
    QFileDialog dialog(Parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList filters = QtFilters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. An index outside 1..filter count selects nothing, so the dialog
    // keeps its own choice of filter.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    std::vector<std::string> names;
    if (dialog.exec() != QDialog::Accepted)
        return names;
    for (const QString& name : dialog.selectedFiles())
        names.push_back(S(name));
    return names;
}

bool TQtEditorDialogs::SaveFile(QWidget* Parent, IDocumentHost::TSaveDialog& Dialog)
{
    QFileDialog dialog(Parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters = QtFilters(Dialog.Filter);
    dialog.setNameFilters(filters);
    if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[Dialog.FilterIndex - 1]);
    if (!Dialog.InitialDir.empty())
        dialog.setDirectory(Q(Dialog.InitialDir));
    dialog.selectFile(Q(Dialog.ProposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Dialog.FileName = S(dialog.selectedFiles().front());
    // The chosen filter is turned back into a 1-based index. indexOf gives -1 for a filter that is
    // not in the list, so the result is then 0.
    Dialog.FilterIndex = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

bool TQtEditorDialogs::ChooseFont(QWidget* Parent, TTranslationsFont& Font)
{
    bool ok = false;
    // ok stays false when the dialog is cancelled, and Font is then left untouched.
    QFont chosen = QFontDialog::getFont(&ok, ToQFont(Font), Parent);
    if (ok)
        FromQFont(chosen, Font);
    return ok;
}

int TQtEditorDialogs::ExecModal(QDialog& Dialog)
{
    return Dialog.exec();
}

std::vector<std::string> TScriptedEditorDialogs::OpenFiles(QWidget*, const std::string&, int)
{
    Requests.push_back("open");
    if (OpenAnswers.empty()) {
        Failures.push_back("unexpected open dialog");
        return {};
    }
    std::vector<std::string> answer = OpenAnswers.front();
    OpenAnswers.pop_front();
    return answer;
}

bool TScriptedEditorDialogs::SaveFile(QWidget*, IDocumentHost::TSaveDialog& Dialog)
{
    Requests.push_back("save:" + Dialog.ProposedName);
    if (SaveAnswers.empty()) {
        Failures.push_back("unexpected save dialog");
        return false;
    }
    auto answer = SaveAnswers.front();
    SaveAnswers.pop_front();
    return answer(Dialog);
}

bool TScriptedEditorDialogs::ChooseFont(QWidget*, TTranslationsFont& Font)
{
    Requests.push_back("font");
    if (FontAnswers.empty()) {
        Failures.push_back("unexpected font dialog");
        return false;
    }
    auto answer = FontAnswers.front();
    FontAnswers.pop_front();
    return answer(Font);
}

int TScriptedEditorDialogs::ExecModal(QDialog& Dialog)
{
    Requests.push_back("modal:" + S(Dialog.objectName()));
    if (ModalAnswers.empty()) {
        Failures.push_back("unexpected modal dialog " + S(Dialog.objectName()));
        return QDialog::Rejected;
    }
    auto answer = ModalAnswers.front();
    ModalAnswers.pop_front();
    // The dialog is visible while the answer runs, so the answer can work on shown widgets. It is
    // hidden again before the result is returned.
    Dialog.show();
    int result = answer(Dialog);
    Dialog.hide();
    return result;
}
