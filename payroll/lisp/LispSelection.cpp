#include "LispSelection.h"

#include "ClassBuilder.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "UniKv.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RTL_IMPLEMENT_CLASS(TSelectionForm, rtl::TComponent)
RTL_IMPLEMENT_CLASS(TFrmInputlineEditor, TSelectionForm)

// ---- registry

bool TSelectionRegistry::Add(const std::string& Code, TSelectionObject Entry)
{
    return FItems.emplace(Code, std::move(Entry)).second;
}

const TSelectionObject* TSelectionRegistry::Find(const std::string& Code) const
{
    auto it = FItems.find(Code);
    return it == FItems.end() ? nullptr : &it->second;
}

TSelectionRegistry& SelectionForms()
{
    static TSelectionRegistry registry;
    return registry;
}

void RegisterSelectionForms()
{
    TSelectionFormClass editor = [](rtl::TComponent* Owner) -> TSelectionForm* {
        return new TFrmInputlineEditor(Owner);
    };
    SelectionForms().Add("0", {"TFrmInputlineEditor", editor, ptNumber});
    SelectionForms().Add("1", {"TFrmInputlineEditor", editor, ptNumber});
    SelectionForms().Add("E", {"TFrmInputlineEditor", editor, ptString});
    SelectionForms().Add("DATE", {"TFrmInputlineEditor", editor, ptString});
}

namespace {

bool TextToNumber(const std::string& Text, double& Value)
{
    return rtl::TryStrToFloat(rtl::Trim(Text), Value);
}

}  // namespace

TLispField* CreateVariableField(const std::string& Name, const std::string& ValueText, const std::string& Reference)
{
    std::string code = Reference.empty() ? "0" : Reference == "L" ? "C" : Reference;
    rtl::Owned<TLispField> field(new TLispField(Name, ptString));
    field->SetReference(Reference);
    double number = 0;
    if (code == "0") {
        if (TextToNumber(ValueText, number)) {
            field.Reset(new TLispField(Name, ptNumber));
            field->SetReference(Reference);
            field->SetNumber(number);
            return field.Release();
        }
        field->SetString(ValueText);
        return field.Release();
    }
    const TSelectionObject* entry = SelectionForms().Find(code);
    if (!entry)
        rtl::ShowInformation("Lijst not found " + code);
    if (entry && entry->ValueKind == ptNumber) {
        // The text is read as a number where it is one; otherwise the number is 0.
        field.Reset(new TLispField(Name, ptNumber));
        field->SetReference(Reference);
        field->SetNumber(TextToNumber(ValueText, number) ? number : 0);
        return field.Release();
    }
    field->SetString(ValueText);
    return field.Release();
}

// ---- forms

TSelectionForm::TSelectionForm(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) {}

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
    QObject::connect(FWindow, &QDialog::finished, [this](int Result) { FConfirmed = Result == QDialog::Accepted; });
}

TFrmInputlineEditor::~TFrmInputlineEditor()
{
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
    SetValueText(initial.empty() && !Value.IsNull() ? Value.AsString() : initial);
}

int32_t TFrmInputlineEditor::ShowModal()
{
    FWindow->setWindowTitle(QString::fromStdString(Caption()));
    return Execute() ? 1 : 2;
}

void TFrmInputlineEditor::GetResult(db::Variant& Value, std::string& Text, int32_t& Count)
{
    Text = ValueText();
    Count = 1;
    double number = 0;
    if (FValueKind == ptNumber && rtl::TryStrToFloat(Text, number))
        Value = number;
    else
        Value = Text;
}

void TFrmInputlineEditor::LoadValue(const TLispField& Field)
{
    FLblIdent->setText(QString::fromStdString(Field.Name()));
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
        if (rtl::TryStrToFloat(value, number))
            Field.SetNumber(number);
    } else if (Field.IsBoolean()) {
        std::string upper = rtl::UpperCase(value);
        Field.SetBoolean(upper == "TRUE" || upper == "T");
    }
    Field.ValueChanged();
}

TSelectionForm* CreateSelectionForm(const TSelectionFormClass& FormClass, rtl::TComponent* Owner,
                                    const std::function<void(TSelectionForm*)>& Translate)
{
    TSelectionForm* form = FormClass(Owner);
    if (Translate)
        Translate(form);
    return form;
}

void BindSelectionFormConnection(TSelectionForm* Form, TUniKvConnection* Connection)
{
    Form->SetConnectionReference(Connection);
    if (!Connection)
        return;
    for (int32_t i = 0; i < Form->ComponentCount(); ++i) {
        rtl::TComponent* component = Form->Components(i);
        if (auto* query = dynamic_cast<TUniKvQuery*>(component)) {
            query->Close();
            query->SetDatabaseName(Connection->DatabaseName());
            query->SetSessionName(Connection->SessionName());
        } else if (auto* table = dynamic_cast<TUniKvTable*>(component)) {
            table->Close();
            table->SetDatabaseName(Connection->DatabaseName());
            table->SetSessionName(Connection->SessionName());
        }
    }
}
