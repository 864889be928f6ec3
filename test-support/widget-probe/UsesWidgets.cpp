// Widget code for the test of the widget check (CheckNoWidgets.cmake): an
// object that makes a label and sets an edit line's text must fail it. It is
// compiled, never linked into a program.
#include <QLabel>
#include <QLineEdit>

void UseWidgets(QWidget* Parent)
{
    auto* label = new QLabel(Parent);
    auto* edit = new QLineEdit(Parent);
    edit->setText(label->text());
}
