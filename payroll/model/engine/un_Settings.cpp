/*
 * Settings bound to a context object. The set accepts only names the context supports and stores
 * the context in each setting; a setting being destroyed hands itself back to that context to
 * release what it holds.
 */
#include "un_Settings.h"

#include "ClassBuilder.h"
#include "SysUtils.h"

RTL_IMPLEMENT_CLASS(ESettingNotSupported, rtl::Exception)
RTL_IMPLEMENT_CLASS(TSetting, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TObjectSetting, TSetting,
    .Property("SettingValue", &TObjectSetting::GetSettingValue, &TObjectSetting::SetSettingValue))
RTL_IMPLEMENT_CLASS(TSettings, TkelNameOrderedSet)

void TSetting::BeforeDestruction()
{
    TkelNameOrderedItem::BeforeDestruction();
    // A setting never added to a set has no context and is destroyed without a callback.
    if (FContext)
        FContext->ReleaseSetting(this);
}

TSettings::TSettings(rtl::TObject* Context)
{
    // A null object, or one without ISettingsContext, ends in EIntfCastError, so a set built this
    // way always has a context.
    FContext = Context ? rtl::Query<ISettingsContext>(Context) : nullptr;
    if (!FContext)
        throw rtl::EIntfCastError("Interface ISettingsContext is not supported");
}

bool TSettings::Add(rtl::TObject* Item)
{
    TSetting* setting = rtl::As<TSetting>(Item);
    std::string name = setting->GetName();
    // The check runs before SetContext, so a rejected setting stays unbound and outside the set. A
    // set made with BareTag has no context and rejects every setting.
    if (!FContext || !FContext->IsSupported(name))
        throw ESettingNotSupported(rtl::Format("Setting %s is not supported by the context", {name}));
    setting->SetContext(FContext);
    return TkelNameOrderedSet::Add(setting);
}
