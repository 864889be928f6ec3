/*
 * Keeps a table's index definitions as a list of owned TIndexDef objects, each holding a name, a
 * field list and option flags. TIndexDefs creates entries through Add, finds them by name or
 * position, and destroys all of them in Clear, which both Assign and the destructor rely on.
 */
#include "IndexDefs.h"

#include "ClassBuilder.h"
#include "Exceptions.h"
#include "SysUtils.h"

namespace db {

RTL_IMPLEMENT_CLASS(TIndexDef, rtl::TPersistent,
    .Property("Name", &TIndexDef::Name, &TIndexDef::SetName)
    .Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields)
    .SetProperty("Options", "TIndexOptions", &TIndexDef::Options, &TIndexDef::SetOptions))
RTL_IMPLEMENT_CLASS(TIndexDefs, rtl::TPersistent)

TIndexDefs::~TIndexDefs()
{
    // The list owns its entries, so they are destroyed along with it.
    Clear();
}

void TIndexDefs::Assign(rtl::TPersistent* Source)
{
    if (!Source) {
        Clear();
        return;
    }
    if (!rtl::Is<TIndexDefs>(Source)) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    auto* other = rtl::As<TIndexDefs>(Source);
    // Assigning to itself returns early; otherwise Clear would empty the very list about to be
    // copied.
    if (other == this)
        return;
    Clear();
    // Each entry is rebuilt through Add, so the two lists never share TIndexDef objects.
    for (const TIndexDef* def : other->FList)
        Add(def->Name(), def->Fields(), def->Options());
}

TIndexDef* TIndexDefs::Items(int32_t Index) const
{
    // Negative indexes are rejected here, before the signed-to-unsigned cast below.
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FList[static_cast<size_t>(Index)];
}

TIndexDef* TIndexDefs::Add(const std::string& Name, const std::string& Fields, TIndexOptions Options)
{
    auto* def = rtl::New<TIndexDef>(Name, Fields, Options);
    FList.push_back(def);
    return def;
}

TIndexDef* TIndexDefs::Find(const std::string& Name) const
{
    for (TIndexDef* def : FList)
        if (rtl::SameText(def->Name(), Name))
            return def;
    return nullptr;
}

void TIndexDefs::Clear()
{
    for (TIndexDef* def : FList)
        rtl::Destroy(def);
    FList.clear();
}

}  // namespace db
