// The relational reads and writes the personnel model repeats: one-to-one
// members held by item reference, one-to-many members held as ordered sets,
// and dates.
#pragma once

#include "Handles.h"
#include "kelDate.h"
#include "kelIterator.h"
#include "kelSerialization.h"
#include "kelSets.h"

#include <string>

namespace PersonnelRelations {

// Reads the one-to-one relation Name into Target when it finds an object;
// Target stays as it was otherwise.
template <class T>
void ReadOne(TkelRelationalSerializationReader* Reader, const std::string& Name, rtl::ItemRef<T>& Target)
{
    if (rtl::TObject* related = Reader->ReadOneToOneRelation(Name, &T::StaticClass()))
        Target.Reset(rtl::As<T>(related));
}

// Writes the one-to-one relation Name with the object's ID; nothing for nil.
template <class T>
void WriteOne(TkelRelationalSerializationWriter* Writer, const std::string& Name, T* Obj)
{
    if (Obj)
        Writer->WriteOneToOneRelation(Name, Obj, Obj->GetID());
}

// Adds to Set the elements of the one-to-many relation Name; ReadMany: a new
// ordered set (the caller's) holding them.
inline void ReadManyInto(TkelRelationalSerializationReader* Reader, const std::string& Name,
                         const rtl::ClassInfo& Class, TkelItemStructure* Set)
{
    Reader->BeginReadOneToManyRelation(Name, &Class);
    while (!Reader->EndReadOneToManyRelation())
        if (rtl::TObject* element = Reader->ReadOneToManyRelationElement())
            Set->Add(element);
}

inline TkelOrderedSet* ReadMany(TkelRelationalSerializationReader* Reader, const std::string& Name,
                                const rtl::ClassInfo& Class)
{
    rtl::Owned<TkelOrderedSet> set(new TkelOrderedSet());
    ReadManyInto(Reader, Name, Class, set.Get());
    return set.Release();
}

template <class T>
void ReadMany(TkelRelationalSerializationReader* Reader, const std::string& Name, rtl::ItemRef<TkelOrderedSet>& Target)
{
    Target.Reset(ReadMany(Reader, Name, T::StaticClass()));
}

// Writes the elements of Set (none for nil) in set order, each with its ID.
template <class T>
void WriteMany(TkelRelationalSerializationWriter* Writer, const std::string& Name, TkelOrderedSet* Set)
{
    Writer->BeginWriteOneToManyRelation(Name);
    if (Set) {
        rtl::Owned<TkelIterator> it(Set->Iterator());
        while (it->HasNext()) {
            rtl::TObject* element = it->Next();
            Writer->WriteOneToManyRelationElement(element, rtl::As<T>(element)->GetID());
        }
    }
    Writer->EndWriteOneToManyRelation();
}

inline void ReadDate(TkelRelationalSerializationReader* Reader, const std::string& Name, rtl::ItemRef<TkelDate>& Target)
{
    Target.Reset(Reader->ReadDateProperty(Name));
}

// An active period as the two dates "ActivePeriodLowerBound" and
// "ActivePeriodUpperBound"; read as a new period over the two dates read.
inline void DefineActivePeriod(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefineDateProperty("ActivePeriodLowerBound");
    Writer->DefineDateProperty("ActivePeriodUpperBound");
}

inline void WriteActivePeriod(TkelRelationalSerializationWriter* Writer, TkelDatePeriod* Period)
{
    Writer->WriteDateProperty("ActivePeriodLowerBound", Period ? Period->GetLowerBound() : nullptr);
    Writer->WriteDateProperty("ActivePeriodUpperBound", Period ? Period->GetUpperBound() : nullptr);
}

inline void ReadActivePeriod(TkelRelationalSerializationReader* Reader, rtl::ItemRef<TkelDatePeriod>& Target)
{
    TkelDate* lower = Reader->ReadDateProperty("ActivePeriodLowerBound");
    TkelDate* upper = Reader->ReadDateProperty("ActivePeriodUpperBound");
    Target.Reset(new TkelDatePeriod(lower, upper));
}

}  // namespace PersonnelRelations
