// Form code of the project for the test of the widget check
// (CheckNoWidgets.cmake): a core that opens the data-loading window itself,
// instead of through its seam, must fail it. It is compiled, never linked
// into a program.
#include "Frm_LoadData.h"

void ShowProgressDirectly() { ShowLoadData("Lonen", "Werknemer 1001"); }
