// The message dialogs of a program: the Qt message forms behind the dialog
// interface that TkelUserMessaging shows its messages through.
#pragma once

#include "kelMessageDialogs.h"

class TkelQtMessageDialogs : public IkelMessageDialogs {
public:
    // Runs the form's event loop until it closes; the form is freed then.
    TkelMessageDialogAnswer ShowModal(const TkelMessageDialogRequest& Request) override;
    // Shows the form and returns; it frees itself when closed.
    void ShowModeless(const TkelMessageDialogRequest& Request) override;
};
