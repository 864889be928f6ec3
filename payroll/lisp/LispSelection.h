// The selection-form registry: selection codes to the forms that let the user
// edit one value, and the variable fields that carry those codes.
//
// A selection form is a component with the rules of loading and storing a
// value; its window is a Qt dialog it owns. TFrmInputlineEditor is the one form
// of the library: a label with the value's name, an edit line with its text,
// OK and Cancel. It is a widget, in the Lisp forms (payroll/lisp/forms), which
// install its class (InputlineEditorClass) when they start; without them the
// entries keep their codes and kinds and have no form class.
#pragma once

#include "Component.h"
#include "DbCommon.h"
#include "LispValues.h"

#include <functional>
#include <map>
#include <string>

class TUniKvConnection;
class TSelectionForm;

using TSelectionFormClass = std::function<TSelectionForm*(rtl::TComponent* Owner)>;

struct TSelectionObject {
    std::string FormClassName;
    TSelectionFormClass FormClass;
    // The kind of value edited: ptNumber or ptString.
    int16_t ValueKind = ptString;
};

// Sorted by code; the first entry of a code is kept.
class TSelectionRegistry {
public:
    bool Add(const std::string& Code, TSelectionObject Entry);
    const TSelectionObject* Find(const std::string& Code) const;
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Sets the form class of every entry of the form class named FormClassName.
    void SetFormClass(const std::string& FormClassName, const TSelectionFormClass& FormClass);
    void Clear() { FItems.clear(); }

private:
    std::map<std::string, TSelectionObject> FItems;
};

TSelectionRegistry& SelectionForms();
// The form class of TFrmInputlineEditor, set by the Lisp forms; empty
// without them.
TSelectionFormClass& InputlineEditorClass();
// Enters "0" and "1" (numbers), "E" and "DATE" (strings), all edited by
// TFrmInputlineEditor (with the form class InputlineEditorClass holds now).
void RegisterSelectionForms();

// A variable field Name with ValueText, whose reference Reference decides its
// kind: "0" (also an empty reference) a number when the text is one and a
// string otherwise, "E" a string, other registered codes the entry's kind ("L"
// counts as "C"). An unregistered reference shows "Lijst not found " and the
// code, and the field holds the text.
TLispField* CreateVariableField(const std::string& Name, const std::string& ValueText,
                                const std::string& Reference);

class TSelectionForm : public rtl::TComponent {
    RTL_DECLARE_CLASS(TSelectionForm)
public:
    explicit TSelectionForm(rtl::TComponent* AOwner = nullptr);

    const std::string& Caption() const { return FCaption; }
    bool Flag() const { return FFlag; }
    TUniKvConnection* Connection() const { return FConnection; }
    void SetConnectionReference(TUniKvConnection* Value) { FConnection = Value; }

    virtual void SetFlag(bool Value) { FFlag = Value; }
    virtual void LoadValue(const TLispField& Field) = 0;
    virtual void StoreValue(TLispField& Field) = 0;
    virtual void Setup() = 0;
    // Whether the user confirmed the form (OK).
    virtual bool Confirmed() const = 0;

    // ---- opened by selection name (ExecuteSelection)
    const std::string& SelectionName() const { return FSelectionName; }
    void SetSelectionName(const std::string& Value) { FSelectionName = Value; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    // Prepares the form to edit Value: Entry is the form's registry entry,
    // InitialValue the caller's starting text (a text variant), Options the
    // caller's options (-1: none).
    virtual void Prepare(const db::Variant& /*Value*/, const TSelectionObject& /*Entry*/,
                         const db::Variant& /*InitialValue*/, int32_t /*Options*/)
    {
    }
    // Shows the form modally; answers the modal result (1 OK, 2 Cancel).
    virtual int32_t ShowModal() { return 2; }
    // After OK: the chosen value, its text and how many values were chosen.
    virtual void GetResult(db::Variant& /*Value*/, std::string& /*Text*/, int32_t& /*Count*/) {}

private:
    std::string FSelectionName;
    std::string FCaption;
    bool FFlag = false;
    TUniKvConnection* FConnection = nullptr;
};

// Creates a form of FormClass owned by Owner; Translate (when given) then
// translates it.
TSelectionForm* CreateSelectionForm(const TSelectionFormClass& FormClass, rtl::TComponent* Owner,
                                    const std::function<void(TSelectionForm*)>& Translate = {});
// Stores Connection in Form; every query and table the form owns is closed and
// bound to the connection's database and session names.
void BindSelectionFormConnection(TSelectionForm* Form, TUniKvConnection* Connection);
