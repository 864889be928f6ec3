// The selection component's side of its dialog: making and setting up the
// form, showing it, and the values selected in its grid.
#include "un_wobSelection.h"

#include "StringList.h"

void TwobSelection::FreeForm()
{
    FForm = nullptr;
}

void TwobSelection::CollectSelection()
{
    FSelectedValues->Clear();
    if (!FForm)
        return;
}

void TwobSelection::ApplyPreselection(int32_t /*Index*/) {}

bool TwobSelection::Enabled() const
{
    return FEnabled;
}

void TwobSelection::SetEnabled(bool Value)
{
    FEnabled = Value;
}
