/*
 * A modal one-line editor for a single value. The constructor builds a Qt dialog with an
 * identifier label, a text field and OK/Cancel buttons, and records through the dialog's finished
 * signal whether it was accepted. Hosts use it in one of two ways: the selection-form path
 * (Prepare, ShowModal, GetResult) works with variants, and the field path (LoadValue, Execute,
 * StoreValue) works with a TLispField. The value kind that Prepare records decides whether
 * GetResult answers a number.
 */
#include "FrmInputlineEditor.h"

#include "ClassBuilder.h"
#include "SysUtils.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RTL_IMPLEMENT_CLASS(TFrmInputlineEditor, TSelectionForm)

TFrmInputlineEditor::TFrmInputlineEditor(rtl::TComponent* AOwner)
    : TSelectionForm(AOwner), FWindow(new QDialog())
{
    SetCaption("Edit waarde");
    FWindow->setObjectName("FrmInputlineEditor");
    FWindow->setWindowTitle(QString::fromStdString(Caption()));
    FLblIdent = new QLabel(FWindow);
    FLblIdent->setObjectName("Lbl_Ident");
    FLblIdent->setTextFormat(Qt::PlainText);
    FEdtValue = new QLineEdit(FWindow);
    FEdtValue->setObjectName("Edt_Value");
    FEdtValue->setMinimumWidth(280);
    FPnlButtons = new QWidget(FWindow);
    FPnlButtons->setObjectName("Pnl_Buttons");
    FBtnOk = new QPushButton("OK", FPnlButtons);
    FBtnOk->setObjectName("Btn_Ok");
    FBtnOk->setDefault(true);
    FBtnCancel = new QPushButton("Cancel", FPnlButtons);
    FBtnCancel->setObjectName("Btn_Cancel");

    auto* buttons = new QHBoxLayout(FPnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(FBtnOk);
    buttons->addWidget(FBtnCancel);
    auto* layout = new QVBoxLayout(FWindow);
    layout->addWidget(FLblIdent);
    layout->addWidget(FEdtValue);
    layout->addWidget(FPnlButtons);
    FEdtValue->setFocus();

    QObject::connect(FBtnOk, &QPushButton::clicked, FWindow, &QDialog::accept);
    QObject::connect(FBtnCancel, &QPushButton::clicked, FWindow, &QDialog::reject);
    // Deriving the flag from the finish result covers OK, Cancel and closing the window alike;
    // Execute reads it once exec has returned.
    QObject::connect(FWindow, &QDialog::finished, [this](int Result) { FConfirmed = Result == QDialog::Accepted; });
}

TFrmInputlineEditor::~TFrmInputlineEditor()
{
    // The widgets were created with FWindow as their Qt parent, so deleting the window frees them
    // as well.
    delete FWindow;
}

std::string TFrmInputlineEditor::IdentText() const
{
    return FLblIdent->text().toStdString();
}

std::string TFrmInputlineEditor::ValueText() const
{
    return FEdtValue->text().toStdString();
}

void TFrmInputlineEditor::SetValueText(const std::string& Value)
{
    FEdtValue->setText(QString::fromStdString(Value));
}

bool TFrmInputlineEditor::Execute()
{
    // The reset keeps an earlier accepted run from counting for this one.
    FConfirmed = false;
    FEdtValue->setFocus();
    FWindow->exec();
    return FConfirmed;
}

void TFrmInputlineEditor::Prepare(const db::Variant& Value, const TSelectionObject& Entry,
                                  const db::Variant& InitialValue, int32_t /*Options*/)
{
    FValueKind = Entry.ValueKind;
    const std::string initial = InitialValue.IsNull() ? std::string() : InitialValue.AsString();
    // A non-empty initial value wins. For example, a null InitialValue with Value "12" shows "12",
    // while InitialValue "7" shows "7".
    SetValueText(initial.empty() && !Value.IsNull() ? Value.AsString() : initial);
}

int32_t TFrmInputlineEditor::ShowModal()
{
    FWindow->setWindowTitle(QString::fromStdString(Caption()));
    // Answers 1 when accepted and 2 when cancelled.
    return Execute() ? 1 : 2;
}

void TFrmInputlineEditor::GetResult(db::Variant& Value, std::string& Text, int32_t& Count)
{
    Text = ValueText();
    Count = 1;
    double number = 0;
    // Only the number kind converts; text that does not parse comes back as text.
    if (FValueKind == ptNumber && rtl::TryStrToFloat(Text, number))
        Value = number;
    else
        Value = Text;
}

void TFrmInputlineEditor::LoadValue(const TLispField& Field)
{
    FLblIdent->setText(QString::fromStdString(Field.Name()));
    // Booleans are shown as "T" or "F". StoreValue reads "T" back as true and any other text as
    // false.
    if (Field.IsNumber())
        SetValueText(rtl::FloatToStr(Field.AsNumber()));
    else if (Field.IsBoolean())
        SetValueText(Field.AsBoolean() ? "T" : "F");
    else
        SetValueText(Field.AsString());
}

void TFrmInputlineEditor::StoreValue(TLispField& Field)
{
    const std::string value = ValueText();
    if (Field.IsString()) {
        Field.SetString(value);
    } else if (Field.IsNumber()) {
        double number = 0;
        // Text that does not parse leaves the number unchanged, yet ValueChanged is still called.
        if (rtl::TryStrToFloat(value, number))
            Field.SetNumber(number);
    } else if (Field.IsBoolean()) {
        std::string upper = rtl::UpperCase(value);
        Field.SetBoolean(upper == "TRUE" || upper == "T");
    }
    Field.ValueChanged();
}
