/*
 * Adapts rtl::TComponent to the TkelComponentKind function table, so a TkelComponent handle can
 * read any component model through five function pointers. Each handle method forwards its stored
 * object to the matching pointer of its kind. Path climbs the owner chain through the kind's Owner
 * until it answers the nil handle.
 */
#include "kelComponent.h"

#include "Component.h"

namespace {

// Stands in for any empty name in Path.
const char* const kNoName = "<No Name>";

// ---------------------------------------------------------------- the kind of rtl::TComponent

rtl::TComponent* RtlOf(void* Object)
{
    // The cast only holds because the rtl kind is attached only by the constructor that takes an
    // rtl::TComponent*.
    return static_cast<rtl::TComponent*>(Object);
}

std::string RtlName(void* Object)
{
    return RtlOf(Object)->Name();
}

std::string RtlClassName(void* Object)
{
    return RtlOf(Object)->ClassName();
}

// The runtime layer has no application object: an owner chain simply ends.
TkelComponent RtlOwner(void* Object)
{
    return TkelComponent(RtlOf(Object)->Owner());
}

int32_t RtlComponentCount(void* Object)
{
    return RtlOf(Object)->ComponentCount();
}

TkelComponent RtlComponents(void* Object, int32_t Index)
{
    return TkelComponent(RtlOf(Object)->Components(Index));
}

// Field order follows TkelComponentKind: Name, ClassName, Owner, ComponentCount, Components.
constexpr TkelComponentKind kRtlComponentKind{RtlName, RtlClassName, RtlOwner, RtlComponentCount, RtlComponents};

}  // namespace

// ---------------------------------------------------------------- TkelComponent

const TkelComponentKind& RtlComponentKind()
{
    return kRtlComponentKind;
}

// A nil component leaves FKind nullptr as well, so operator== finds it equal to a
// default-constructed handle.
TkelComponent::TkelComponent(rtl::TComponent* Component)
    : FObject(Component), FKind(Component ? &kRtlComponentKind : nullptr)
{
}

TkelComponent::TkelComponent(void* Object, const TkelComponentKind& Kind)
    : FObject(Object), FKind(Object ? &Kind : nullptr)
{
}

rtl::TComponent* TkelComponent::AsComponent() const
{
    // Compares the kind's address, so an object of another kind is never cast.
    return FKind == &kRtlComponentKind ? RtlOf(FObject) : nullptr;
}

std::string TkelComponent::Name() const
{
    return FKind->Name(FObject);
}

std::string TkelComponent::ClassName() const
{
    return FKind->ClassName(FObject);
}

TkelComponent TkelComponent::Owner() const
{
    return FKind->Owner(FObject);
}

int32_t TkelComponent::ComponentCount() const
{
    return FKind->ComponentCount(FObject);
}

TkelComponent TkelComponent::Components(int32_t Index) const
{
    return FKind->Components(FObject, Index);
}

std::string TkelComponent::Path() const
{
    std::string name = Name();
    std::string path = name.empty() ? kNoName : name;
    for (TkelComponent owner = Owner(); owner; owner = owner.Owner()) {
        name = owner.Name();
        // Example: an unnamed frame gives "btnOK", then "<No Name>.btnOK", then "MainForm.<No
        // Name>.btnOK".
        path = (name.empty() ? kNoName : name) + "." + path;
    }
    return path;
}
