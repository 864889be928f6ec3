/*
 * Helpers for the payroll services, each working on its own with no shared state. They publish the
 * names of the dataset event kinds, translate texts through the configured translators, and check
 * the employer's country code in the database. ShowUserMessage builds a message object for a
 * dialog type and shows it through a messaging object. KvDatasetScriptEvents maps script event
 * names to event kinds.
 */
#include "KvMessages.h"

#include "AlgDatabase.h"
#include "ClassBuilder.h"
#include "Handles.h"
#include "StringList.h"
#include "KvConfig.h"
#include "KvSettings.h"
#include "kelTranslator.h"
#include "kelUserMessaging.h"

#include <memory>

RTL_IMPLEMENT_CLASS(TKvDatasetNotifyEvents, rtl::TPersistent)

const rtl::EnumInfo& rtl::EnumTraits<TKvEventKind>::Info()
{
    // The names are listed from evkBeforeScroll to evkAfterClose.
    static const rtl::EnumInfo info{"TKvEventKind", {"evkBeforeScroll", "evkAfterScroll", "evkBeforeOpen",
                                                     "evkAfterOpen", "evkBeforeClose", "evkAfterClose"}};
    return info;
}

namespace {

std::string TranslateBy(IkelTranslator* Translator, const std::string& Text)
{
    // Without a translator the text is returned unchanged.
    return Translator ? Translator->Translate(Text) : Text;
}

}  // namespace

std::string TranslateText(const std::string& Text)
{
    // LanguageSetting is compared as a string. For example, "1" > "0" translates, while "0", ""
    // and "-1" do not.
    if (LocalConfig().LanguageSetting > "0" && DefaultTranslator())
        return DefaultTranslator()->Translate(Text);
    return Text;
}

std::string TranslateTextEN(const std::string& Text) { return TranslateBy(Translator()->GetTranslator(miMsgEng), Text); }
std::string TranslateTextFR(const std::string& Text) { return TranslateBy(Translator()->GetTranslator(miMsgFr), Text); }

bool IsEmployerCountry(const std::string& CountryCode)
{
    // Owned frees the query when the function returns.
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->Add("select WG_KODE_LAND from TBL_WERKGEVER_NAW");
    query->Open();
    // Only the first row is read; an empty table gives false.
    return !query->IsEmpty() && query->FieldByName("WG_KODE_LAND")->AsString() == CountryCode;
}

std::string MsgDlgTypeName(rtl::TMsgDlgType Type)
{
    switch (Type) {
    case rtl::TMsgDlgType::mtWarning: return "mtWarning";
    case rtl::TMsgDlgType::mtError: return "mtError";
    case rtl::TMsgDlgType::mtInformation: return "mtInformation";
    case rtl::TMsgDlgType::mtConfirmation: return "mtConfirmation";
    case rtl::TMsgDlgType::mtCustom: return "mtCustom";
    }
    // Types without a name come out as their number.
    return std::to_string(static_cast<int>(Type));
}

int32_t ShowUserMessage(TkelUserMessaging* Messaging, const std::string& Title, const std::string& Text,
                        rtl::TMsgDlgType DialogType, TkelButtons Buttons, TkelButton DefaultButton, int32_t Code,
                        const std::string& Caller)
{
    // The custom deleter destroys the message after Show, and also when an exception is thrown
    // below.
    std::unique_ptr<TkelMessage, void (*)(TkelMessage*)> message(nullptr, [](TkelMessage* m) { rtl::Destroy(m); });
    TkelQNUserMessage* question = nullptr;
    switch (DialogType) {
    case rtl::TMsgDlgType::mtWarning: message.reset(new TkelWAUserMessage(Caller, Code, Text, Title)); break;
    case rtl::TMsgDlgType::mtInformation: message.reset(new TkelIFUserMessage(Caller, Code, Text, Title)); break;
    case rtl::TMsgDlgType::mtConfirmation:
        question = new TkelQNUserMessage(Caller, Code, Text, Title, Buttons, DefaultButton);
        message.reset(question);
        break;
    default:
        // Only warning, information and confirmation dialogs are built; any other type, such as
        // error or custom, throws.
        throw rtl::Exception(rtl::Format("Dialogs of type %s are not supported.", {MsgDlgTypeName(DialogType)}));
    }
    if (!Messaging)
        throw rtl::Exception("No user-messaging object is set");
    Messaging->Show(message.get());
    // For a confirmation, the DefaultButton field is read after Show returns; other kinds return
    // 0.
    return question ? static_cast<int32_t>(question->DefaultButton) : 0;
}

const std::vector<TKvScriptEvent>& KvDatasetScriptEvents()
{
    // Each script event name is paired with the event kind it raises.
    static const std::vector<TKvScriptEvent> events{
        {"OnBeforeOpen", evkBeforeOpen},     {"OnAfterOpen", evkAfterOpen},   {"OnBeforeScroll", evkBeforeScroll},
        {"OnAfterScroll", evkAfterScroll},   {"OnBeforClose", evkBeforeClose}, {"OnAfterClose", evkAfterClose},
    };
    return events;
}
