// A component as the translator walks it: a handle over an rtl::TComponent or,
// through a kind that an adapter library provides, an object of another
// component model (a Qt form's objects).
#pragma once

#include <cstdint>
#include <string>

namespace rtl {
class TComponent;
}

struct TkelComponentKind;

// A component as the translator walks it: an object and the kind that knows how
// to read its name, class name, owner and owned components. The nil handle
// stands for no component. Handles are small values; they neither own nor keep
// their object alive.
class TkelComponent {
public:
    TkelComponent() = default;
    // The runtime layer's components (nil gives the nil handle).
    TkelComponent(rtl::TComponent* Component);
    // An object of another component model, read through Kind (a kind lives as
    // long as the program). A nil Object gives the nil handle.
    TkelComponent(void* Object, const TkelComponentKind& Kind);

    bool IsNil() const { return FObject == nullptr; }
    explicit operator bool() const { return FObject != nullptr; }

    void* Object() const { return FObject; }
    const TkelComponentKind* Kind() const { return FKind; }
    // The runtime component behind the handle; nil for other kinds.
    rtl::TComponent* AsComponent() const;

    // What the kind answers; the handle must not be nil.
    std::string Name() const;
    std::string ClassName() const;
    TkelComponent Owner() const;
    int32_t ComponentCount() const;
    TkelComponent Components(int32_t Index) const;

    // The name (or "<No Name>"), preceded for every owner up the chain by its
    // name (or "<No Name>") and ".": MainForm.FrameA.btnOK.
    std::string Path() const;

    friend bool operator==(const TkelComponent&, const TkelComponent&) = default;

private:
    void* FObject = nullptr;
    const TkelComponentKind* FKind = nullptr;
};

// How the translator reads one component model. Each function receives the
// handle's object, never nil.
//   Owner answers the nil handle for a component without owner and for a
//   component owned by the application object: the application is never part
//   of a path.
//   ComponentCount and Components list the owned components in their order.
struct TkelComponentKind {
    std::string (*Name)(void* Object);
    std::string (*ClassName)(void* Object);
    TkelComponent (*Owner)(void* Object);
    int32_t (*ComponentCount)(void* Object);
    TkelComponent (*Components)(void* Object, int32_t Index);
};

// The kind of rtl::TComponent.
const TkelComponentKind& RtlComponentKind();
