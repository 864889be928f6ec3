// What the part's initialisation registers: every declaration class a
// document may name, by its class name.
#include "kelObjectRegistry.h"
#include "un_WageDeclarationComplexTypesNL.h"
#include "un_WageDeclarationSimpleTypesNL.h"

#include <gtest/gtest.h>

TEST(DeclarationRegistration, EveryClassADocumentNamesIsRegistered)
{
    // The sizes of the two class lists the part registers.
    EXPECT_EQ(WageDeclarationSimpleTypeClasses().size(), 56u);
    EXPECT_EQ(WageDeclarationComplexTypeClasses().size(), 35u);
    // Each class is found by its own name and yields that same class info.
    for (auto classes : {WageDeclarationSimpleTypeClasses(), WageDeclarationComplexTypeClasses()})
        for (const rtl::ClassInfo* cls : classes)
            EXPECT_EQ(GetClassRegistry()->GetMetaclass(cls->Name()), cls) << cls->Name();
    // Names of the declaration itself, the mapping record, field items and some simple, complex
    // and list types, all looked up by name.
    for (const char* name : {"TWageDeclarationNL2006", "TWageDeclarationMappingNl2006", "TBDPc", "TBDIndicatie",
                             "TBDLoonaangifte", "TBDTijdvakCorrectieTypeList", "TBDFieldItem"})
        EXPECT_NE(GetClassRegistry()->GetMetaclass(name), nullptr) << name;
    // Field sets and validation errors are not stored on their own.
    EXPECT_EQ(GetClassRegistry()->GetMetaclass("TBDFieldSet"), nullptr);
    EXPECT_EQ(GetClassRegistry()->GetMetaclass("TBDValidationError"), nullptr);
}

TEST(DeclarationRegistration, ElementsArePublishedInSchemaOrder)
{
    std::vector<std::string> names;
    // Published properties come in the element table's order; 28 in all, with WgfList at position
    // 21.
    for (const rtl::PropInfo* prop : TBDCollectieveAangifteTijdvakAangifteType::StaticClass().Properties())
        names.push_back(prop->name);
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names.front(), "TotLnLbPh");
    EXPECT_EQ(names[21], "WgfList");
    EXPECT_EQ(names[25], "TotTeBet");
    EXPECT_EQ(names[26], "SaldoCorrectiesVoorgaandTijdVakList");
    EXPECT_EQ(names.back(), "TotGen");
    // A list's items are no published properties, so list types publish none.
    EXPECT_EQ(TBDWgfList::StaticClass().Properties().size(), 0u);
}
