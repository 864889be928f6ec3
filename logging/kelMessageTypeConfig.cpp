/*
 * Gives each message kind a fixed name and finds a kind's configuration by that name in a
 * name-ordered set. GetName and GetByType both go through ConfigName, so a configuration stored
 * under its name is found again by its kind.
 */
#include "kelMessageTypeConfig.h"

#include "ClassBuilder.h"

RTL_IMPLEMENT_CLASS(TkelMessageTypeConfig, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelMessageTypeConfigSet, TkelNameOrderedSet)

namespace {

std::string ConfigName(TkelMessageType type)
{
    switch (type) {
    case mtkQuestion: return "Question";
    case mtkInformation: return "Information";
    case mtkDebug: return "Debug";
    case mtkWarning: return "Warning";
    case mtkError: return "Error";
    case mtkFatalError: return "FatalError";
    // This fallback keeps distinct out-of-range kinds under distinct names, e.g. 9 becomes
    // "MessageType9".
    default: return "MessageType" + std::to_string(type);
    }
}

}  // namespace

TkelMessageTypeConfig::TkelMessageTypeConfig(TkelMessageType MessageType) : FMessageType(MessageType) {}

std::string TkelMessageTypeConfig::GetName()
{
    return ConfigName(FMessageType);
}

bool TkelMessageTypeConfig::IsEqual(rtl::TObject* Obj)
{
    const TkelMessageTypeConfig* other = dynamic_cast<const TkelMessageTypeConfig*>(Obj);
    // Nil or an object of another class compares unequal. Only the kind is compared, so two
    // configurations that differ in Show are still equal.
    return other && other->FMessageType == FMessageType;
}

TkelMessageTypeConfig* TkelMessageTypeConfigSet::GetByType(TkelMessageType MessageType)
{
    // Kinds outside 1..6 return nil before any search, so a fallback name such as "MessageType0"
    // is never looked up.
    if (MessageType < mtkQuestion || MessageType > mtkFatalError)
        return nullptr;
    return rtl::As<TkelMessageTypeConfig>(GetByName(ConfigName(MessageType)));
}
