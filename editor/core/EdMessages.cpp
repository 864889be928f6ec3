/*
 * Maps message numbers to catalogue entries and builds the matching user-message object, which is
 * then translated, formatted, and shown or logged. GetMessage searches kCatalogue, and Make picks
 * the message class from the entry's Kind; an unknown number yields a TNoSuchMessage instead.
 * FormatMessage translates title and text before filling placeholders, so the translator sees the
 * catalogue wording. ShowMessage and LogMessage run GetMessage then FormatMessage on a message
 * that they own. The constructor registers the never-show-again codes in the set shared with
 * GUserMessaging, which TSettings later updates with stored answers.
 */
#include "EdMessages.h"

#include "ClassBuilder.h"
#include "EdGlobals.h"
#include "Handles.h"
#include "SysUtils.h"
#include "kelLog.h"
#include "kelTranslate.h"
#include "kelUserMessaging.h"

#include <array>

namespace {

enum class Kind { ER, QN, IF, WA };

// One catalogue row. Title and Text may hold printf-style placeholders that FormatMessage fills
// from the caller's Args, and Buttons is read only for Kind::QN.
struct Entry {
    int32_t Number;
    Kind MessageKind;
    TkelButtons Buttons;
    const char* Title;
    const char* Text;
};

// Button sets for question entries; None is the empty set given to entries whose Kind ignores
// buttons.
constexpr TkelButtons YNC{mbtnYes, mbtnNo, mbtnCancel};
constexpr TkelButtons YN{mbtnYes, mbtnNo};
constexpr TkelButtons YNCAll{mbtnYes, mbtnNo, mbtnCancel, mbtnNoToAll, mbtnYesToAll};
constexpr TkelButtons None{};

// Find searches this table linearly, so row order does not matter for lookup; if a number occurred
// twice, only the first row would be found. The placeholders in a Text must match, in count and
// type, the Args each caller passes; for example, 100302 takes a string and two integers.
const Entry kCatalogue[] = {
    {100000, Kind::ER, None, "Error opening file", "Could not open file."},
    {100001, Kind::QN, YNC, "Database modified", "Save changes to %s '%s'?"},
    {100002, Kind::QN, YNCAll, "Database modified", "Save changes to %s '%s'?"},
    {100003, Kind::ER, None, "Error opening file",
     "Unable to open file '%s'. Check whether the file exists at the specifed location."},
    {100004, Kind::IF, None, "Language changed",
     "You must restart the application for the language settings to have effect."},
    {100100, Kind::ER, None, "Empty base region sentence", "Base region sentence cannot be empty."},
    {100101, Kind::ER, None, "Duplicate base region sentence",
     "The base region sentence you are trying to add already exists in this translation database."},
    {100102, Kind::IF, None, "No base region sentence",
     "There is no base region sentence for the sentence you are about to add. Please, first add the base region "
     "sentence."},
    {100103, Kind::IF, None, "Select region", "You must select at least one region from the list."},
    {100105, Kind::QN, YN, "Save translation database",
     "The current translation database has changed. Do you first want to save the translation database?"},
    {100106, Kind::QN, YNCAll, "Replace Sentence",
     "Replace sentence '%s', status '%s' with sentence '%s', status '%s'?"},
    {100107, Kind::ER, None, "Error opening translation database",
     "Could not open the selected translation database."},
    {100108, Kind::ER, None, "Incorrect base region",
     "The selected translation database has a different base region than the translation database in which the "
     "sentences will be imported. Select another translation database."},
    {100109, Kind::QN, YN, "Delete translations?", "Are you sure you want to delete the selected translations?"},
    {100111, Kind::IF, None, "String not found", "Search string is not found."},
    {100112, Kind::QN, YNC, "Confirm replacement", "Do you want to replace '%s' with '%s'?"},
    {100113, Kind::QN, TkelButtons{mbtnYes, mbtnNo, mbtnCancel, mbtnAll}, "Confirm replacement",
     "Do you want to replace '%s' with '%s'?"},
    {100114, Kind::ER, None, "Cannot set status",
     "You can't set the status of a translation that has no base region sentence."},
    {100115, Kind::QN, YN, "Delete supported region",
     "Are you sure you want to delete the region '%s' from the translation database?"},
    {100116, Kind::ER, None, "Incorrect column info",
     "No column information found. The first row in the CSV file must contain region identifiers or '%s'."},
    {100117, Kind::IF, None, "Cannot set base region",
     "Region '%s' cannot be set as base region because it contains a duplicate sentence: '%s'."},
    {100118, Kind::IF, None, "Cannot set base region",
     "Region '%s' cannot be set as base region because it contains at least one empty sentence."},
    {100119, Kind::IF, None, "Cannot search and replace when filter active",
     "It is not (yet) supported to search and replace text in a translation database when there is a filter "
     "active. Deactivate the filter first."},
    {100120, Kind::IF, None, "Replaced '\\' by '\\\\'",
     "The sentence '%s' contains a slash character that is used incorrect. A slash must always be succeeded by "
     "another slash, 'r', 't', or 'n'. The sentence is replaced by '%s'."},
    {100121, Kind::WA, None, "Empty %s", "The %s cannot be empty. Choose a valid character."},
    {100122, Kind::ER, None, "Error opening CSV file", "Could not open the selected CSV file."},
    {100123, Kind::WA, None, "Leading or trailing spaces", "The sentence '%s' has leading or trailing spaces."},
    {100200, Kind::IF, None, "Duplicate region", "You cannot add a region that is already supported."},
    {100201, Kind::ER, None, "Error opening region database", "Could not open the selected region database."},
    {100202, Kind::QN, YNCAll, "Replace Region", "Do you want to replace region '%s'?"},
    {100203, Kind::ER, None, "Lowerbound exceeds upperbound", "DST end cannot be earlier than start."},
    {100204, Kind::ER, None, "Overlapping DST period",
     "The DST period that is changed now overlaps some other DST period. This is not allowed."},
    {100205, Kind::ER, None, "Cannot add timezone",
     "The timezone cannot be added because a timezone with the same identifier already exists in the region "
     "database."},
    {100206, Kind::IF, None, "Select timezone", "You must select at least one timezone from the list."},
    {100207, Kind::QN, YNCAll, "Replace Timezone", "Do you want to replace timezone '%s'?"},
    {100208, Kind::ER, None, "Cannot add timezone",
     "The timezone cannot be added because '%s' is no valid timezone identifier. An identifier starts with a "
     "letter, '+' or '/', holds only letters, digits, '+', '-' and '/', and is none of the words of the region "
     "database file itself, such as 'Regions'."},
    {100301, Kind::ER, None, "InterBase server not running",
     "InterBase server is not running. Sentences cannot be imported from an InterBase database."},
    {100302, Kind::ER, None, "InterBase client error",
     "InterBase client error. Message: %s, SQL error code: %d, InterBase error code: %d."},
    {100303, Kind::ER, None, "InterBase client error",
     "InterBase client error. Message: %s, SQL error code: %d, InterBase error code: %d, Table: %s"},
};

const char* const kNoSuchTitle = "No such message";
// %.6d pads the number to six digits, so 4711 appears as 004711; the caller string already ends in
// "()" from GetMessage.
const char* const kNoSuchText = "Message %.6d not found, not able to service caller %s.";

// Returns a pointer into the static catalogue, valid for the program's life, or nullptr when no
// row has Number.
const Entry* Find(int32_t Number)
{
    for (const Entry& entry : kCatalogue)
        if (entry.Number == Number)
            return &entry;
    return nullptr;
}

// The "No such message" error remembers what was asked for.
class TNoSuchMessage : public TkelERUserMessage {
    RTL_DECLARE_CLASS(TNoSuchMessage)
public:
    TNoSuchMessage() = default;
    // Origin and code are fixed. Number and Caller are kept so that FormatMessage can fill
    // kNoSuchText with them instead of the caller's Args, which were meant for the missing
    // message.
    TNoSuchMessage(int32_t Number, std::string Caller)
        : TkelERUserMessage("TMessages.GetMessage()", NoSuchMessageCode, kNoSuchText, kNoSuchTitle),
          RequestedNumber(Number),
          RequestedCaller(std::move(Caller))
    {
    }
    int32_t RequestedNumber = 0;
    std::string RequestedCaller;
};

// Question entries get their button set and mbtnYes as default button; the other kinds ignore
// Buttons. The caller owns the new object, and a Kind value outside the four cases gives nullptr.
TkelMessage* Make(const Entry& entry, const std::string& Origin)
{
    switch (entry.MessageKind) {
    case Kind::ER: return rtl::New<TkelERUserMessage>(Origin, entry.Number, entry.Text, entry.Title);
    case Kind::IF: return rtl::New<TkelIFUserMessage>(Origin, entry.Number, entry.Text, entry.Title);
    case Kind::WA: return rtl::New<TkelWAUserMessage>(Origin, entry.Number, entry.Text, entry.Title);
    case Kind::QN:
        return rtl::New<TkelQNUserMessage>(Origin, entry.Number, entry.Text, entry.Title, entry.Buttons, mbtnYes);
    }
    return nullptr;
}

// The constructor registers these with "never show again" off and mbtnOK; ShowMessage offers the
// check box only for codes found in the set.
constexpr std::array<int32_t, 5> kNeverShowAgainCodes = {100123, 100120, 100004, 100109, 100115};

}  // namespace

