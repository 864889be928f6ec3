// What the personnel model's tests share: a log that keeps the problems.
#pragma once

#include "kelLog.h"
#include "kelMessage.h"

#include <string>

// Keeps the texts of the problems (errors and warnings) logged.
class TPersonnelLog : public TkelLog {
    RTL_DECLARE_CLASS(TPersonnelLog)
public:
    TPersonnelLog() { SetLevel(llAll); }
    std::string Problems;

protected:
    void WriteMessage(const TkelMessage& m) override
    {
        if (m.GetMessageType() != mtkDebug)
            Problems += m.Text() + "\n";
    }
};
