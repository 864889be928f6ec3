/*
 * Implements assignable persistent objects and named, owned components. A component joins its
 * owner's FComponents list through InsertComponent, which the constructor calls, and leaves it
 * through RemoveComponent. Both send Notification to the owner, which forwards it to every owned
 * component, last first. A free-notification link is stored in both partners' FFreeNotifies, so
 * removing it from either side unlinks both. Teardown first runs Destroying to flag the whole
 * subtree, then ReleaseLinks notifies partners, frees the owned components last first and leaves
 * the owner; the destructor repeats ReleaseLinks only when links remain.
 */
#include "Component.h"

#include "ClassBuilder.h"
#include "Exceptions.h"

#include <algorithm>

namespace rtl {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiText(std::string_view a, std::string_view b)
{
    // Folds only A-Z, so other bytes must match exactly: "Button1" equals "BUTTON1", but a length
    // difference fails at once.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

bool IsIdentStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsValidIdent(std::string_view s)
{
    // An empty string is never an identifier; "_a1" passes, "1a" fails on its first character.
    return !s.empty() && IsIdentStart(s[0]) && std::all_of(s.begin() + 1, s.end(), IsIdentChar);
}

bool Contains(const std::vector<TComponent*>& list, const TComponent* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

void Erase(std::vector<TComponent*>& list, const TComponent* item)
{
    // Removes only the first occurrence; an item that is not in the list is ignored.
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

// ---------------------------------------------------------------- TPersistent

RTL_IMPLEMENT_CLASS(TPersistent, TObject, .TypeInfo())

void TPersistent::Assign(TPersistent* Source)
{
    // AssignError is [[noreturn]], so a null Source raises "Cannot assign a nil to a <this class>"
    // and never reaches the call below.
    if (!Source)
        AssignError(nullptr);
    // Double dispatch: Source's AssignTo decides whether it can fill this object. The default
    // AssignTo raises with Source as the source and this object as the destination.
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    Dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* Source) const
{
    const std::string sourceName = Source ? Source->ClassName() : std::string("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

TPersistent* TPersistent::GetOwner() const
{
    return nullptr;
}

std::string TPersistent::GetNamePath() const
{
    std::string result = ClassName();
    const TPersistent* owner = GetOwner();
    if (!owner)
        return result;
    // Recursive: with an owner path "Form1" and class TFont the result is "Form1.TFont"; an empty
    // owner path leaves just the class name.
    std::string ownerPath = owner->GetNamePath();
    return ownerPath.empty() ? result : ownerPath + "." + result;
}

// ---------------------------------------------------------------- TComponent

RTL_IMPLEMENT_CLASS(TComponent, TPersistent,
    .Property("Name", &TComponent::Name, &TComponent::SetName)
    .Property("Tag", &TComponent::Tag, &TComponent::SetTag))

TComponent::TComponent(TComponent* AOwner)
{
    // FName is still empty here, so the duplicate-name check in InsertComponent cannot refuse a
    // new component.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Normally BeforeDestruction has done this. A component deleted without it (a
    // constructor or AfterConstruction that raised) must still leave its owner and
    // its partners, or they would keep a dangling pointer.
    if (FOwner || !FComponents.empty() || !FFreeNotifies.empty())
        ReleaseLinks();
}

void TComponent::BeforeDestruction()
{
    // Flags the whole subtree with csDestroying before any notification goes out, so every
    // component that is notified can see the teardown.
    Destroying();
    ReleaseLinks();
}

void TComponent::ReleaseLinks()
{
    // Partners that asked for a notification, newest first. A partner may free
    // other partners (or itself) while it is notified: each is looked up again.
    const std::vector<TComponent*> partners = FFreeNotifies;
    // Iterates a copy, so Notification can shrink FFreeNotifies without invalidating this loop.
    for (auto it = partners.rbegin(); it != partners.rend(); ++it) {
        TComponent* partner = *it;
        if (!Contains(FFreeNotifies, partner))
            continue;
        // The default Notification calls RemoveFreeNotification, which erases the link on both
        // sides.
        partner->Notification(this, opRemove);
        if (!Contains(FFreeNotifies, partner))
            continue;
        // The partner's Notification did not unlink (an override that does not call
        // the inherited one): unlink here, so that nobody keeps a dangling pointer.
        partner->RemoveNotification(this);
        RemoveNotification(partner);
    }
    // Drops whatever entries are left, so the list ends empty.
    FFreeNotifies.clear();
    // Owned components are freed before this one leaves its owner.
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::Destroying()
{
    // Makes the call idempotent, so a subtree that is already flagged is not walked again.
    if (FComponentState & csDestroying)
        return;
    FComponentState |= csDestroying;
    for (TComponent* component : FComponents)
        component->Destroying();
}

void TComponent::DestroyComponents()
{
    while (!FComponents.empty()) {
        // The back is read again on each pass, because freeing one component can change the list.
        TComponent* instance = FComponents.back();
        // Components with free notifications tell their siblings that they leave.
        if (instance->FComponentState & csFreeNotification)
            RemoveComponent(instance);
        else
            Remove(instance);
        // The instance has no owner by now, so its own teardown does not call back into this list.
        rtl::Destroy(instance);
    }
}

void TComponent::SetName(const std::string& NewName)
{
    if (FName == NewName)
        return;
    // An empty name is accepted and clears the name.
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError("Component name \"" + NewName + "\" is not a valid identifier");
    // The owner checks uniqueness among its components. Without an owner, the base ValidateRename
    // returns at once because AComponent is null.
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName)
{
    // Nothing is checked for a null component, for a change of case only ("edit1" to "Edit1"), or
    // for a component this one does not own.
    if (!AComponent || SameAsciiText(CurName, NewName) || AComponent->FOwner != this)
        return;
    if (FindComponent(NewName))
        throw EComponentError("A component named " + NewName + " already exists");
}

TComponent* TComponent::Components(int32_t Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[static_cast<size_t>(Index)];
}

int32_t TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

void TComponent::SetComponentIndex(int32_t Value)
{
    const int32_t current = ComponentIndex();
    if (current < 0)
        return;
    auto& list = FOwner->FComponents;
    // With [A,B,C], moving A to 7 clamps to 2; erase gives [B,C], and inserting at 2 gives
    // [B,C,A]. The erase shrinks the list, so the clamped index is still a valid insert position.
    Value = std::clamp(Value, 0, static_cast<int32_t>(list.size()) - 1);
    if (Value == current)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + Value, this);
}

TComponent* TComponent::FindComponent(std::string_view AName) const
{
    // Unnamed components are therefore never found by name.
    if (AName.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameAsciiText(component->FName, AName))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    // A component that is already owned here is left as it is, with no notification.
    if (!AComponent || AComponent->FOwner == this)
        return;
    // Checked before the component leaves its previous owner, so that a refused
    // insertion changes nothing.
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw EComponentError("A component named " + AComponent->FName + " already exists");
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    // Sent after Insert, so the forwarded notification also reaches AComponent itself.
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->FOwner != this)
        return;
    // Sent before Remove, while AComponent is still in the list and still owned, so it receives
    // the forwarded opRemove too.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent)
{
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent)
{
    Erase(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    // Partners under the same owner are not recorded, because the owner's Notification already
    // reaches them. The flag below is set either way.
    if (!FOwner || AComponent->FOwner != FOwner) {
        if (!Contains(FFreeNotifies, AComponent)) {
            FFreeNotifies.push_back(AComponent);
            // Makes the link mutual. The partner pushes this component and calls back; the call
            // back finds AComponent already listed and stops.
            AComponent->FreeNotification(this);
        }
    }
    FComponentState |= csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent)
{
    Erase(FFreeNotifies, AComponent);
    // The flag is cleared only when the last link is gone.
    if (FFreeNotifies.empty())
        FComponentState &= ~static_cast<TComponentState>(csFreeNotification);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // Forwarded to the owned components, last first; a component may leave the list
    // while it is notified.
    size_t i = FComponents.size();
    while (i > 0) {
        --i;
        FComponents[i]->Notification(AComponent, Operation);
        // Clamps after each child, because the list may shrink. With 3 components, if notifying
        // index 2 removes two of them, i becomes 1 and index 0 is notified next.
        i = std::min(i, FComponents.size());
    }
}

std::string TComponent::GetNamePath() const
{
    // A component's path is just its own name, with no owner prefix.
    return FName;
}

TPersistent* TComponent::GetOwner() const
{
    return FOwner;
}

}  // namespace rtl
