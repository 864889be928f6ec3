// The base of the editor's document windows: a widget shown in an MDI
// sub-window, over the document protocol of TDocumentController (save, save
// as, close). A derived window supplies DoSave, BeforeClose and SetUIEnabled.
// The window's close request runs the protocol: it closes exactly when the
// protocol says so, and is then freed.
#pragma once

#include "EdDocument.h"

#include <QWidget>

class QMdiSubWindow;

class TMDIChildForm : public QWidget, public TDocumentController {
    Q_OBJECT
public:
    TMDIChildForm(IDocumentHost& Host, TDocumentKind Kind, QWidget* Parent = nullptr);

    std::string Caption() const override;
    void SetCaption(const std::string& Caption) override;

    // The MDI sub-window that shows this form (set when it is added to the area).
    QMdiSubWindow* SubWindow() const;

protected:
    void CloseWindow() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FInCloseEvent = false;
};
