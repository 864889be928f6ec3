/*
 * Numbered message texts and how they are built. A code is looked up in a fixed table, its English
 * pattern goes through the translator unless it is a method trace, and the result is formatted
 * with the caller's arguments. GetMessage catches any failure along the way and writes a text
 * naming the code and the reason instead, logging it when it can, so a caller always gets a text
 * back.
 */
#include "un_WageMessages.h"

#include "KvSettings.h"
#include "kelTranslator.h"

#include <exception>
#include <utility>

namespace {

struct TMessageText {
    int32_t Code;
    const char* Text;
};

// There is no message 1011.
constexpr TMessageText MessageTexts[] = {
    {1001, "Qualifying hours %s be processed."},
    {1002, "Illness hour elements %s be removed."},
    {1003, "Applying illness percentage %0.0f"},
    {1004, "Processing qualifying day number %d of %d"},
    {1005, "Deserializing employee %d of %d"},
    {1006, "Evaluating employee %d of %d: %d %s"},
    {1007, "Serializing employee %d of %d: %d %s"},
    {1008, "Evaluating cumulative period with number %d"},
    {1009, "Applying factor %g to vacation free time reservation %s"},
    {1010, "Vacation free time reservation %s has been accrued by %g. The total vacation free time reservation "
           "now is %g."},
    {1012, "Vacation free time reservation %s allows negative hours with the maximum of %g."},
    {1013, "Vacation free time reservation %s including the accrue over the reservation returns %g."},
    {2001, "The %s has changed since the last time it was saved. Do you like to save it now?"},
    {2002, "Are you sure to remove item: %s"},
    {3001, "entry : method %s"},
    {3002, "exit : method %s"},
    {3003, "Processed %g hours of the kind %s"},
    {4001, "Too little number of qualifying days: at least one expected, but %d found."},
    {4002, "Error evaluating expression %s. Error message: %s"},
    {4003, "Error while evaluating employee %d %s. Error message: %s"},
    {4004, "No tax period corresponding to the wage period with number %d."},
    {4005, "Hour item %d can not be added to the set"},
    {4006, "Illness item %d can not be added to the set"},
    {4007, "Supplement %d can not be added to the set"},
    {10011, "Vacation free time reservation %s has the value of %g."},
};

// %.6d pads the code to six digits: code 42 gives "Message 000042 not found, not able to service
// caller.".
constexpr const char* NotFoundText = "Message %.6d not found, not able to service caller.";

std::string Translate(const std::string& Text)
{
    // Without a translator for the English messages module, the pattern is returned as written.
    IkelTranslator* translator = Translator()->GetTranslator(miMsgEng);
    return translator ? translator->Translate(Text) : Text;
}

std::string MakeText(int32_t Code, std::initializer_list<rtl::FormatArg> Args)
{
    std::string pattern;
    if (!TWageMessageTexts::Find(Code, pattern))
        return rtl::Format(NotFoundText, {Code});
    if (TWageMessageTexts::Translated(Code))
        pattern = Translate(pattern);
    return rtl::Format(pattern, Args);
}

std::string CouldNotMake(int32_t Code, const std::string& Reason)
{
    // Code 4002 with reason "x" gives "Message 004002 could not be made: x".
    std::string text = rtl::Format("Message %.6d could not be made: %s", {Code, Reason});
    // The log call is wrapped so that a failing log cannot escape from GetMessage's catch
    // handlers.
    try {
        LogWhenRegistered(miWageCalculation, "TWageMessages.GetMessage", 5, text);
    } catch (...) {
        // A log that fails cannot be told; the text still says what went wrong.
    }
    return text;
}

}  // namespace

bool TWageMessageTexts::Find(int32_t Code, std::string& Text)
{
    // A linear scan in which the first entry with the code wins; Text is written only on a match.
    for (const TMessageText& entry : MessageTexts)
        if (entry.Code == Code) {
            Text = entry.Text;
            return true;
        }
    return false;
}

bool TWageMessageTexts::Translated(int32_t Code)
{
    return Code != 3001 && Code != 3002;
}

void TWageMessages::GetMessage(int32_t Code, std::initializer_list<rtl::FormatArg> Args, std::string& Text)
{
    // Both handlers assign Text, so after a failure it holds the report and never a partly built
    // or earlier message.
    try {
        Text = MakeText(Code, Args);
    } catch (const std::exception& error) {
        Text = CouldNotMake(Code, error.what());
    } catch (...) {
        Text = CouldNotMake(Code, "unknown error");
    }
}
