/*
 * Keeps the process-wide services of the payroll library: a logger and a translator registry, each
 * holding at most one item per module id, a default translator, a user-messaging object and the
 * application settings. All live in one lazily made TServices record; Logger(), Translator() and
 * ApplicationSettings() create their object on first call, while the default translator and user
 * messaging exist only once set. RegisterDefaultServices installs discard logs, a pass-through
 * translator and a user-messaging object. FreeSettingsRegistries releases everything and nulls the
 * pointers, so a later accessor call builds fresh objects. The settings classes serialize their
 * published properties and make the user and log folders when these are missing.
 */
#include "KvSettings.h"

#include "ClassBuilder.h"
#include "Handles.h"
#include "Interfaces.h"
#include "kelComponent.h"
#include "kelMessage.h"
#include "kelObjectRegistry.h"
#include "kelSets.h"
#include "kelTranslator.h"
#include "kelUserMessaging.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

// Names are listed by ordinal and must follow the TModuleId order, because ModuleName indexes this
// table by the raw value.
const rtl::EnumInfo& rtl::EnumTraits<TModuleId>::Info()
{
    // Function-local static, so the table is built once on first use.
    static const rtl::EnumInfo info{"TModuleId",
                                    {"miGlobals", "miG11n", "miWage", "miWageCalculation", "miDeclaration",
                                     "miMsgEng", "miMsgFr", "miWobDialog"}};
    return info;
}

const rtl::EnumInfo& rtl::EnumTraits<TInstallType>::Info()
{
    static const rtl::EnumInfo info{"TInstallType", {"itLocal", "itNetwork"}};
    return info;
}

// The property lists below decide what published-property reading and writing handle; UserPath is
// listed nowhere, so it is never stored, and ModuleId goes through SetModuleId so a read also
// resets the item key.
RTL_IMPLEMENT_CLASS(EConstantException, rtl::Exception)
RTL_IMPLEMENT_CLASS(ELogException, rtl::Exception)
RTL_IMPLEMENT_CLASS(ESettingsException, rtl::Exception)
RTL_IMPLEMENT_CLASS(TLogItem, TkelIntegerItem)
RTL_IMPLEMENT_CLASS(TLogger, rtl::TObject)
RTL_IMPLEMENT_CLASS(TKvDiscardLog, TkelLog)
RTL_IMPLEMENT_CLASS(TTranslatorItem, TkelIntegerItem)
RTL_IMPLEMENT_CLASS(TTranslator, rtl::TObject)

RTL_IMPLEMENT_CLASS(TVersionInfo, rtl::TObject,
    .Property("ProductName", &TVersionInfo::ProductName, &TVersionInfo::ProductName)
    .Property("Version", &TVersionInfo::Version, &TVersionInfo::Version)
    .Property("Company", &TVersionInfo::Company, &TVersionInfo::Company)
    .Property("Copyright", &TVersionInfo::Copyright, &TVersionInfo::Copyright)
    .Property("Description", &TVersionInfo::Description, &TVersionInfo::Description)
    .Property("Comments", &TVersionInfo::Comments, &TVersionInfo::Comments)
    .Property("MajorVersion", &TVersionInfo::MajorVersion, &TVersionInfo::MajorVersion)
    .Property("SubVersion", &TVersionInfo::SubVersion, &TVersionInfo::SubVersion)
    .Property("BuildVersion", &TVersionInfo::BuildVersion, &TVersionInfo::BuildVersion))
RTL_IMPLEMENT_CLASS(TPathSettings, TkelNonReferenceCountedInterfacedObject,
    .Property("InstallType", &TPathSettings::InstallType, &TPathSettings::InstallType)
    .Property("InstallPath", &TPathSettings::InstallPath, &TPathSettings::InstallPath)
    .Property("LogPath", &TPathSettings::LogPath, &TPathSettings::LogPath)
    .Property("G11nPath", &TPathSettings::G11nPath, &TPathSettings::G11nPath))
RTL_IMPLEMENT_CLASS(TG11nSettings, rtl::TObject,
    .Property("LanguageStr", &TG11nSettings::LanguageStr, &TG11nSettings::LanguageStr)
    .Property("CountryStr", &TG11nSettings::CountryStr, &TG11nSettings::CountryStr)
    .Property("FallbackLanguageStr", &TG11nSettings::FallbackLanguageStr, &TG11nSettings::FallbackLanguageStr)
    .Property("FallbackCountryStr", &TG11nSettings::FallbackCountryStr, &TG11nSettings::FallbackCountryStr))