RTL_IMPLEMENT_CLASS(TNoSuchMessage, TkelERUserMessage)
RTL_IMPLEMENT_CLASS(TMessages, rtl::TObject)

std::string Tr(const std::string& Text)
{
    return GTranslator ? GTranslator->Translate(Text) : Text;
}

// The set belongs to GUserMessaging, so GUserMessaging must exist before any TMessages;
// TSettings::LoadUserMessages later replaces these default entries with stored ones through Remove
// and Add.
TMessages::TMessages() : FUserMessageInfos(GUserMessaging->UserMessageInfos())
{
    for (int32_t code : kNeverShowAgainCodes)
        FUserMessageInfos->Add(code, false, mbtnOK);
}

TkelMessage* TMessages::GetMessage(int32_t Number, const std::string& Caller) const
{
    const Entry* entry = Find(Number);
    // For example, GetMessage(12345, "TFoo.Bar") returns a TNoSuchMessage with RequestedNumber
    // 12345 and RequestedCaller "TFoo.Bar()".
    if (!entry)
        return rtl::New<TNoSuchMessage>(Number, Caller + "()");
    return Make(*entry, Caller + "()");
}

void TMessages::FormatMessage(TkelMessage* Message, TkelMessageArgs Args) const
{
    // The unknown-number message ignores Args and uses its own number and caller; its caption has
    // no placeholder, so it is only translated.
    if (auto* unknown = dynamic_cast<TNoSuchMessage*>(Message)) {
        unknown->SetText(rtl::Format(Tr(unknown->Text()), {unknown->RequestedNumber, unknown->RequestedCaller}));
        unknown->SetCaption(Tr(unknown->Caption()));
        return;
    }
    // Translation comes first, so the lookup key is the catalogue wording with its placeholders.
    // The same Args fill both text and caption: for 100121, Args {x} give caption "Empty x" and
    // text "The x cannot be empty...".
    Message->SetText(rtl::Format(Tr(Message->Text()), Args));
    Message->SetCaption(rtl::Format(Tr(Message->Caption()), Args));
}

