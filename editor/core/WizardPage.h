// What a wizard window shows of its current page: the title, the caption of
// the Next button and which of Back, Next and Cancel can be pressed.
#pragma once

#include <string>

struct TWizardPageInfo {
    std::string Title;  // translated
    std::string NextCaption;
    bool BackEnabled = false;
    bool NextEnabled = false;
    bool CancelEnabled = false;
};