RTL_IMPLEMENT_CLASS(TModuleLogSettings, TkelIntegerItem,
    .Property("ModuleId", &TModuleLogSettings::ModuleId, &TModuleLogSettings::SetModuleId)
    .Property("Enabled", &TModuleLogSettings::Enabled, &TModuleLogSettings::Enabled)
    .Property("Level", &TModuleLogSettings::Level, &TModuleLogSettings::Level)
    .Property("LogAppName", &TModuleLogSettings::LogAppName, &TModuleLogSettings::LogAppName)
    .Property("LogAppVersion", &TModuleLogSettings::LogAppVersion, &TModuleLogSettings::LogAppVersion)
    .Property("LogUsername", &TModuleLogSettings::LogUsername, &TModuleLogSettings::LogUsername)
    .Property("LogDate", &TModuleLogSettings::LogDate, &TModuleLogSettings::LogDate)
    .Property("LogTime", &TModuleLogSettings::LogTime, &TModuleLogSettings::LogTime)
    .Property("LogOriginator", &TModuleLogSettings::LogOriginator, &TModuleLogSettings::LogOriginator)
    .Property("LogMessageType", &TModuleLogSettings::LogMessageType, &TModuleLogSettings::LogMessageType)
    .Property("LogCode", &TModuleLogSettings::LogCode, &TModuleLogSettings::LogCode)
    .Property("LogMessage", &TModuleLogSettings::LogMessage, &TModuleLogSettings::LogMessage))
RTL_IMPLEMENT_CLASS(TLogSettings, rtl::TObject,
    .Property("EmptyLog", &TLogSettings::EmptyLog, &TLogSettings::EmptyLog)
    .Property("ModuleLogs", &TLogSettings::ModuleLogs, &TLogSettings::SetModuleLogs))
RTL_IMPLEMENT_CLASS(TApplicationSettings, TkelNonReferenceCountedInterfacedObject)

