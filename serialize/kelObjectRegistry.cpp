/*
 * Keeps the classes a reader can make, found by name: each entry holds a class's info and answers
 * its name, by which the name-ordered set sorts and finds it. Registering and unregistering report
 * to the log only when one is set. GetClassRegistry makes the process-wide instance on first use;
 * FreeClassRegistry frees it.
 */
#include "kelObjectRegistry.h"

#include "ClassBuilder.h"
#include "kelLog.h"
#include "kelMessage.h"

RTL_IMPLEMENT_CLASS(TkelObjectItem, TkelNameOrderedItem)
RTL_IMPLEMENT_CLASS(TkelObjectRegistry, TkelNameOrderedSet)

namespace {
TkelObjectRegistry* registry = nullptr;
}

TkelObjectItem::TkelObjectItem(const rtl::ClassInfo& ObjectClass) : FObjectClass(&ObjectClass) {}

std::string TkelObjectItem::GetName()
{
    return FObjectClass->Name();
}

void TkelObjectRegistry::RegisterClass(const rtl::ClassInfo& AClass)
{
    TkelObjectItem* item = rtl::New<TkelObjectItem>(AClass);
    if (Add(item)) {
        LogMsg(1, "RegisterClass", {AClass.Name()});
        return;
    }
    // The set refused the entry, so it never took it and it is freed here; the class first
    // registered under that name stays.
    item->Free();
    LogMsg(2, "RegisterClass", {AClass.Name()});
}

void TkelObjectRegistry::UnregisterClass(const rtl::ClassInfo& AClass)
{
    rtl::TObject* item = GetByName(AClass.Name());
    if (!item) {
        LogMsg(4, "UnregisterClass", {AClass.Name()});
        return;
    }
    Remove(item);
    LogMsg(3, "UnregisterClass", {AClass.Name()});
}

void TkelObjectRegistry::RegisterClasses(std::span<const rtl::ClassInfo* const> Classes)
{
    for (const rtl::ClassInfo* cls : Classes)
        RegisterClass(*cls);
}

void TkelObjectRegistry::UnregisterClasses(std::span<const rtl::ClassInfo* const> Classes)
{
    for (const rtl::ClassInfo* cls : Classes)
        UnregisterClass(*cls);
}

const rtl::ClassInfo* TkelObjectRegistry::GetMetaclass(const std::string& Name)
{
    rtl::TObject* item = GetByName(Name);
    return item ? &rtl::As<TkelObjectItem>(item)->ObjectClass() : nullptr;
}

void TkelObjectRegistry::LogMsg(int32_t Code, const std::string& Name, TkelMessageArgs Args)
{
    if (!FLog)
        return;
    LogAndFree(FLog, kelSerializeMessages::GetMessage(Code, "TkelObjectRegistry." + Name, Args));
}

TkelObjectRegistry* GetClassRegistry()
{
    if (!registry)
        registry = rtl::New<TkelObjectRegistry>();
    return registry;
}

void FreeClassRegistry()
{
    // The global is cleared before the free, so a later GetClassRegistry makes a new registry
    // instead of answering the freed one.
    TkelObjectRegistry* old = registry;
    registry = nullptr;
    rtl::Free(old);
}
