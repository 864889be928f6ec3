// The input-line editor, the selection form of the Lisp variables, as the
// selection entries make it.
#include "FrmInputlineEditor.h"

#include "Handles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using rtl::Owned;

namespace {

// The forms give the registered entries their form, and entries registered
// afterwards get it too.
TEST(LispSelection, TheFormsGiveTheEntriesTheirForm)
{
    // The factory must be set before any registry entry can carry a form class, so everything
    // after this depends on it.
    ASSERT_TRUE(InputlineEditorClass());
    // Two number codes, one string code and DATE each get the same editor class from the registry.
    for (const char* code : {"0", "1", "E", "DATE"}) {
        const TSelectionObject* entry = SelectionForms().Find(code);
        ASSERT_NE(entry, nullptr) << code;
        ASSERT_TRUE(entry->FormClass) << code;
        Owned<TSelectionForm> form(CreateSelectionForm(entry->FormClass, nullptr));
        EXPECT_NE(dynamic_cast<TFrmInputlineEditor*>(form.Get()), nullptr) << code;
    }
    // Clearing and registering again shows that RegisterSelectionForms takes up the factory
    // already installed. Entries registered after the forms start up still get the editor.
    SelectionForms().Clear();
    RegisterSelectionForms();
    EXPECT_TRUE(SelectionForms().Find("DATE")->FormClass);
}

TEST(LispSelection, InputLineEditor)
{
    // The form is made through the entry's factory, as the Lisp run time makes it, and then cast
    // to reach the editor's own calls.
    Owned<TSelectionForm> form(CreateSelectionForm(SelectionForms().Find("E")->FormClass, nullptr));
    auto* editor = dynamic_cast<TFrmInputlineEditor*>(form.Get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Caption(), "Edit waarde");

    TLispField number("n", ptNumber);
    // 0.1 loads as the text "0.1", its shortest form, not a long decimal expansion.
    number.SetNumber(0.1);
    editor->LoadValue(number);
    EXPECT_EQ(editor->IdentText(), "n");
    EXPECT_EQ(editor->ValueText(), "0.1");
    // "12x" does not convert completely, so StoreValue leaves the number at 0.1. "12.25" converts
    // and is stored.
    editor->SetValueText("12x");
    editor->StoreValue(number);
    EXPECT_EQ(number.AsNumber(), 0.1);
    editor->SetValueText("12.25");
    editor->StoreValue(number);
    EXPECT_EQ(number.AsNumber(), 12.25);

    TLispField text("s", ptString);
    // An empty edit stores a single blank in a string field, not an empty string.
    editor->SetValueText("");
    editor->StoreValue(text);
    EXPECT_EQ(text.AsString(), " ");

    TLispField flag("b", ptBoolean);
    // The Boolean field has never been set, and it loads as "F".
    editor->LoadValue(flag);
    EXPECT_EQ(editor->ValueText(), "F");
    // Case does not matter: "t", "True" and "TRUE" each store true, and "yes" stores false. The
    // field is reset to false before each try so that each store is seen.
    for (const char* yes : {"t", "True", "TRUE"}) {
        flag.SetBoolean(false);
        editor->SetValueText(yes);
        editor->StoreValue(flag);
        EXPECT_TRUE(flag.AsBoolean()) << yes;
    }
    editor->SetValueText("yes");
    editor->StoreValue(flag);
    EXPECT_FALSE(flag.AsBoolean());
}

TEST(LispSelection, InputLineEditorWindow)
{
    // This test uses the "0" entry, a number code, and the editor test above uses "E". Both give
    // the same dialog.
    Owned<TSelectionForm> form(CreateSelectionForm(SelectionForms().Find("0")->FormClass, nullptr));
    auto* editor = dynamic_cast<TFrmInputlineEditor*>(form.Get());
    ASSERT_NE(editor, nullptr);
    QDialog* window = editor->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Edit waarde");
    // The controls, found by their names below the dialog.
    EXPECT_EQ(window->findChild<QLabel*>("Lbl_Ident"), editor->Lbl_Ident());
    EXPECT_EQ(window->findChild<QLineEdit*>("Edt_Value"), editor->Edt_Value());
    QWidget* panel = window->findChild<QWidget*>("Pnl_Buttons");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->findChild<QPushButton*>("Btn_Ok"), editor->Btn_Ok());
    EXPECT_EQ(panel->findChild<QPushButton*>("Btn_Cancel"), editor->Btn_Cancel());
    // The line edit holds the focus as soon as the dialog is built, before it is ever shown.
    EXPECT_EQ(window->focusWidget(), editor->Edt_Value());  // the active control

    // Loading shows the name and value; a name is shown as plain text.
    TLispField hours("uren <b>&</b> week", ptNumber);
    // The name holds markup characters, so the label must show it literally for the text to match.
    hours.SetNumber(38.5);
    editor->LoadValue(hours);
    EXPECT_EQ(editor->Lbl_Ident()->text().toStdString(), "uren <b>&</b> week");
    EXPECT_EQ(editor->Edt_Value()->text().toStdString(), "38.5");

    window->show();
    // The screenshot goes to a directory made below the current directory; save answers false if
    // the file cannot be written.
    QDir().mkpath("payrollLispForms_png");
    EXPECT_TRUE(window->grab().save("payrollLispForms_png/FrmInputlineEditor.png"));

    // What the user types is what StoreValue writes back.
    editor->Edt_Value()->setText("40");
    editor->StoreValue(hours);
    EXPECT_EQ(hours.AsNumber(), 40);

    // The buttons close the dialog with their answer.
    editor->Btn_Cancel()->click();
    // Cancel, OK and Escape each hide the dialog and set Confirmed. The dialog is shown again
    // between them because each answer closes it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor->Confirmed());
    window->show();
    editor->Btn_Ok()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(editor->Confirmed());
    window->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape goes to the focused line edit, not to the dialog, so it has to pass up to the dialog
    // to close it.
    QApplication::sendEvent(editor->Edt_Value(), &escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor->Confirmed());

    // Execute runs the dialog modally: typed text and OK, or Cancel.
    struct Run {
        bool Ok;
        bool Expected;
    } runs[] = {{true, true}, {false, false}};
    for (const Run& run : runs) {
        // A zero timer fires inside Execute's modal loop, so the lambda types and clicks while the
        // dialog is up. After Cancel the typed text still stays in the edit, as the check after
        // Execute shows.
        QTimer::singleShot(0, window, [&] {
            EXPECT_TRUE(window->isVisible());
            editor->Edt_Value()->setText("12.25");
            (run.Ok ? editor->Btn_Ok() : editor->Btn_Cancel())->click();
        });
        EXPECT_EQ(editor->Execute(), run.Expected);
        EXPECT_EQ(editor->ValueText(), "12.25");
    }
}

}  // namespace
