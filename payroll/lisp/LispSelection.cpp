/*
 * Maps selection codes to editor form classes and value kinds, and uses that map to decide the
 * kind of a new variable field. RegisterSelectionForms enters four codes with whatever
 * InputlineEditorClass holds at that moment. A form class installed later reaches those entries
 * only through SetFormClass. CreateSelectionForm builds a form from a class and optionally
 * translates it. BindSelectionFormConnection points the form's own queries and tables at a
 * connection.
 */
#include "LispSelection.h"

#include "ClassBuilder.h"
#include "MessageSeam.h"
#include "SysUtils.h"
#include "UniKv.h"

RTL_IMPLEMENT_CLASS(TSelectionForm, rtl::TComponent)

// ---- registry

bool TSelectionRegistry::Add(const std::string& Code, TSelectionObject Entry)
{
    // emplace leaves an existing code untouched, so the first registration wins and the answer is
    // false.
    return FItems.emplace(Code, std::move(Entry)).second;
}

const TSelectionObject* TSelectionRegistry::Find(const std::string& Code) const
{
    auto it = FItems.find(Code);
    // The pointer stays valid until the entry is removed, because std::map does not move its
    // nodes.
    return it == FItems.end() ? nullptr : &it->second;
}

TSelectionRegistry& SelectionForms()
{
    static TSelectionRegistry registry;
    return registry;
}

void TSelectionRegistry::SetFormClass(const std::string& FormClassName, const TSelectionFormClass& FormClass)
{
    // Entries are matched by class name, so all four library codes take a new class in one call.
    for (auto& [code, entry] : FItems)
        if (entry.FormClassName == FormClassName)
            entry.FormClass = FormClass;
}

TSelectionFormClass& InputlineEditorClass()
{
    static TSelectionFormClass editor;
    return editor;
}

void RegisterSelectionForms()
{
    const TSelectionFormClass& editor = InputlineEditorClass();
    // Each entry stores its own copy of the editor class as it is now. An empty class stays empty
    // in the entry.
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
    // Example: reference "" becomes code "0", "L" becomes "C", and "E" stays "E". The field's
    // reference keeps the original text.
    std::string code = Reference.empty() ? "0" : Reference == "L" ? "C" : Reference;
    // The field starts as a string field. The number branches replace it and set the reference
    // again on the new field.
    rtl::Owned<TLispField> field(new TLispField(Name, ptString));
    field->SetReference(Reference);
    double number = 0;
    if (code == "0") {
        // Example: " 12.5 " trims to "12.5" and gives a number field holding 12.5, while "abc"
        // gives a string field.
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
    // For an unknown code the message is shown, and the string path below then stores the text.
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

TSelectionForm* CreateSelectionForm(const TSelectionFormClass& FormClass, rtl::TComponent* Owner,
                                    const std::function<void(TSelectionForm*)>& Translate)
{
    // FormClass must not be empty, since calling an empty std::function throws
    // std::bad_function_call.
    TSelectionForm* form = FormClass(Owner);
    if (Translate)
        Translate(form);
    return form;
}

void BindSelectionFormConnection(TSelectionForm* Form, TUniKvConnection* Connection)
{
    // The reference is stored even when Connection is null; only the binding of components is
    // skipped.
    Form->SetConnectionReference(Connection);
    if (!Connection)
        return;
    // Only the form's direct components are walked, and each is closed before its names change.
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