namespace {

// The item of a module in Set, or nil.
rtl::TObject* FindModuleItem(TkelOrderedSet* Set, TModuleId Id)
{
    // Lookup is by integer key, so a throwaway item carrying the module id serves as the search
    // probe; Owned frees it when the function returns.
    rtl::Owned<TkelIntegerItem> probe(rtl::New<TkelIntegerItem>(static_cast<int32_t>(Id)));
    return Set->Element(probe.Get());
}

// Keys compare by module id, so any earlier item for the same module is removed before Item is
// added, and a set never holds two items for one module.
void ReplaceModuleItem(TkelOrderedSet* Set, TkelIntegerItem* Item)
{
    rtl::ItemRef<TkelIntegerItem> hold(Item);
    if (rtl::TObject* old = Set->Element(Item))
        Set->Remove(old);
    Set->Add(Item);
}

// Every pointer starts null; FreeSettingsRegistries frees these objects and nulls them again.
struct TServices {
    TLogger* Logger = nullptr;
    TTranslator* Translator = nullptr;
    IkelTranslator* DefaultTranslator = nullptr;
    TkelUserMessaging* UserMessaging = nullptr;
    TApplicationSettings* ApplicationSettings = nullptr;
};

// A function-local static is initialized on its first call, so the record exists before any
// accessor reads it, whatever the static-initialization order.
TServices& Services()
{
    static TServices services;
    return services;
}

class TPassThroughTranslator : public rtl::TInterfacedObject, public IkelTranslator {
    RTL_DECLARE_CLASS(TPassThroughTranslator)
    RTL_NEW_ONLY
public:
    TPassThroughTranslator() = default;
    std::string Translate(const std::string& Text) override { return Text; }
    void Translate(TkelComponent) override {}
};

// For example, What "log", a path P and code 2 give: Creating the log path "P" failed with error
// code 2.
std::string CreatingFailed(const char* What, const std::string& Path, int Code)
{
    return rtl::Format(std::string("Creating the ") + What + " path \"%s\" failed with error code %d", {Path, Code});
}

void EnsureFolder(const char* What, const std::string& Path)
{
    struct stat info {};
    // An existing directory is accepted as is. A path that exists as a regular file fails mkdir
    // below and raises the exception.
    if (::stat(Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return;
    // Creates only the last path component with owner-only permissions, subject to the umask;
    // errno is read straight after the failing call.
    if (::mkdir(Path.c_str(), 0700) != 0)
        throw ESettingsException(CreatingFailed(What, Path, errno));
}

}  // namespace

RTL_IMPLEMENT_CLASS(TPassThroughTranslator, rtl::TInterfacedObject)

std::string TKorvaneModules::ModuleName(TModuleId Id)
{
    // Each enumerator returns here; control reaches the throw only for a value cast from outside
    // the enum, e.g. 9 gives "No module name defined for identifier 9".
    switch (Id) {
    case miGlobals: return "Globals";
    case miG11n: return "G11n";
    case miWage: return "Wage";
    case miWageCalculation: return "WageCalculation";
    case miDeclaration: return "Declaration";
    case miMsgEng: return "UserMessagesEng";
    case miMsgFr: return "UserMessagesFr";
    case miWobDialog: return "WobDialog";
    }
    const auto& names = rtl::EnumTraits<TModuleId>::Info().names;
    auto ordinal = static_cast<size_t>(Id);
    throw EConstantException("No module name defined for identifier " +
                             (ordinal < names.size() ? names[ordinal] : std::to_string(ordinal)));
}

// ---- logger

TLogItem::TLogItem(TModuleId Id, TkelLog* Log, bool AEnabled)
    : TkelIntegerItem(static_cast<int32_t>(Id)), Enabled(AEnabled), FLog(Log)
{
}

// The item owns its log, so removing the item from a set also ends the log.
TLogItem::~TLogItem() { rtl::Free(FLog); }

TLogger::TLogger() : FItems(rtl::New<TkelOrderedSet>()) {}
TLogger::~TLogger() { rtl::Free(FItems); }

void TLogger::Register(TModuleId Id, TkelLog* Log, bool Enabled)
{
    // Re-registering a module replaces its item, and with it the earlier log.
    ReplaceModuleItem(FItems, rtl::New<TLogItem>(Id, Log, Enabled));
}

void TLogger::Unregister(TModuleId Id)
{
    if (rtl::TObject* item = FindModuleItem(FItems, Id))
        FItems->Remove(item);
}

TLogItem* TLogger::GetLog(TModuleId Id)
{
    rtl::TObject* item = FindModuleItem(FItems, Id);
    // An unregistered module raises an error here, even for callers that only want to check
    // Enabled.
    if (!item)
        throw ELogException("No log exists for module " + TKorvaneModules::ModuleName(Id));
    return rtl::As<TLogItem>(item);
}

void TLogger::Write(TModuleId Id, const std::string& Source, int32_t Kind, const std::function<std::string()>& Text)
{
    // GetLog throws before the Enabled check, so a missing log is an error but a disabled one is a
    // silent no-op.
    TLogItem* item = GetLog(Id);
    if (!item->Enabled)
        return;
    auto code = static_cast<int32_t>(Id);
    TkelMessage* message = nullptr;
    switch (Kind) {
    // Text() runs only inside a valid case, so formatting is skipped for disabled logs and for an
    // unsupported Kind.
    case 1: message = new TkelQNMessage(Source, code, Text(), "", 0); break;
    case 2: message = new TkelIFMessage(Source, code, Text(), ""); break;
    case 3: message = new TkelDGMessage(Source, code, Text(), ""); break;
    case 4: message = new TkelWAMessage(Source, code, Text(), ""); break;
    case 5: message = new TkelERMessage(Source, code, Text(), ""); break;
    case 6: message = new TkelFEMessage(Source, code, Text(), ""); break;
    default: throw ELogException("Message type not supported.");
    }
    LogAndFree(item->Log(), message);
}

void TLogger::LogMessage(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Pattern,
                         std::initializer_list<rtl::FormatArg> Args)
{
    // Capturing by reference is valid because Write calls the lambda before returning.
    Write(Id, Source, Kind, [&] { return rtl::Format(Pattern, Args); });
}

void TLogger::Log(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Text)
{
    // Text is returned unchanged, so a "%" in it is never parsed as a format directive.
    Write(Id, Source, Kind, [&] { return Text; });
}

void TLogger::LogError(TModuleId Id, const std::string& Source, const std::string& Text) { Log(Id, Source, 5, Text); }

bool LogWhenRegistered(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Text)
{
    // Only ELogException is caught. That covers a missing log and an unsupported Kind, so both
    // return false; any other exception propagates.
    try {
        Logger()->Log(Id, Source, Kind, Text);
        return true;
    } catch (const ELogException&) {
        return false;
    }
}

TLogger* Logger()
{
    // Made on first call, and made again after FreeSettingsRegistries has nulled it.
    if (!Services().Logger)
        Services().Logger = new TLogger();
    return Services().Logger;
}

// ---- translators

TTranslatorItem::TTranslatorItem(TModuleId Id, IkelTranslator* ATranslator)
    : TkelIntegerItem(static_cast<int32_t>(Id)), FTranslator(ATranslator)
{
    // A null translator is allowed; the item then holds no reference.
    if (FTranslator)
        FTranslator->_AddRef();
}

TTranslatorItem::~TTranslatorItem()
{
    if (FTranslator)
        FTranslator->_Release();
}

TTranslator::TTranslator() : FItems(rtl::New<TkelOrderedSet>()) {}
TTranslator::~TTranslator() { rtl::Free(FItems); }

void TTranslator::Register(TModuleId Id, IkelTranslator* ATranslator)
{
    ReplaceModuleItem(FItems, rtl::New<TTranslatorItem>(Id, ATranslator));
}

TTranslatorItem* TTranslator::FindItem(TModuleId Id)
{
    rtl::TObject* item = FindModuleItem(FItems, Id);
    return item ? rtl::As<TTranslatorItem>(item) : nullptr;
}

IkelTranslator* TTranslator::GetTranslator(TModuleId Id)
{
    if (TTranslatorItem* item = FindItem(Id))
        return item->Translator();
    // Falls back to the default translator, which is null until SetDefaultTranslator is given one.
    return DefaultTranslator();
}

TTranslator* Translator()
{
    if (!Services().Translator)
        Services().Translator = new TTranslator();
    return Services().Translator;
}

IkelTranslator* DefaultTranslator() { return Services().DefaultTranslator; }

void SetDefaultTranslator(IkelTranslator* Value)
{
    // The new value gets its reference before the old one is released, so setting the current
    // translator again never drops its count to zero in between.
    if (Value)
        Value->_AddRef();
    IkelTranslator* old = Services().DefaultTranslator;
    Services().DefaultTranslator = Value;
    if (old)
        old->_Release();
}

IkelTranslator* NewPassThroughTranslator() { return rtl::New<TPassThroughTranslator>(); }

TkelUserMessaging* UserMessaging() { return Services().UserMessaging; }

void SetUserMessaging(TkelUserMessaging* Value)
{
    TkelUserMessaging* old = Services().UserMessaging;
    // Without this guard, passing the current object would free the object being installed.
    if (old == Value)
        return;
    Services().UserMessaging = Value;
    rtl::Free(old);
}

// ---- application settings

std::string UserApplicationDataFolder()
{
    // An empty XDG_DATA_HOME counts as unset. With HOME=/home/u the result is
    // "/home/u/.local/share", and with HOME unset or empty it is "/tmp/.local/share".
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share";
}

TPathSettings::TPathSettings()
{
    UserPath = UserApplicationDataFolder() + "/korvane";
    LogPath = UserPath + "/logs";
    // The order matters: EnsureFolder makes one level only, and the default LogPath sits inside
    // UserPath.
    EnsureUserPath();
    EnsureLogPath();
}

void TPathSettings::EnsureUserPath() { EnsureFolder("user", UserPath); }
void TPathSettings::EnsureLogPath() { EnsureFolder("log", LogPath); }

void TPathSettings::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    // UserPath is not a published property, so it is recomputed after the read; an empty stored
    // LogPath falls back to the default below UserPath.
    Reader->ReadPublishedProperties(this);
    UserPath = UserApplicationDataFolder() + "/korvane";
    if (LogPath.empty())
        LogPath = UserPath + "/logs";
    EnsureUserPath();
    EnsureLogPath();
}

// Writes InstallType, InstallPath, LogPath and G11nPath only; UserPath is derived again on every
// read.
void TPathSettings::CustomWriteObject(TkelUniformSerializationWriter* Writer) { Writer->WritePublishedProperties(this); }

void TModuleLogSettings::SetModuleId(TModuleId Value)
{
    FModuleId = Value;
    // Keeps the item key equal to the module id, so sets keyed by module find this entry.
    SetValue(static_cast<int32_t>(Value));
}

TLogSettings::TLogSettings() : FModuleLogs(rtl::New<TkelOrderedSet>()) {}
TLogSettings::~TLogSettings() { rtl::Free(FModuleLogs); }

void TLogSettings::SetModuleLogs(TkelOrderedSet* Value)
{
    // Guards against freeing the set being installed; a null Value leaves the settings with no
    // set.
    if (Value == FModuleLogs)
        return;
    rtl::Free(FModuleLogs);
    FModuleLogs = Value;
}

TApplicationSettings::TApplicationSettings()
{
    // Version information comes only from code and is never serialized. MajorVersion, SubVersion
    // and BuildVersion stay 0.
    FVersionInfo = new TVersionInfo();
    FVersionInfo->ProductName = "Korvane";
    FVersionInfo->Version = "2013.16.1.28";
    FVersionInfo->Company = "Korvane";
    FVersionInfo->Copyright = "Copyright Korvane";
    FVersionInfo->Description = "Korvane payroll";
    FVersionInfo->Comments = "Payroll administration";
    // Constructing TPathSettings creates the user and log folders and may throw
    // ESettingsException.
    FPathSettings = new TPathSettings();
    FG11nSettings = new TG11nSettings();
    FLogSettings = new TLogSettings();
}

TApplicationSettings::~TApplicationSettings()
{
    rtl::Free(FVersionInfo);
    rtl::Free(FPathSettings);
    rtl::Free(FG11nSettings);
    rtl::Free(FLogSettings);
}

namespace {

template <class T>
void Replace(T*& Member, rtl::TObject* Read)
{
    // When the stream yields no object, the member keeps its current value; otherwise the old
    // object is freed and the read one is owned from then on.
    if (!Read)
        return;
    T* value = rtl::As<T>(Read);
    rtl::Free(Member);
    Member = value;
}

}  // namespace

void TApplicationSettings::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    // The default objects built in the constructor exist before this read and are freed when a
    // stored object replaces them.
    Replace(FPathSettings, Reader->ReadObject("PathSettings"));
    Replace(FG11nSettings, Reader->ReadObject("G11nSettings"));
    Replace(FLogSettings, Reader->ReadObject("LogSettings"));
}

