// The built-in tables of language and country names that are offered when
// regions are added: two-letter codes with their English names, after older
// editions of ISO 639-1 (languages, lower-case codes) and ISO 3166-1 alpha-2
// (countries, upper-case codes). Names are UTF-8.
#pragma once

#include "kelItem.h"
#include "kelSets.h"

#include <string>

// Name-ordered by Code.
class TLanguageItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TLanguageItem)
public:
    TLanguageItem(const std::string& Code, const std::string& Name) : FCode(Code), FName(Name) {}

    std::string GetName() override { return FCode; }
    const std::string& Code() const { return FCode; }
    const std::string& Name() const { return FName; }

private:
    std::string FCode;
    std::string FName;
};

class TCountryItem : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TCountryItem)
public:
    TCountryItem(const std::string& Code, const std::string& Name) : FCode(Code), FName(Name) {}

    std::string GetName() override { return FCode; }
    const std::string& Code() const { return FCode; }
    const std::string& Name() const { return FName; }

private:
    std::string FCode;
    std::string FName;
};

// The 139 languages, ordered by code.
class TLanguageSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TLanguageSet)
public:
    TLanguageSet();

    // The code of the first language, in code order, whose name is exactly Name;
    // empty when none.
    std::string GetLanguageCode(const std::string& Name);
    // The name of the language with that code (case-sensitive); empty when none.
    std::string GetLanguageName(const std::string& Code);
};

// The 240 countries, ordered by code.
class TCountrySet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TCountrySet)
public:
    TCountrySet();

    std::string GetCountryCode(const std::string& Name);
    std::string GetCountryName(const std::string& Code);
};
