// Start-up and shut-down of the Lisp forms: initialises the Lisp interpreter
// and gives its selection entries their form, TFrmInputlineEditor
// (InputlineEditorClass). Idempotent.
#pragma once

void payrollLispFormsInitialize();
void payrollLispFormsFinalize();
