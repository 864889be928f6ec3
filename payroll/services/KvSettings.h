// Module ids and the three process-wide registries keyed by them: the logger
// (one log per module with an on/off switch), the translator registry (one
// translator per module and a default translator) and the application settings
// (version information, folders, language and per-module log settings). The
// user-messaging object lives here too.
//
// The library registers at start-up what its callers rely on: disabled logs
// for the modules Wage and WageCalculation, a default translator that leaves
// texts as they are, the user-messaging object over the Qt message forms and an
// empty session holder. A host or a test replaces each with the Set and
// Register routines below.
#pragma once

#include "Exceptions.h"
#include "Object.h"
#include "SysUtils.h"
#include "kelItem.h"
#include "kelLog.h"
#include "kelSerialization.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class IkelTranslator;
class TkelOrderedSet;
class TkelUserMessaging;

RTL_DECLARE_EXCEPTION(EConstantException, rtl::Exception)
RTL_DECLARE_EXCEPTION(ELogException, rtl::Exception)
RTL_DECLARE_EXCEPTION(ESettingsException, rtl::Exception)

namespace rtl {
template <class E>
struct EnumTraits;
}

enum TModuleId : uint8_t {
    miGlobals,
    miG11n,
    miWage,
    miWageCalculation,
    miDeclaration,
    miMsgEng,
    miMsgFr,
    miWobDialog,
};
template <>
struct rtl::EnumTraits<TModuleId> {
    static const rtl::EnumInfo& Info();
};

class TKorvaneModules {
public:
    // "Globals", "G11n", "Wage", ...; EConstantException for any other value.
    static std::string ModuleName(TModuleId Id);
};

// ---- logger

class TLogItem : public TkelIntegerItem {
    RTL_DECLARE_CLASS(TLogItem)
public:
    // Log is owned (freed with the item).
    TLogItem(TModuleId Id, TkelLog* Log, bool Enabled);
    ~TLogItem() override;
    bool Enabled = false;
    TkelLog* Log() const { return FLog; }

private:
    TkelLog* FLog = nullptr;
};

class TLogger : public rtl::TObject {
    RTL_DECLARE_CLASS(TLogger)
public:
    TLogger();
    ~TLogger() override;
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    TkelOrderedSet* Items() const { return FItems; }
    // Adds (or replaces) the module's item; Log is owned by the item.
    void Register(TModuleId Id, TkelLog* Log, bool Enabled);
    // Drops the module's item (and its log); nothing when it has none.
    void Unregister(TModuleId Id);

    // ELogException "No log exists for module <name>" when the module has none.
    TLogItem* GetLog(TModuleId Id);
    // Kind 1 question, 2 information, 3 debug, 4 warning, 5 error, 6 fatal
    // error; anything else raises ELogException "Message type not supported.".
    // Pattern is formatted with Args.
    void LogMessage(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Pattern,
                    std::initializer_list<rtl::FormatArg> Args);
    // Text is logged as it stands (a "%" in it is no format directive).
    void Log(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Text);
    void LogError(TModuleId Id, const std::string& Source, const std::string& Text);

private:
    void Write(TModuleId Id, const std::string& Source, int32_t Kind, const std::function<std::string()>& Text);

    TkelOrderedSet* FItems;
};

// Logs Text under the module when it has a log; false, silently, when none is
// registered (callers that only report a condition need no log).
bool LogWhenRegistered(TModuleId Id, const std::string& Source, int32_t Kind, const std::string& Text);

// The process-wide logger, made on first use.
TLogger* Logger();

// A log that writes nothing: what the library registers for its modules until
// the host gives real logs.
class TKvDiscardLog : public TkelLog {
    RTL_DECLARE_CLASS(TKvDiscardLog)
public:
    TKvDiscardLog() = default;

protected:
    void WriteMessage(const TkelMessage&) override {}
};

// ---- translators

class TTranslatorItem : public TkelIntegerItem {
    RTL_DECLARE_CLASS(TTranslatorItem)
public:
    // Translator is owned: one reference of it is held and dropped with the item.
    TTranslatorItem(TModuleId Id, IkelTranslator* Translator);
    ~TTranslatorItem() override;
    IkelTranslator* Translator() const { return FTranslator; }

private:
    IkelTranslator* FTranslator = nullptr;
};

class TTranslator : public rtl::TObject {
    RTL_DECLARE_CLASS(TTranslator)
public:
    TTranslator();
    ~TTranslator() override;
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    TkelOrderedSet* Items() const { return FItems; }
    void Register(TModuleId Id, IkelTranslator* Translator);
    TTranslatorItem* FindItem(TModuleId Id);
    // The module's translator, else the default translator (which may be nil).
    IkelTranslator* GetTranslator(TModuleId Id);

private:
    TkelOrderedSet* FItems;
};

