// The selection form of the Lisp variables: TFrmInputlineEditor, a dialog
// with the value's name and an edit line, on the selection-form rules of
// LispSelection.h.
#pragma once

#include "LispSelection.h"

#include <string>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Edit waarde": the label Lbl_Ident shows the field's name, the edit
// Edt_Value (the active control) its value; the panel Pnl_Buttons holds Btn_Ok
// and Btn_Cancel. The dialog is created with the form and freed with it; it
// has no parent widget.
class TFrmInputlineEditor : public TSelectionForm {
    RTL_DECLARE_CLASS(TFrmInputlineEditor)
public:
    explicit TFrmInputlineEditor(rtl::TComponent* AOwner = nullptr);
    ~TFrmInputlineEditor() override;

    QDialog* Window() const { return FWindow; }
    QLabel* Lbl_Ident() const { return FLblIdent; }
    QLineEdit* Edt_Value() const { return FEdtValue; }
    QWidget* Pnl_Buttons() const { return FPnlButtons; }
    QPushButton* Btn_Ok() const { return FBtnOk; }
    QPushButton* Btn_Cancel() const { return FBtnCancel; }

    // The texts of Lbl_Ident and Edt_Value.
    std::string IdentText() const;
    std::string ValueText() const;
    void SetValueText(const std::string& Value);
    // Shows the dialog modally; true when the user closed it with Btn_Ok
    // (Btn_Cancel and Escape answer false).
    bool Execute();

    // Strings as they are, numbers as their shortest text, Booleans "T"/"F".
    void LoadValue(const TLispField& Field) override;
    // Strings as typed (empty becomes one blank), numbers only when the text
    // converts completely, Booleans true for "TRUE" or "T" in any case.
    void StoreValue(TLispField& Field) override;
    void Setup() override {}
    bool Confirmed() const override { return FConfirmed; }
    // The edit shows InitialValue, or Value when that is empty; OK hands back
    // the typed text (a number for a number entry when it reads as one).
    void Prepare(const db::Variant& Value, const TSelectionObject& Entry, const db::Variant& InitialValue,
                 int32_t Options) override;
    int32_t ShowModal() override;
    void GetResult(db::Variant& Value, std::string& Text, int32_t& Count) override;

private:
    QDialog* FWindow;
    QLabel* FLblIdent;
    QLineEdit* FEdtValue;
    QWidget* FPnlButtons;
    QPushButton* FBtnOk;
    QPushButton* FBtnCancel;
    bool FConfirmed = false;
    int16_t FValueKind = ptString;
};
