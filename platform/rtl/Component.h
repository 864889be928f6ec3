// TPersistent (assignable objects) and TComponent (named, owned, non-visual
// components).
//
// A component may have an owner; the owner keeps its components in an ordered list
// and frees them, last first, when it is freed itself. Freeing happens in
// BeforeDestruction (never in the destructor, which must not raise): there a
// component tells the components that asked for a free notification, frees its own
// components and leaves its owner.
#pragma once

#include "Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// An event without arguments besides its sender (bind a member function with a lambda).
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
    RTL_DECLARE_CLASS(TPersistent)
public:
    TPersistent() = default;

    // Copies Source into this object. The default asks Source to assign itself
    // (AssignTo), which raises EConvertError "Cannot assign a <source> to a <dest>".
    virtual void Assign(TPersistent* Source);

    // The name by which the object is known to designers and messages: the class
    // name, prefixed by the owner's name path when the owner has one.
    virtual std::string GetNamePath() const;

protected:
    virtual void AssignTo(TPersistent* Dest);
    virtual TPersistent* GetOwner() const;
    [[noreturn]] void AssignError(const TPersistent* Source) const;
};

enum TOperation { opInsert, opRemove };

// The component states that this layer maintains (a bit mask).
enum TComponentStateFlag : uint32_t {
    csDestroying = 1u << 0,
    csFreeNotification = 1u << 1,
};
using TComponentState = uint32_t;

class TComponent : public TPersistent {
    RTL_DECLARE_CLASS(TComponent)
public:
    // The owner (may be nil) inserts the new component at the end of its list.
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    void BeforeDestruction() override;

    const std::string& Name() const { return FName; }
    // Raises EComponentError when NewName is not an identifier or when another
    // component of the same owner already has it (compared without regard to case).
    virtual void SetName(const std::string& NewName);

    int32_t Tag() const { return FTag; }
    void SetTag(int32_t Value) { FTag = Value; }

    TComponent* Owner() const { return FOwner; }
    int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* Components(int32_t Index) const;  // raises EListError when out of range
    // The position in the owner's list (-1 without owner); setting it moves the
    // component inside that list (the value is clamped to the list's bounds).
    int32_t ComponentIndex() const;
    void SetComponentIndex(int32_t Value);

    TComponentState ComponentState() const { return FComponentState; }

    // The owned component with that name, compared without regard to case; nil when
    // none (or when Name is empty).
    TComponent* FindComponent(std::string_view AName) const;

    // Takes AComponent over (from its previous owner, if any) and sends opInsert.
    void InsertComponent(TComponent* AComponent);
    // Sends opRemove and lets AComponent go without freeing it.
    void RemoveComponent(TComponent* AComponent);
    // Frees the owned components, last first.
    void DestroyComponents();
    // Marks this component and the components it owns as being destroyed.
    void Destroying();

    // Asks for Notification(AComponent, opRemove) when AComponent is freed (and
    // vice versa). Components of one owner are notified through their owner anyway.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Called when AComponent is inserted into or removed from this component's list
    // (and forwarded to every owned component), and on free notifications. An
    // override that forgets a reference to AComponent on opRemove calls this one.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

    std::string GetNamePath() const override;

protected:
    TPersistent* GetOwner() const override;
    virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);
    void ReleaseLinks();

    std::string FName;
    int32_t FTag = 0;
    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState = 0;
};

}  // namespace rtl
