// The editor's dialogs seam: every file, font and modal dialog of the editor's
// windows goes through IEditorDialogs, so that a test answers them from a
// script and no test ever waits on a window. Messages go through the user
// messaging (TMessages).
#pragma once

#include "EdDocument.h"

#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;
struct TTranslationsFont;

class IEditorDialogs {
public:
    // The open dialog (several files, each must exist): the names chosen, in
    // order; none when cancelled. FilterIndex is 1-based.
    virtual std::vector<std::string> OpenFiles(QWidget* Parent, const std::string& Filter, int FilterIndex) = 0;
    // The save dialog (see IDocumentHost::TSaveDialog).
    virtual bool SaveFile(QWidget* Parent, IDocumentHost::TSaveDialog& Dialog) = 0;
    // The font dialog preset with Font; true and Font changed on OK.
    virtual bool ChooseFont(QWidget* Parent, TTranslationsFont& Font) = 0;
    // Shows one of the editor's own dialogs modally; its result code.
    virtual int ExecModal(QDialog& Dialog) = 0;

protected:
    ~IEditorDialogs() = default;
};

// The real dialogs.
class TQtEditorDialogs : public IEditorDialogs {
public:
    std::vector<std::string> OpenFiles(QWidget* Parent, const std::string& Filter, int FilterIndex) override;
    bool SaveFile(QWidget* Parent, IDocumentHost::TSaveDialog& Dialog) override;
    bool ChooseFont(QWidget* Parent, TTranslationsFont& Font) override;
    int ExecModal(QDialog& Dialog) override;
};

// Dialogs answered from a script, for tests: each call takes the next answer
// of its kind; a call with none left fails the test's Done() and cancels.
class TScriptedEditorDialogs : public IEditorDialogs {
public:
    std::deque<std::vector<std::string>> OpenAnswers;
    std::deque<std::function<bool(IDocumentHost::TSaveDialog&)>> SaveAnswers;
    std::deque<std::function<bool(TTranslationsFont&)>> FontAnswers;
    // Runs with the dialog shown (visible, offscreen) and answers its result.
    std::deque<std::function<int(QDialog&)>> ModalAnswers;

    std::vector<std::string> Requests;  // "open", "save:<proposed name>", "font", "modal:<objectName>"
    std::vector<std::string> Failures;
    bool Done() const
    {
        return Failures.empty() && OpenAnswers.empty() && SaveAnswers.empty() && FontAnswers.empty() &&
               ModalAnswers.empty();
    }

    std::vector<std::string> OpenFiles(QWidget* Parent, const std::string& Filter, int FilterIndex) override;
    bool SaveFile(QWidget* Parent, IDocumentHost::TSaveDialog& Dialog) override;
    bool ChooseFont(QWidget* Parent, TTranslationsFont& Font) override;
    int ExecModal(QDialog& Dialog) override;
};
