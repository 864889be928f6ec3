/*
 * Counted start-up and shut-down of the Lisp forms. Only the first Initialize and the matching
 * last Finalize do any work. They register the input-line editor factory under the class name
 * TFrmInputlineEditor, and later clear it.
 */
#include "payrollLispFormsLibrary.h"

#include "FrmInputlineEditor.h"
#include "payrollLispLibrary.h"

namespace {

int initCount = 0;

}  // namespace

void payrollLispFormsInitialize()
{
    if (initCount++ > 0)
        return;
    payrollLispInitialize();
    InputlineEditorClass() = [](rtl::TComponent* Owner) -> TSelectionForm* { return new TFrmInputlineEditor(Owner); };
    SelectionForms().SetFormClass("TFrmInputlineEditor", InputlineEditorClass());
}

void payrollLispFormsFinalize()
{
    // An extra Finalize at zero does nothing, so the count never goes negative.
    if (initCount == 0 || --initCount > 0)
        return;
    InputlineEditorClass() = nullptr;
    SelectionForms().SetFormClass("TFrmInputlineEditor", nullptr);
    payrollLispFinalize();
}
