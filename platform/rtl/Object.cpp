/*
 * Implements the runtime side of the object model: finishing class metadata and its identity,
 * creation from metadata with AfterConstruction, destruction through Destroy, the checked
 * published-property accessors and the class registry. Finish gives a ClassInfo an identity shared
 * by every copy of the same C++ class and builds its property list on its parent's. Each property
 * accessor checks the accessor family, then the target object, then calls the thunk. The registry
 * maps upper-cased names to metadata under a mutex, and name comparisons here fold only ASCII
 * letters.
 */
#include "Object.h"

#include "ClassBuilder.h"
#include "Exceptions.h"

#include <map>
#include <mutex>
#include <set>

namespace rtl {

namespace {

// Folds only ASCII a to z to upper case; every other byte, including those above 127, passes
// unchanged, so names compare the same whatever the locale.
char FoldAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Sizes are compared first, since equal text after folding needs equal length: "left" and "LEFT"
// match, "Left" and "Left " do not.
bool SameAsciiText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

std::string UpperAscii(std::string_view s)
{
    std::string result(s);
    for (char& c : result)
        c = FoldAscii(c);
    return result;
}

}  // namespace

const char* TypeKindName(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Unknown: return "tkUnknown";
    case TypeKind::Integer: return "tkInteger";
    case TypeKind::Char: return "tkChar";
    case TypeKind::Enumeration: return "tkEnumeration";
    case TypeKind::Float: return "tkFloat";
    case TypeKind::String: return "tkString";
    case TypeKind::Set: return "tkSet";
    case TypeKind::Class: return "tkClass";
    case TypeKind::Method: return "tkMethod";
    case TypeKind::WChar: return "tkWChar";
    case TypeKind::LString: return "tkLString";
    case TypeKind::WString: return "tkWString";
    case TypeKind::Variant: return "tkVariant";
    case TypeKind::Array: return "tkArray";
    case TypeKind::Record: return "tkRecord";
    case TypeKind::Interface: return "tkInterface";
    case TypeKind::Int64: return "tkInt64";
    case TypeKind::DynArray: return "tkDynArray";
    }
    // Any value outside the listed kinds reads as tkUnknown.
    return "tkUnknown";
}

// ---------------------------------------------------------------- ClassInfo

const ClassInfo* PropInfo::ClassType() const
{
    return classOf ? &classOf() : nullptr;
}

const std::string& PropInfo::TypeName() const
{
    return classOf ? classOf().Name() : typeName;
}

bool ClassInfo::InheritsFrom(const ClassInfo& other) const
{
    // The walk starts at this class itself, so every class inherits from itself, and it stops when
    // parent_ is null.
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c->identity_ == other.identity_)
            return true;
    return false;
}

namespace {

// One identity per C++ class: the node of its mangled type name in a set that
// only grows (metadata lives as long as the process). A name that starts with
// "*" is local to its translation unit (anonymous namespace): the type's own
// information is its identity.
const void* ClassIdentity(const std::type_info& type)
{
    const char* mangledName = type.name();
    if (mangledName[0] == '*')
        return &type;
    static std::mutex lock;
    // The set is allocated and never freed, so its nodes, and the addresses handed out, stay valid
    // through static destruction; std::set never moves a node once it is inserted.
    static auto* names = new std::set<std::string, std::less<>>();
    std::lock_guard<std::mutex> guard(lock);
    // emplace answers the existing node when the name is already present, so every ClassInfo of
    // one C++ class gets the same address.
    return &*names->emplace(mangledName).first;
}

}  // namespace

// Returns the first match in allProps_, which holds one entry per name after Finish, so a
// redeclared property is found as the descendant's.
const PropInfo* ClassInfo::FindProperty(std::string_view name) const
{
    for (const PropInfo* p : allProps_)
        if (SameAsciiText(p->name, name))
            return p;
    return nullptr;
}

