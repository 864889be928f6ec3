// The library's OK/Cancel dialog: a white header with a title and a
// description, the dialog's own content in between, and "Ok" and "Annuleren"
// centred at the bottom.
#pragma once

#include "Frm_KorVane.h"

#include <string>

class QFrame;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class TwobHtmlPanel;

class TFrmKorvaneOkCancel : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TFrmKorvaneOkCancel(QWidget* Owner = nullptr);

    void FormCreate() override;
    // Ctrl+Enter in a button edit (a line edit with actions) triggers its first
    // action; answers whether the key was taken.
    bool ButtonEditKeyDown(QLineEdit* Edit, QKeyEvent* Key);
    // The header: Caption in bold, Description below it.
    void SetHtml(const std::string& Caption, const std::string& Description);
    // The dialog's content area between the header and the buttons.
    QWidget* Content() const { return FContent; }

    TwobHtmlPanel* pnlHeader;
    QFrame* pnlButtons;
    QFrame* bvBottom;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PlaceButtons();
    QWidget* FContent;
};

// The header markup of SetHtml.
std::string OkCancelHeaderHtml(const std::string& Caption, const std::string& Description);