TkelButton TMessages::ShowMessage(int32_t Number, const std::string& Caller, TkelMessageArgs Args) const
{
    rtl::Owned<TkelMessage> message(GetMessage(Number, Caller));
    FormatMessage(message.Get(), Args);
    // Only codes registered in the shared set, such as the five from the constructor or ones
    // loaded by TSettings, get the never-show-again check box.
    if (FUserMessageInfos->IsElement(message->Code()))
        SetChkNeverShowAgain(message.Get(), true);
    GUserMessaging->Show(message.Get());
    // The answer is read back from the question's DefaultButton after Show; before Show it holds
    // mbtnYes from Make. Messages that are not questions give mbtnOK.
    if (auto* question = dynamic_cast<TkelQNUserMessage*>(message.Get()))
        return question->DefaultButton;
    return mbtnOK;
}

void TMessages::LogMessage(int32_t Number, const std::string& Caller, TkelMessageArgs Args) const
{
    // Checking GLog first avoids building and formatting a message that nothing would record.
    if (!GLog)
        return;
    rtl::Owned<TkelMessage> message(GetMessage(Number, Caller));
    FormatMessage(message.Get(), Args);
    GLog->Log(message.Get());
}

void TMessages::LogMessage(const std::string& Text) const
{
    if (!GLog)
        return;
    // Free text with code 0 is not looked up in the catalogue and is neither translated nor
    // formatted, so any % in Text stays as it is.
    rtl::Owned<TkelMessage> message(rtl::New<TkelDGUserMessage>("TMessages.LogMessage", 0, Text, "Debug Message"));
    GLog->Log(message.Get());
}

std::string TMessages::CatalogueText(int32_t Number, const std::string& Caller) const
{
    // The text is neither translated nor formatted, so placeholders stay; for example, 100123
    // gives "The sentence '%s' has leading or trailing spaces.". TSettings stores and compares
    // this text, and TPreferences uses it as a row caption.
    rtl::Owned<TkelMessage> message(GetMessage(Number, Caller));
    return message->Text();
}
