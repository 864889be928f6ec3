/*
 * Shows message requests as Qt message forms, either modal through the form's own event loop or
 * modeless.
 */
#include "kelQtMessageDialogs.h"

#include "kelMessageForm.h"

#include <memory>

TkelMessageDialogAnswer TkelQtMessageDialogs::ShowModal(const TkelMessageDialogRequest& Request)
{
    std::unique_ptr<TMessageForm> form(NewMessageForm(Request));
    form->exec();
    return form->Answer();
}

void TkelQtMessageDialogs::ShowModeless(const TkelMessageDialogRequest& Request)
{
    TMessageForm* form = NewMessageForm(Request);
    // Qt deletes the form once it closes, so nothing here keeps it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}
