// The process-wide registry of serialisable classes: a reader turns a class name
// found in a stream back into a class it can make an instance of. Names are
// matched byte for byte; the first class registered under a name stays.
#pragma once

#include "kelItem.h"
#include "kelSerializeMessages.h"
#include "kelSets.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TkelLog;

// One registered class, ordered and found by the class's name.
// The name is read without a copy (IkelNameView) by the registry's look-ups.
class TkelObjectItem : public TkelNameOrderedItem, public virtual IkelNameView {
    RTL_DECLARE_CLASS(TkelObjectItem)
public:
    explicit TkelObjectItem(const rtl::ClassInfo& ObjectClass);

    const rtl::ClassInfo& ObjectClass() const { return *FObjectClass; }
    std::string GetName() final;
    std::string_view NameView() final { return FObjectClass->Name(); }

private:
    const rtl::ClassInfo* FObjectClass;
};

class TkelObjectRegistry : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TkelObjectRegistry)
public:
    TkelObjectRegistry() = default;

    // Adds the class; a class of a name already registered is not added. Reports
    // message 1 (registered) or 2 (already registered).
    void RegisterClass(const rtl::ClassInfo& AClass);
    // Removes the entry of the class's name. Reports message 3 (unregistered) or
    // 4 (not registered).
    void UnregisterClass(const rtl::ClassInfo& AClass);
    // A part's classes in one call each, for its initialisation and finalisation.
    void RegisterClasses(std::span<const rtl::ClassInfo* const> Classes);
    void UnregisterClasses(std::span<const rtl::ClassInfo* const> Classes);
    // The class registered under exactly that name, or nil.
    const rtl::ClassInfo* GetMetaclass(const std::string& Name);

    // Reports message Code from the operation Name ("TkelObjectRegistry." Name)
    // to the log; nothing without a log.
    void LogMsg(int32_t Code, const std::string& Name, TkelMessageArgs Args);

    // The log for the registry's reports: not owned, none at creation.
    TkelLog* Log() const { return FLog; }
    void SetLog(TkelLog* Value) { FLog = Value; }

private:
    TkelLog* FLog = nullptr;
};

// The process-wide registry, made on the first call.
TkelObjectRegistry* GetClassRegistry();
// Frees the process-wide registry (kelSerializeFinalize does, after it has
// unregistered its classes); the next GetClassRegistry makes a new one.
void FreeClassRegistry();
