// Typed settings bound to a context: the context says which setting names it
// supports and releases what a setting holds when the setting goes.
#pragma once

#include "Exceptions.h"
#include "Interfaces.h"
#include "kelItem.h"
#include "kelSets.h"

#include <string>

class TSetting;

RTL_DECLARE_EXCEPTION(ESettingNotSupported, rtl::Exception)

class ISettingsContext : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0x5B0F6C1E, 0x3A47, 0x4E0D, {0x9C, 0x21, 0x7E, 0x64, 0xB8, 0x12, 0xD5, 0x3A}};

    virtual bool IsSupported(const std::string& Name) = 0;
    // Called by a setting that is being destroyed.
    virtual void ReleaseSetting(TSetting* Setting) = 0;
};

// Ordered by Name.
class TSetting : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TSetting)
public:
    explicit TSetting(std::string Name = {}) : FName(std::move(Name)) {}

    std::string GetName() final { return FName; }
    std::string_view NameView() final { return FName; }
    ISettingsContext* Context() const { return FContext; }
    void SetContext(ISettingsContext* Context) { FContext = Context; }

    // Asks the context, if any, to release the setting.
    void BeforeDestruction() override;

private:
    std::string FName;
    ISettingsContext* FContext = nullptr;
};

// A setting holding an object. Published: SettingValue. The setting does not
// own the value: its context releases it (ReleaseSetting).
class TObjectSetting : public TSetting {
    RTL_DECLARE_CLASS(TObjectSetting)
public:
    TObjectSetting(std::string Name = {}, rtl::TObject* SettingValue = nullptr)
        : TSetting(std::move(Name)), FSettingValue(SettingValue)
    {
    }

    rtl::TObject* GetSettingValue() const { return FSettingValue; }
    void SetSettingValue(rtl::TObject* Value) { FSettingValue = Value; }

private:
    rtl::TObject* FSettingValue;
};

// Settings by name, each bound to the set's context. The context object is not
// owned and must outlive the set.
class TSettings : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TSettings)
public:
    // EIntfCastError "Interface ISettingsContext is not supported" when Context
    // does not implement ISettingsContext.
    explicit TSettings(rtl::TObject* Context);
    explicit TSettings(rtl::BareTag) {}

    ISettingsContext* Context() const { return FContext; }

    // Binds the setting to the context and adds it; ESettingNotSupported
    // "Setting %s is not supported by the context" (nothing added) when the
    // context does not know its name.
    bool Add(rtl::TObject* Item) override;

protected:
    bool NamesFixed() const override { return true; }

private:
    ISettingsContext* FContext = nullptr;
};
