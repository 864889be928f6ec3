/*
 * Reports an exception that escaped a guarded slot as an error through the message seam. It shows
 * the what() text, or for an empty text an rtl::Exception's class name, else "Exception". Anything
 * raised while reporting is swallowed.
 */
#include "SlotGuard.h"

#include "Exceptions.h"
#include "MessageSeam.h"

#include <string>

namespace gui {

void HandleSlotException(const std::exception& E) noexcept
{
    try {
        std::string text = E.what();
        if (text.empty()) {
            auto* rtlException = dynamic_cast<const rtl::Exception*>(&E);
            text = rtlException ? rtlException->ClassName() : "Exception";
        }
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, text);
    } catch (...) {
        // A handler that raises itself has nowhere left to report to.
    }
}

void HandleUnknownSlotException() noexcept
{
    try {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, "Unknown exception");
    } catch (...) {
    }
}

}  // namespace gui
