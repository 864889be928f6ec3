// The display configuration of the message kinds, which the user-message dialogs
// read: per kind, whether messages of that kind are shown to the user.
#pragma once

#include "kelItem.h"
#include "kelMessage.h"
#include "kelSets.h"

#include <string>

// One kind's configuration; ordered and found by the kind's name.
class TkelMessageTypeConfig : public TkelNameOrderedItem {
    RTL_DECLARE_CLASS(TkelMessageTypeConfig)
public:
    // A configuration of that kind with "show" on.
    explicit TkelMessageTypeConfig(TkelMessageType MessageType);

    TkelMessageType MessageType() const { return FMessageType; }
    bool Show() const { return FShow; }
    void SetShow(bool Value) { FShow = Value; }

    // "Question", "Information", "Debug", "Warning", "Error", "FatalError"; for a
    // value outside the six kinds "MessageType" and the value ("MessageType0").
    std::string GetName() override;
    // True when Obj is a configuration of the same kind.
    bool IsEqual(rtl::TObject* Obj) override;

private:
    TkelMessageType FMessageType;
    bool FShow = true;
};

// At most one configuration per kind (a name-ordered set refuses a second one).
class TkelMessageTypeConfigSet : public TkelNameOrderedSet {
    RTL_DECLARE_CLASS(TkelMessageTypeConfigSet)
public:
    TkelMessageTypeConfigSet() = default;

    // The configuration of that kind; nil when there is none and for any value
    // outside the six kinds.
    TkelMessageTypeConfig* GetByType(TkelMessageType MessageType);
};
