#include "MDIChildForm.h"

#include "EdQt.h"
#include "SlotGuard.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

TMDIChildForm::TMDIChildForm(IDocumentHost& Host, TDocumentKind Kind, QWidget* Parent)
    : QWidget(Parent), TDocumentController(Host, Kind)
{
    setWindowTitle("MDIChild");
}

std::string TMDIChildForm::Caption() const
{
    return S(windowTitle());
}

void TMDIChildForm::SetCaption(const std::string& Caption)
{
    setWindowTitle(Q(Caption));
}

QMdiSubWindow* TMDIChildForm::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TMDIChildForm::CloseWindow()
{
    if (FInCloseEvent)
        return;  // the close event in progress lets the window go
    if (QMdiSubWindow* window = SubWindow())
        window->close();
}

// Watches the sub-window's close request: the protocol decides, and an
// exception from it keeps the window open and is reported like any other.
bool TMDIChildForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != SubWindow() || Event->type() != QEvent::Close)
        return QWidget::eventFilter(Watched, Event);
    bool closes = false;
    FInCloseEvent = true;
    gui::Guarded([&] { closes = CloseRequested(); })();
    FInCloseEvent = false;
    if (!closes) {
        Event->ignore();
        return true;
    }
    return false;
}
