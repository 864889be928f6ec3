// What the payroll GUI kit's tests share.
#pragma once

#include "MessageSeam.h"

#include <string>
#include <vector>

// Records every message that goes through the message seam while it lives
// (warnings and information boxes of the kit), in order.
class TMessageRecorder {
public:
    TMessageRecorder()
        : FScope([this](rtl::TMsgDlgType, const std::string& text) { Messages.push_back(text); })
    {
    }
    std::vector<std::string> Messages;

private:
    rtl::TMessageHandlerScope FScope;
};
