/*
 * Builds the kit's log messages from a code and format arguments, and writes them to a log held in
 * a file-level pointer that SetGuiLog sets and GuiLog reads; LogGuiMessage does nothing until a
 * log is set.
 */
#include "wobGUIMessages.h"

#include "Handles.h"
#include "kelLog.h"
#include "kelMessage.h"

namespace {

TkelLog* Log = nullptr;

}  // namespace

TkelMessage* CreateGuiMessage(int32_t Code, const std::string& Source, std::initializer_list<rtl::FormatArg> Args)
{
    switch (Code) {
    case 0:
        return rtl::New<TkelERMessage>(
            Source, Code, rtl::Format("Error with code '%d' occured in a call to windows function '%s': '%s'.", Args),
            "Windows Function Error");
    case 10:
        return rtl::New<TkelWAMessage>(
            Source, Code,
            rtl::Format("The caption '%s' with name '%s' of type '%s' does not fit the control and is abbreviated.",
                        Args),
            "Caption Abbreviated");
    // An unknown code still yields a message, with its own code 999998, formatted from Code and
    // Source rather than from Args.
    default:
        return rtl::New<TkelERMessage>(
            "GetMessage()", 999998,
            rtl::Format("Message '%.6d' not found, not able to service caller '%s'.", {Code, Source}),
            "No such message");
    }
}

TkelLog* GuiLog()
{
    return Log;
}

void SetGuiLog(TkelLog* Value)
{
    Log = Value;
}

void LogGuiMessage(int32_t Code, const std::string& Source, std::initializer_list<rtl::FormatArg> Args)
{
    if (!Log)
        return;
    rtl::Owned<TkelMessage> message(CreateGuiMessage(Code, Source, Args));
    Log->Log(message.Get());
}