// When AfterConstruction raises, the object is deleted directly rather than through Destroy, so
// BeforeDestruction never runs for an object that did not finish construction.
TObject* ClassInfo::CreateBare() const
{
    if (!bare_)
        throw EClassNotFound("Class " + name_ + " cannot be created by name");
    TObject* obj = bare_();
    try {
        obj->AfterConstruction();
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

// Same pattern as CreateBare, through the factory that takes an owner.
TObject* ClassInfo::CreateWithOwner(TComponent* owner) const
{
    if (!withOwner_)
        throw EClassNotFound("Class " + name_ + " cannot be created with an owner");
    TObject* obj = withOwner_(owner);
    try {
        obj->AfterConstruction();
    } catch (...) {
        delete obj;
        throw;
    }
    return obj;
}

// The parent must already be finished, since its allProps_ is copied as it stands; allProps_
// points into ownProps_, which must not change afterwards.
void ClassInfo::Finish()
{
    identity_ = ClassIdentity(*cppType_);
    // Type information is inherited, as with {$M+} in the original.
    if (parent_) {
        hasTypeInfo_ = hasTypeInfo_ || parent_->hasTypeInfo_;
        allProps_ = parent_->allProps_;
    }
    // Example: a parent with Left and Top and a child declaring top and Width gives Left, then the
    // child's top in Top's slot, then Width.
    for (const PropInfo& own : ownProps_) {
        bool redeclared = false;
        for (const PropInfo*& slot : allProps_) {
            if (SameAsciiText(slot->name, own.name)) {
                slot = &own;
                redeclared = true;
                break;
            }
        }
        if (!redeclared)
            allProps_.push_back(&own);
    }
}

namespace detail {

const EnumInfo& BooleanEnumInfo()
{
    // One shared instance serves every Boolean property: ordinal 0 reads as False, 1 as True.
    static const EnumInfo info{"Boolean", {"False", "True"}};
    return info;
}

}  // namespace detail

// ---------------------------------------------------------------- TObject

RTL_IMPLEMENT_CLASS(TObject, TObject)

TObject::~TObject() = default;

void TObject::Free()
{
    Destroy(this);
}

// A nil object is ignored. BeforeDestruction runs on the whole object before delete, so an
// override can refuse, as TInterfacedObject's does while references remain.
void Destroy(TObject* obj)
{
    if (!obj)
        return;
    obj->BeforeDestruction();
    delete obj;
}

void RaiseInvalidCast()
{
    throw EInvalidCast("Invalid class typecast");
}

void RaiseClassNotDeclared(const TObject& obj, const ClassInfo& cls)
{
    // The dynamic class has no metadata name of its own, so the implementation's type name from
    // typeid names it.
    throw Exception(std::string("Class ") + typeid(obj).name() + " does not declare its class information (" +
                    cls.Name() + " is the nearest that does)");
}

// ---------------------------------------------------------------- properties

namespace {

[[noreturn]] void RaiseProperty(const PropInfo& prop, const std::string& what)
{
    // Message example: "Property Left is not a writable ordinal property".
    throw EPropertyError("Property " + prop.name + " " + what);
}

// The accessors cast obj to the declaring class: a nil object or one of
// another class is refused before they run.
void CheckTarget(const TObject* obj, const PropInfo& prop)
{
    if (!obj)
        RaiseProperty(prop, "cannot be accessed on nil");
    // A property without ownerOf is refused as well, since nothing tells which class it belongs
    // to.
    if (!prop.ownerOf || !obj->InheritsFrom(prop.ownerOf()))
        RaiseProperty(prop, "does not belong to class " + obj->ClassName());
}

}  // namespace

int64_t GetOrdProp(const TObject* obj, const PropInfo& prop)
{
    // The accessor family is checked before the target, so a property without an ordinal getter,
    // asked on nil, reports its kind rather than the nil.
    if (!prop.getOrd)
        RaiseProperty(prop, "is not a readable ordinal property");
    CheckTarget(obj, prop);
    return prop.getOrd(prop, obj);
}

void SetOrdProp(TObject* obj, const PropInfo& prop, int64_t value)
{
    if (!prop.setOrd)
        RaiseProperty(prop, "is not a writable ordinal property");
    CheckTarget(obj, prop);
    prop.setOrd(prop, obj, value);
}

double GetFloatProp(const TObject* obj, const PropInfo& prop)
{
    if (!prop.getFloat)
        RaiseProperty(prop, "is not a readable floating-point property");
    CheckTarget(obj, prop);
    return prop.getFloat(prop, obj);
}

void SetFloatProp(TObject* obj, const PropInfo& prop, double value)
{
    if (!prop.setFloat)
        RaiseProperty(prop, "is not a writable floating-point property");
    CheckTarget(obj, prop);
    prop.setFloat(prop, obj, value);
}

std::string GetStrProp(const TObject* obj, const PropInfo& prop)
{
    if (!prop.getStr)
        RaiseProperty(prop, "is not a readable string property");
    CheckTarget(obj, prop);
    return prop.getStr(prop, obj);
}

void SetStrProp(TObject* obj, const PropInfo& prop, const std::string& value)
{
    if (!prop.setStr)
        RaiseProperty(prop, "is not a writable string property");
    CheckTarget(obj, prop);
    prop.setStr(prop, obj, value);
}

std::u16string GetWideStrProp(const TObject* obj, const PropInfo& prop)
{
    if (!prop.getWStr)
        RaiseProperty(prop, "is not a readable wide string property");
    CheckTarget(obj, prop);
    return prop.getWStr(prop, obj);
}

void SetWideStrProp(TObject* obj, const PropInfo& prop, const std::u16string& value)
{
    if (!prop.setWStr)
        RaiseProperty(prop, "is not a writable wide string property");
    CheckTarget(obj, prop);
    prop.setWStr(prop, obj, value);
}

TObject* GetObjectProp(const TObject* obj, const PropInfo& prop)
{
    if (!prop.getObj)
        RaiseProperty(prop, "is not a readable object property");
    CheckTarget(obj, prop);
    return prop.getObj(prop, obj);
}

void SetObjectProp(TObject* obj, const PropInfo& prop, TObject* value)
{
    if (!prop.setObj)
        RaiseProperty(prop, "is not a writable object property");
    CheckTarget(obj, prop);
    prop.setObj(prop, obj, value);
}

std::string GetEnumProp(const TObject* obj, const PropInfo& prop)
{
    if (!prop.enumInfo)
        RaiseProperty(prop, "is not an enumeration property");
    int64_t ordinal = GetOrdProp(obj, prop);
    // An ordinal outside the name list comes back as its decimal text: 2 for a Boolean gives "2",
    // and -1 gives "-1".
    if (ordinal < 0 || ordinal >= static_cast<int64_t>(prop.enumInfo->names.size()))
        return std::to_string(ordinal);
    return prop.enumInfo->names[static_cast<size_t>(ordinal)];
}

// ---------------------------------------------------------------- class registry

namespace {

// Keys are upper-cased with ASCII folding, so "tbutton" and "TButton" name the same entry.
struct Registry {
    std::mutex lock;
    std::map<std::string, const ClassInfo*> byName;  // upper-cased names
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterClass(const ClassInfo& cls)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    // Registering the same ClassInfo again is accepted; another class under the same name, in any
    // case, raises EFilerError and the first entry stays.
    auto [it, inserted] = r.byName.emplace(UpperAscii(cls.Name()), &cls);
    if (!inserted && it->second != &cls)
        throw EFilerError("A class named " + cls.Name() + " already exists");
}

void UnRegisterClass(const ClassInfo& cls)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(UpperAscii(cls.Name()));
    // Only the class that owns the entry removes it, so unregistering a class whose name belongs
    // to another leaves that one registered.
    if (it != r.byName.end() && it->second == &cls)
        r.byName.erase(it);
}

const ClassInfo* GetClass(std::string_view name)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(UpperAscii(name));
    return it == r.byName.end() ? nullptr : it->second;
}

const ClassInfo& FindClass(std::string_view name)
{
    const ClassInfo* cls = GetClass(name);
    // GetClass's nil becomes EClassNotFound, naming the class as it was given.
    if (!cls)
        throw EClassNotFound("Class " + std::string(name) + " not found");
    return *cls;
}

// ---------------------------------------------------------------- exceptions

RTL_IMPLEMENT_CLASS(Exception, TObject)
RTL_IMPLEMENT_CLASS(EConvertError, Exception)
RTL_IMPLEMENT_CLASS(EInvalidCast, Exception)
RTL_IMPLEMENT_CLASS(EIntfCastError, Exception)
RTL_IMPLEMENT_CLASS(EOverflow, Exception)
RTL_IMPLEMENT_CLASS(EStreamError, Exception)
RTL_IMPLEMENT_CLASS(EReadError, EStreamError)
RTL_IMPLEMENT_CLASS(EWriteError, EStreamError)
RTL_IMPLEMENT_CLASS(EFOpenError, EStreamError)
RTL_IMPLEMENT_CLASS(EFCreateError, EStreamError)
RTL_IMPLEMENT_CLASS(EFilerError, EStreamError)
RTL_IMPLEMENT_CLASS(EListError, Exception)
RTL_IMPLEMENT_CLASS(ERangeError, Exception)
RTL_IMPLEMENT_CLASS(EStringListError, Exception)
RTL_IMPLEMENT_CLASS(EClassNotFound, Exception)
RTL_IMPLEMENT_CLASS(EComponentError, Exception)
RTL_IMPLEMENT_CLASS(EPropertyError, Exception)
RTL_IMPLEMENT_CLASS(EAbort, Exception)
RTL_IMPLEMENT_CLASS(EInvalidPointer, Exception)
RTL_IMPLEMENT_CLASS(EOutOfMemory, Exception)

}  // namespace rtl
