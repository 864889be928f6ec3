// The message forms: the dialogs that show a user message. A form is made from
// a dialog request (kelMessageDialogs.h), of which it keeps its own copy, and
// places its widgets from the form layout (kelMessageFormLayout.h).
//
// TMessageForm holds what both styles share: the icon, the read-only text
// box, the "never show again" box, a second check box and eleven buttons.
// TStdMessageForm adds a bold title line and a line above the buttons;
// TWinMessageForm shows the title in the window caption.
//
// Closing: a button click answers its button (a question's answer) and closes
// the form; Escape and the window's close button close it without an answer
// (mbtnCloseDlg). Answer() then holds the answer and the check boxes' states.
#pragma once

#include "kelMessageDialogs.h"
#include "kelMessageFormLayout.h"

#include <QDialog>
#include <QPixmap>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TMessageForm : public QDialog {
    Q_OBJECT
public:
    ~TMessageForm() override;

    const TkelMessageDialogRequest& Request() const { return FRequest; }
    const TkelMessageDialogAnswer& Answer() const { return FAnswer; }
    const TkelMessageFormLayout& Layout() const { return *FLayout; }
    // The focus button of a question.
    TkelButton FocusButton() const { return FRequest.FocusButton; }

    QLabel* imgIcon;
    QPlainTextEdit* memMessage;
    QCheckBox* chkNeverShowAgain;
    QCheckBox* chkAditionalOption;
    std::array<QPushButton*, kelFormButtonCount> Buttons;  // by tag
    QPushButton* ButtonOf(TkelButton Button) const;

    // The icons of the six kinds, 40 x 40, in kind order (from the style).
    static std::vector<QPixmap> imlIcons();

protected:
    // Makes the shared widgets with their designed texts and translates the form.
    explicit TMessageForm(const TkelMessageDialogRequest& Request);
    // Lays the form out for its style, places every widget and centres the
    // form on the active main window (the active window when it is a main
    // window, else the first visible main window).
    void ApplyLayout();

    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormShow();
    void FormKeyDown(QKeyEvent* Event);
    void FormClose();
    void BtnClick(int Tag);
    void memMessageEnter();
    void TranslateForm();
    void CentreOnMainWindow();

    TkelMessageDialogRequest FRequest;
    TkelMessageDialogAnswer FAnswer;
    TkelButton FChosen = mbtnUnknown;
    std::unique_ptr<TkelMessageFormLayout> FLayout;
};

class TStdMessageForm : public TMessageForm {
    Q_OBJECT
public:
    explicit TStdMessageForm(const TkelMessageDialogRequest& Request);

    QFrame* bvlButtons;
    QLabel* lblTitle;
};

class TWinMessageForm : public TMessageForm {
    Q_OBJECT
public:
    explicit TWinMessageForm(const TkelMessageDialogRequest& Request);
};

// A new form of the request's style; the caller owns it.
TMessageForm* NewMessageForm(const TkelMessageDialogRequest& Request);
