// The edit form of one user account. The caller fills the fields, shows the
// form modally and reads the fields back; the form touches no database.
#pragma once

#include "Frm_KorVane.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TwobHtmlPanel;
namespace gui {
class TDateField;
}

class TFrmUsers : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TFrmUsers(QWidget* Owner = nullptr);

    // Disables what user 1 may not change when Protected, translates the texts
    // and copies the fields into the controls.
    void FormShow() override;
    // Copies the controls into the fields (a text or the language only where
    // the clerk changed what it showed); closes with OK unless the
    // account would leave the administration without an active login. A
    // birth date that is no date raises its refusal before any field is copied.
    void btnOkClick();
    // Every field's text fits its column; the first that does not is named in
    // a message and takes the focus.
    bool FieldsFit();

    // ---- the caller's fields
    int32_t UserId = 0;
    std::string Ident, FirstName, LastName, Description, Password;
    double BirthDate = 0;  // TDateTime; 0: none
    bool Active = false;
    bool Protected = false;
    int32_t LanguageIndex = 0;
    // Another active login account than the system account exists.
    bool AnotherActiveLogin = false;

    QLineEdit* EditUS_ID;
    QLineEdit* EditUS_IDENT;
    QLineEdit* EditUS_FIRST_NAME;
    QLineEdit* EditUS_LAST_NAME;
    QLineEdit* EditUS_DESCRIPTION;
    QLineEdit* Editpassword;
    gui::TDateField* DateEdit1;
    QCheckBox* EditUserActive;
    QComboBox* cbLanguage;
    TwobHtmlPanel* pnlHeader;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;

private:
    // The text controls with their fields, in one order.
    std::array<std::pair<QLineEdit*, std::string*>, 5> TextControls();

    // The texts and the list position that stand for the fields as they are:
    // what FormShow showed of them, or what an Ok copied into them. A control
    // that still shows that leaves its field as it is, byte for byte, also
    // where the control cannot show the field exactly (a text longer than the
    // control takes, bytes that are no UTF-8, a language outside the list).
    std::array<QString, 5> FShownTexts;
    int FShownLanguage = 0;
};