void TApplicationSettings::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    Writer->WriteObject("PathSettings", FPathSettings);
    Writer->WriteObject("G11nSettings", FG11nSettings);
    Writer->WriteObject("LogSettings", FLogSettings);
}

TApplicationSettings* ApplicationSettings()
{
    // Created on first call; this can throw ESettingsException if a folder cannot be made.
    if (!Services().ApplicationSettings)
        Services().ApplicationSettings = new TApplicationSettings();
    return Services().ApplicationSettings;
}

// ---- start-up

namespace {

// Registration and unregistration both walk this one list, so the two stay matched.
const rtl::ClassInfo* const SettingsClasses[] = {
    &TVersionInfo::StaticClass(),  &TPathSettings::StaticClass(), &TG11nSettings::StaticClass(),
    &TModuleLogSettings::StaticClass(), &TLogSettings::StaticClass(), &TApplicationSettings::StaticClass(),
};

}  // namespace

void RegisterSettingsClasses()
{
    for (const rtl::ClassInfo* cls : SettingsClasses)
        GetClassRegistry()->RegisterClass(*cls);
}

void UnregisterSettingsClasses()
{
    for (const rtl::ClassInfo* cls : SettingsClasses)
        GetClassRegistry()->UnregisterClass(*cls);
}

void RegisterDefaultServices()
{
    // Log calls for these two modules succeed and write nothing; any other module's log calls
    // throw until a host registers a log for it.
    Logger()->Register(miWage, new TKvDiscardLog(), false);
    Logger()->Register(miWageCalculation, new TKvDiscardLog(), false);
    SetDefaultTranslator(NewPassThroughTranslator());
    // Without message forms the messages are written through the message
    // seam; the GUI kit (payroll/gui) puts the Qt message forms behind it in a
    // program with a QApplication.
    SetUserMessaging(new TkelUserMessaging(nullptr, nullptr, nullptr));
}

void FreeSettingsRegistries()
{
    TServices& s = Services();
    // The setters free the user-messaging object and release the default translator's reference;
    // the three objects below are freed and nulled, so the accessors rebuild them on their next
    // call.
    SetUserMessaging(nullptr);
    SetDefaultTranslator(nullptr);
    rtl::FreeAndNil(s.Logger);
    rtl::FreeAndNil(s.Translator);
    rtl::FreeAndNil(s.ApplicationSettings);
}
