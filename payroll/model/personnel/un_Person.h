// Persons: relations with personal data, functions and professions.
#pragma once

#include "un_PersonalData.h"
#include "un_Relation.h"

// Published in addition: PersonalData, Functions (TPersonFunction),
// Professions (TPersonProfession). Persisted as a relation plus the
// one-to-one relation "PersonalData" and the one-to-many relation
// "Professions" (read as an empty set). Not registered for reading: readers
// create its descendants.
class TPerson : public TRelation {
    RTL_DECLARE_CLASS(TPerson)
public:
    TPerson() = default;
    // Functions that still point back at this person forget it.
    ~TPerson() override;

    TPersonalData* GetPersonalData() const { return FPersonalData.Get(); }
    void SetPersonalData(TPersonalData* Value) { FPersonalData.Reset(Value); }
    TkelOrderedSet* GetFunctions() const { return FFunctions.Get(); }
    void SetFunctions(TkelOrderedSet* Value) { FFunctions.Reset(Value); }
    TkelOrderedSet* GetProfessions() const { return FProfessions.Get(); }
    void SetProfessions(TkelOrderedSet* Value) { FProfessions.Reset(Value); }

    // The two personal data (none first). EInvalidCast "Invalid typecast.
    // TPerson expected." when Other is no person.
    virtual TkelCompare ComparePerson(rtl::TObject* Other);

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    void ForgetFunctions();

    rtl::ItemRef<TkelOrderedSet> FFunctions;
    rtl::ItemRef<TkelOrderedSet> FProfessions;
    rtl::ItemRef<TPersonalData> FPersonalData;
};