TTranslator* Translator();

// The default translator (nil when none); setting one holds a reference and
// drops the previous one's.
IkelTranslator* DefaultTranslator();
void SetDefaultTranslator(IkelTranslator* Value);

// A translator that leaves texts and components as they are.
IkelTranslator* NewPassThroughTranslator();

// The user-messaging object (nil when none). Setting one frees the previous one.
TkelUserMessaging* UserMessaging();
void SetUserMessaging(TkelUserMessaging* Value);

// ---- application settings

class TVersionInfo : public rtl::TObject {
    RTL_DECLARE_CLASS(TVersionInfo)
public:
    TVersionInfo() = default;
    std::string ProductName, Version, Company, Copyright, Description, Comments;
    int32_t MajorVersion = 0, SubVersion = 0, BuildVersion = 0;
};

enum TInstallType : uint8_t { itLocal, itNetwork };
template <>
struct rtl::EnumTraits<TInstallType> {
    static const rtl::EnumInfo& Info();
};

class TPathSettings : public TkelNonReferenceCountedInterfacedObject, public IkelCustomSerializable {
    RTL_DECLARE_CLASS(TPathSettings)
public:
    TPathSettings(rtl::BareTag) {}
    // UserPath is the user's data folder + "/korvane", LogPath UserPath + "/logs";
    // both are made when missing.
    TPathSettings();

    TInstallType InstallType = itLocal;
    std::string InstallPath, LogPath, G11nPath;
    std::string UserPath;

    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;
    // Make the folder when missing (one level); ESettingsException on failure.
    void EnsureUserPath();
    void EnsureLogPath();
};

// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserApplicationDataFolder();

class TG11nSettings : public rtl::TObject {
    RTL_DECLARE_CLASS(TG11nSettings)
public:
    TG11nSettings() = default;
    std::string LanguageStr, CountryStr, FallbackLanguageStr, FallbackCountryStr;
};

class TModuleLogSettings : public TkelIntegerItem {
    RTL_DECLARE_CLASS(TModuleLogSettings)
public:
    TModuleLogSettings() = default;
    TModuleId ModuleId() const { return FModuleId; }
    // Also sets the item's key.
    void SetModuleId(TModuleId Value);
    bool Enabled = false;
    TkelLogLevel Level = llNone;
    bool LogAppName = false, LogAppVersion = false, LogUsername = false, LogDate = false, LogTime = false,
         LogOriginator = false, LogMessageType = false, LogCode = false, LogMessage = false;

private:
    TModuleId FModuleId = miGlobals;
};

class TLogSettings : public rtl::TObject {
    RTL_DECLARE_CLASS(TLogSettings)
public:
    TLogSettings();
    ~TLogSettings() override;
    TLogSettings(const TLogSettings&) = delete;
    TLogSettings& operator=(const TLogSettings&) = delete;
    bool EmptyLog = true;
    TkelOrderedSet* ModuleLogs() const { return FModuleLogs; }
    // Takes Value over (frees the previous set).
    void SetModuleLogs(TkelOrderedSet* Value);

private:
    TkelOrderedSet* FModuleLogs;
};

class TApplicationSettings : public TkelNonReferenceCountedInterfacedObject, public IkelCustomSerializable {
    RTL_DECLARE_CLASS(TApplicationSettings)
public:
    TApplicationSettings(rtl::BareTag) {}
    TApplicationSettings();
    ~TApplicationSettings() override;
    TApplicationSettings(const TApplicationSettings&) = delete;
    TApplicationSettings& operator=(const TApplicationSettings&) = delete;

    TVersionInfo* VersionInfo() const { return FVersionInfo; }
    TPathSettings* PathSettings() const { return FPathSettings; }
    TG11nSettings* G11nSettings() const { return FG11nSettings; }
    TLogSettings* LogSettings() const { return FLogSettings; }

    // Reads PathSettings, G11nSettings and LogSettings (in that order); the
    // version information is not stored.
    void CustomReadObject(TkelUniformSerializationReader* Reader) override;
    void CustomWriteObject(TkelUniformSerializationWriter* Writer) override;

private:
    TVersionInfo* FVersionInfo = nullptr;
    TPathSettings* FPathSettings = nullptr;
    TG11nSettings* FG11nSettings = nullptr;
    TLogSettings* FLogSettings = nullptr;
};

TApplicationSettings* ApplicationSettings();

// Start-up and shut-down of the registries (payrollServicesInitialize/Finalize).
void RegisterSettingsClasses();
void UnregisterSettingsClasses();
void RegisterDefaultServices();
void FreeSettingsRegistries();
