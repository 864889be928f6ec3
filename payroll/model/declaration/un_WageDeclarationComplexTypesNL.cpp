/*
 * Implements the complex and list declaration elements. Each complex class has an element table
 * that expands, through the macros below, into published properties and into DefineFields;
 * DefineFields fills a field set with one TBDFieldItem per element, pointing at the element
 * object. Reading sets every published property first and then rebuilds the fields, so IsAssigned,
 * IsValid, IsEqual and BuildTree all walk the field set. IsValid clears and refills the shared
 * validation error list, adding text for invalid or missing required fields and for a broken
 * per-class choice rule. Lists also keep an item list and occurrence bounds, written after the
 * published properties, and BuildTree places their items as siblings under the parent.
 */
#include "un_WageDeclarationComplexTypesNL.h"

#include "ClassBuilder.h"
#include "SysUtils.h"
#include "un_WageDeclarationReading.h"
#include "un_WageDeclarationTree.h"

#include <array>

RTL_IMPLEMENT_CLASS(TBDFieldItem, TkelStringItem)
RTL_IMPLEMENT_CLASS(TBDFieldSet, TkelList)
RTL_IMPLEMENT_CLASS(TBDValidationError, TkelStringItem)
RTL_IMPLEMENT_CLASS(TBDValidationErrorList, TkelList)
RTL_IMPLEMENT_CLASS(TBDComplexType, TBDDataType)
RTL_IMPLEMENT_CLASS(TBDListDataType, TBDComplexType)

// What the element table makes of each complex type: its published
// properties and its DefineFields.
#define BD_PROPERTY(Prop, Type, Required) .Property(#Prop, &RtlClass::Get##Prop, &RtlClass::Set##Prop)
#define BD_DEFINE_FIELD(Prop, Type, Required) AddField(F##Prop, #Prop, Required);
#define BD_IMPLEMENT_DEFINE_FIELDS(Cls)            \
    void Cls::DefineFields()                       \
    {                                              \
        RtlDeclaredParent::DefineFields();         \
        BD_ELEMENTS_##Cls(BD_DEFINE_FIELD)         \
    }

#define BD_IMPLEMENT_COMPLEX_TYPE(Cls, Base)                        \
    RTL_IMPLEMENT_CLASS(Cls, Base, BD_ELEMENTS_##Cls(BD_PROPERTY))   \
    BD_IMPLEMENT_DEFINE_FIELDS(Cls)
BD_COMPLEX_TYPES(BD_IMPLEMENT_COMPLEX_TYPE)
#undef BD_IMPLEMENT_COMPLEX_TYPE

RTL_IMPLEMENT_CLASS(TBDLoonaangifte, TBDComplexType, BD_ELEMENTS_TBDLoonaangifte(BD_PROPERTY)
    .Property("Version", &TBDLoonaangifte::GetVersion, &TBDLoonaangifte::SetVersion)
    .Property("XMLNameSpace", &TBDLoonaangifte::GetXMLNameSpace, &TBDLoonaangifte::SetXMLNameSpace))
BD_IMPLEMENT_DEFINE_FIELDS(TBDLoonaangifte)

#define BD_IMPLEMENT_LIST_TYPE(Cls) RTL_IMPLEMENT_CLASS(Cls, TBDListDataType)
BD_LIST_TYPES(BD_IMPLEMENT_LIST_TYPE)
#undef BD_IMPLEMENT_LIST_TYPE

namespace {

// ---------------------------------------------------------------- the choice rules

// A(Property) counts Weight when the element is assigned (and, with NonZero,
// its value is not 0); the rule holds when the sum is one of Allowed (a bit
// per sum).
struct TChoiceTerm {
    // Name of the published element property whose assignment counts toward the sum; a term left
    // empty has a null Property and is skipped by Holds.
    const char* Property;
    int Weight;
    bool NonZero;
};

struct TChoiceRule {
    const rtl::ClassInfo& (*Class)();
    std::array<TChoiceTerm, 3> Terms;
    // Bit n set means a sum of n satisfies the rule; it is built with Sums.
    unsigned Allowed;
    // Inserted into the choice violation message to name the fields involved.
    const char* FieldsText;
};

// Sets bit v for every v listed, e.g. Sums({0, 2}) gives binary 101, which is 5.
constexpr unsigned Sums(std::initializer_list<int> Values)
{
    unsigned bits = 0;
    for (int v : Values)
        bits |= 1u << v;
    return bits;
}

// A type without a rule of its own follows its nearest ancestor's.
const TChoiceRule ChoiceRules[] = {
    {&TBDCollectieveAangifteType::StaticClass,
     {{{"PrAWF", 1, false}, {"WgfList", 1, false}, {"PrUFO", 2, false}}},
     Sums({0, 2}),
     "'PrAWF', 'Wgf' list, and 'PrUFO'"},
    {&TBDInkomstenverhoudingIntrekkingType::StaticClass,
     {{{"PersNr", 1, false}, {"SofiNr", 1, false}, {}}},
     Sums({1}),
     "'PersNr', and 'SofiNr'"},
    {&TBDInkomstenverhoudingCorrectieType::StaticClass,
     {{{"SofiNr", 1, false}, {"NatuurlijkPersoon", 1, false}, {}}},
     Sums({0, 1}),
     "'SofiNr' and 'NatuurlijkPersoon'"},
    {&TBDNatuurlijkPersoonMetAdresType::StaticClass,
     {{{"AdresBinnenland", 1, false}, {"AdresBuitenland", 1, false}, {}}},
     Sums({0, 1}),
     "'Binnenland' and 'Buitenland'"},
    {&TBDWerknemergegevensType::StaticClass,
     {{{"PrAWF", 1, false}, {"PrWgf", 1, false}, {"PrUFO", 2, true}}},
     Sums({2}),
     "{'PrAWF', 'PrWGF'} sequence, and 'PrUFO'"},
    {&TBDTijdvakAangifteType::StaticClass,
     {{{"VolledigeAangifte", 1, false}, {"AanvullendeAangifte", 1, false}, {}}},
     Sums({1}),
     "'VolledigeAangifte' and 'AanvullendeAangifte'"},
    {&TBDAdministratieveEenheid::StaticClass,
     {{{"TijdvakAangifte", 1, false}, {"TijdvakCorrectieList", 1, false}, {}}},
     Sums({1, 2}),
     "'TijdvakAangifte', 'TijdvakCorrectie' list"},
};

// Walks from Cls up through its parents and returns the first rule whose class matches, so a
// derived class's own rule wins over an ancestor's; nullptr when no class in the chain has one.
const TChoiceRule* ChoiceRuleOf(const rtl::ClassInfo& Cls)
{
    for (const rtl::ClassInfo* cls = &Cls; cls; cls = cls->Parent())
        for (const TChoiceRule& rule : ChoiceRules)
            if (&rule.Class() == cls)
                return &rule;
    return nullptr;
}

// Only decimals and integers can be zero; an element of any other type counts as non-zero, so a
// NonZero term acts like a plain one for it.
bool IsNonZero(TBDDataType* Element)
{
    if (auto* decimal = bdreading::Cast<TBDDecimal>(Element))
        return decimal->GetValue() != 0;
    if (auto* integer = bdreading::Cast<TBDInteger>(Element))
        return integer->GetValue() != 0;
    return true;
}

// Adds the weight of each term whose element exists and is assigned (and, for NonZero terms, is
// not 0), then tests bit sum of Allowed.
bool Holds(const TChoiceRule& Rule, const TBDComplexType* Type)
{
    int sum = 0;
    for (const TChoiceTerm& term : Rule.Terms) {
        if (!term.Property)
            continue;
        TBDDataType* element = Type->Element(term.Property);
        if (element && element->IsAssigned() && (!term.NonZero || IsNonZero(element)))
            sum += term.Weight;
    }
    // Shift binds tighter than &, so this is bit sum of Allowed.
    return (Rule.Allowed >> sum & 1u) != 0;
}

// Element properties are the class-typed published properties whose class derives from
// TBDDataType; every other published property is read and written natively.
bool IsElementProperty(const rtl::PropInfo& Prop)
{
    return Prop.kind == rtl::TypeKind::Class && Prop.ClassType()->InheritsFrom(TBDDataType::StaticClass());
}

}  // namespace

// One static array built on first call; it lists the base classes, every complex type from the
// table, TBDLoonaangifte and every list type.
std::span<const rtl::ClassInfo* const> WageDeclarationComplexTypeClasses()
{
#define BD_CLASS_OF(Cls, ...) &Cls::StaticClass(),
    static const rtl::ClassInfo* const classes[] = {
        &TBDComplexType::StaticClass(),
        &TBDListDataType::StaticClass(),
        &TBDFieldItem::StaticClass(),
        BD_COMPLEX_TYPES(BD_CLASS_OF)
        &TBDLoonaangifte::StaticClass(),
        BD_LIST_TYPES(BD_CLASS_OF)
    };
#undef BD_CLASS_OF
    return classes;
}

// ---------------------------------------------------------------- TBDFieldItem, the lists

TBDFieldItem::TBDFieldItem(TBDDataType* DataType, const std::string& PropertyName, bool Required)
    : TkelStringItem(DataType ? DataType->GetElementName() : PropertyName), FDataType(DataType), FRequired(Required)
{
}

TBDFieldSet::TBDFieldSet() : TkelList(0, 8, true) {}

TBDFieldItem* TBDFieldSet::Field(int32_t Index) const
{
    return rtl::As<TBDFieldItem>(ElementAt(Index));
}

TBDValidationErrorList::TBDValidationErrorList() : TkelList(0, 8, true) {}

void TBDValidationErrorList::AddText(const std::string& Text)
{
    Add(rtl::New<TBDValidationError>(Text));
}

// The self check matters: GetSize is re-read on each pass, so appending a list to itself would
// keep growing it and never end.
void TBDValidationErrorList::AddAll(const TBDValidationErrorList* Other)
{
    if (Other == this)
        return;
    for (int32_t i = 0; i < Other->GetSize(); ++i)
        AddText(rtl::As<TBDValidationError>(Other->ElementAt(i))->GetValue());
}

// Copies the text of each error in the list's order.
std::vector<std::string> TBDValidationErrorList::Texts() const
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < GetSize(); ++i)
        texts.push_back(rtl::As<TBDValidationError>(ElementAt(i))->GetValue());
    return texts;
}

// ---------------------------------------------------------------- TBDComplexType

TBDComplexType::~TBDComplexType()
{
    rtl::Free(FFields);
    rtl::Free(FValidationErrors);
}

// Sets every element property to nullptr through its setter; field items hold only pointers, so
// this pass clears the elements the object owns through its properties.
void TBDComplexType::BeforeDestruction()
{
    TBDDataType::BeforeDestruction();
    for (const rtl::PropInfo* prop : ClassType().Properties())
        if (IsElementProperty(*prop))
            rtl::SetObjectProp(this, *prop, nullptr);
}

void TBDComplexType::FreeElement(TBDDataType* Element)
{
    rtl::Destroy(Element);
}

// Returns nullptr for an unknown name and for a published property that is not an element, so
// choice rules can name any property.
TBDDataType* TBDComplexType::Element(const std::string& PropertyName) const
{
    const rtl::PropInfo* prop = ClassType().FindProperty(PropertyName);
    return prop && IsElementProperty(*prop) ? rtl::As<TBDDataType>(rtl::GetObjectProp(this, *prop)) : nullptr;
}

// The old field set is replaced by an empty one for DefineFields to fill; the error list is
// created only once and kept.
void TBDComplexType::CreateStructures()
{
    rtl::Free(FFields);
    FFields = nullptr;
    FFields = rtl::New<TBDFieldSet>();
    if (!FValidationErrors)
        FValidationErrors = rtl::New<TBDValidationErrorList>();
}

// FFields must already exist, which CreateStructures provides before DefineFields runs.
void TBDComplexType::AddField(TBDDataType* DataType, const char* PropertyName, bool Required)
{
    FFields->Add(rtl::New<TBDFieldItem>(DataType, PropertyName, Required));
}

// A complex element counts as assigned when any of its elements is, so a type with every element
// unassigned is left out of the output tree; without a field set it is unassigned.
bool TBDComplexType::IsAssigned() const
{
    if (!FFields)
        return false;
    for (int32_t i = 0; i < FFields->GetSize(); ++i) {
        TBDDataType* element = FFields->Field(i)->GetDataType();
        if (element && element->IsAssigned())
            return true;
    }
    return false;
}

// Starts from an empty error list on every call. Unassigned elements are not validated at all; an
// invalid assigned complex element first contributes its own errors, then a format error naming
// the field is added.
bool TBDComplexType::IsValid()
{
    if (!FValidationErrors)
        FValidationErrors = rtl::New<TBDValidationErrorList>();
    FValidationErrors->RemoveAll();
    bool result = true;
    for (int32_t i = 0; FFields && i < FFields->GetSize(); ++i) {
        TBDFieldItem* field = FFields->Field(i);
        TBDDataType* element = field->GetDataType();
        const bool assigned = element && element->IsAssigned();
        if (assigned) {
            const bool valid = element->IsValid();
            if (!valid) {
                if (auto* complex = bdreading::Cast<TBDComplexType>(element))
                    FValidationErrors->AddAll(complex->GetValidationErrors());
                FValidationErrors->AddText(rtl::Format("Format error in '%s' field of '%s'.",
                                                       {field->GetValue(), GetElementName()}));
            }
            // Evaluation goes on after a failure, so every error of this element is collected in
            // one call.
            result = result && valid;
        }
        if (field->GetRequired() && !assigned) {
            FValidationErrors->AddText(rtl::Format("Required field '%s' in '%s' is not assigned.",
                                                   {field->GetValue(), GetElementName()}));
            result = false;
        }
    }
    // The choice rule is checked even when the fields failed, adding its own message.
    if (const TChoiceRule* rule = ChoiceRuleOf(ClassType()); rule && !Holds(*rule, this)) {
        FValidationErrors->AddText(rtl::Format("Violation of choice constraint on the %s fields of the '%s' element.",
                                               {rule->FieldsText, GetElementName()}));
        result = false;
    }
    return result;
}

// Beyond the base comparison, both must have the same number of fields and pairwise equal elements
// in field order; a missing element equals only a missing one.
bool TBDComplexType::IsEqual(TBDDataType* Other)
{
    auto* other = bdreading::Cast<TBDComplexType>(Other);
    if (!other || !TBDDataType::IsEqual(Other))
        return false;
    const int32_t count = FFields ? FFields->GetSize() : 0;
    if (count != (other->FFields ? other->FFields->GetSize() : 0))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        TBDDataType* mine = FFields->Field(i)->GetDataType();
        TBDDataType* theirs = other->FFields->Field(i)->GetDataType();
        if (mine ? !mine->IsEqual(theirs) : theirs != nullptr)
            return false;
    }
    return true;
}

// The order matters: CreateStructures resets the field set, the properties are then set from the
// reader, and DefineFields runs last, so the fields point at the elements just read and not at the
// previous ones.
void TBDComplexType::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDDataType::CustomReadObject(Reader);
    CreateStructures();
    for (const rtl::PropInfo* prop : ClassType().Properties()) {
        if (IsElementProperty(*prop))
            rtl::SetObjectProp(this, *prop, bdreading::ReadProperty(Reader, prop->name, *prop->ClassType(), false));
        else
            Reader->ReadNativeTypePublishedProperty(this, *prop);
    }
    DefineFields();
}

// Elements and native properties are all written as published properties, matching the loop in
// CustomReadObject.
void TBDComplexType::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDDataType::CustomWriteObject(Writer);
    Writer->WritePublishedProperties(this);
}

// Unassigned and null elements produce nothing. The index is the parent's current child count, so
// siblings are numbered in insertion order. Lists are tested before complex types because a list
// is also a complex type; checked the other way, a list would get a node of its own instead of
// placing its items beside its siblings.
void TBDComplexType::BuildElement(TWageDeclarationTreeItem* ParentItem, TBDDataType* Element)
{
    if (!Element || !Element->IsAssigned())
        return;
    const int32_t index = ParentItem->GetNumChildren();
    if (auto* simple = bdreading::Cast<TBDSimpleType>(Element)) {
        // A simple element becomes a value item carrying its AsString text.
        ParentItem->AddChild(rtl::New<TWageDeclarationValueItem>(Element->GetElementName(), index, simple->AsString()));
    } else if (auto* list = bdreading::Cast<TBDListDataType>(Element)) {
        list->BuildTree(ParentItem);
    } else if (auto* complex = bdreading::Cast<TBDComplexType>(Element)) {
        complex->BuildTree(ParentItem->AddChild(rtl::New<TWageDeclarationNodeItem>(Element->GetElementName(), index)));
    }
}

// Builds in field order, which follows DefineFields: inherited elements first, then the table's
// order.
void TBDComplexType::BuildTree(TWageDeclarationTreeItem* ParentItem)
{
    for (int32_t i = 0; FFields && i < FFields->GetSize(); ++i)
        BuildElement(ParentItem, FFields->Field(i)->GetDataType());
}

// ---------------------------------------------------------------- TBDListDataType

TBDListDataType::~TBDListDataType()
{
    rtl::Free(FItems);
}

// Items are held only through the item list, so each is freed here through FreeElement after the
// base has cleared the properties.
void TBDListDataType::BeforeDestruction()
{
    TBDComplexType::BeforeDestruction();
    for (int32_t i = 0; FItems && i < FItems->GetSize(); ++i)
        FreeElement(rtl::As<TBDFieldItem>(FItems->ElementAt(i))->GetDataType());
}

int32_t TBDListDataType::Count() const
{
    return FItems ? FItems->GetSize() : 0;
}

// Index is passed to ElementAt unchecked; Count gives the valid range.
TBDDataType* TBDListDataType::Item(int32_t Index) const
{
    auto* field = FItems ? rtl::As<TBDFieldItem>(FItems->ElementAt(Index)) : nullptr;
    return field ? field->GetDataType() : nullptr;
}

void TBDListDataType::CreateStructures()
{
    TBDComplexType::CreateStructures();
    // Kept across calls, so items already held are not dropped.
    if (!FItems)
        FItems = rtl::New<TkelList>(0, 8, true);
}

// The count check runs only when the base validation passed. E.g. a list with bounds 1 and 20
// holding 3 items passes; with 0 items its message names the parent element, or "top-level"
// without a parent. Errors of invalid complex items are appended after the list's own.
bool TBDListDataType::IsValid()
{
    bool result = TBDComplexType::IsValid();
    if (result && (Count() < FMinOccurs || Count() > FMaxOccurs)) {
        GetValidationErrors()->AddText(rtl::Format(
            "The number of items (%d) of the '%s' element is invalid. The number of elements has to be between %d and %d",
            {Count(), GetParent() ? GetParent()->GetElementName() : std::string("top-level"), FMinOccurs,
             FMaxOccurs}));
        result = false;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        TBDDataType* item = Item(i);
        if (item->IsValid())
            continue;
        if (auto* complex = bdreading::Cast<TBDComplexType>(item)) {
            GetValidationErrors()->AddAll(complex->GetValidationErrors());
            result = false;
        }
    }
    return result;
}

// Two lists are equal only with equal bounds, equal counts and pairwise equal items in order,
// besides the base comparison.
bool TBDListDataType::IsEqual(TBDDataType* Other)
{
    auto* other = bdreading::Cast<TBDListDataType>(Other);
    if (!other || !TBDComplexType::IsEqual(Other) || Count() != other->Count() || FMinOccurs != other->FMinOccurs ||
        FMaxOccurs != other->FMaxOccurs)
        return false;
    for (int32_t i = 0; i < Count(); ++i)
        if (!Item(i)->IsEqual(other->Item(i)))
            return false;
    return true;
}

// Bounds are read after the base's properties and before the items, the same order
// CustomWriteObject writes them in.
void TBDListDataType::CustomReadObject(TkelUniformSerializationReader* Reader)
{
    TBDComplexType::CustomReadObject(Reader);
    FMinOccurs = Reader->ReadIntegerProperty("MinOccurs");
    FMaxOccurs = Reader->ReadIntegerProperty("MaxOccurs");
    const std::string listName = ListName();
    Reader->BeginReadList(listName);
    while (!Reader->EndReadList()) {
        // An item of another declaration class is kept: the list does not
        // check its items' types.
        rtl::TObject* read = bdreading::ReadElement(Reader, listName, TBDDataType::StaticClass());
        // A read that yields nothing adds no item and the loop goes on with the next.
        if (!read)
            continue;
        auto* element = rtl::As<TBDDataType>(read);
        // When adding the field item fails, the element just read belongs to no list yet, so it is
        // freed here before the exception goes on.
        try {
            // Each item is recorded as a required field named after the list.
            FItems->Add(rtl::New<TBDFieldItem>(element, listName, true));
        } catch (...) {
            FreeElement(element);
            throw;
        }
    }
}

// Writes in the exact order CustomReadObject reads: published properties, MinOccurs, MaxOccurs,
// then the items under ListName.
void TBDListDataType::CustomWriteObject(TkelUniformSerializationWriter* Writer)
{
    TBDComplexType::CustomWriteObject(Writer);
    Writer->WriteIntegerProperty("MinOccurs", FMinOccurs);
    Writer->WriteIntegerProperty("MaxOccurs", FMaxOccurs);
    Writer->BeginWriteList(ListName());
    for (int32_t i = 0; i < Count(); ++i)
        Writer->WriteObjectElement(Item(i));
    Writer->EndWriteList();
}

// Items go straight under ParentItem, each numbered from the parent's child count, so three Wgf
// items after PrAWF become children 1, 2 and 3.
void TBDListDataType::BuildTree(TWageDeclarationTreeItem* ParentItem)
{
    for (int32_t i = 0; i < Count(); ++i)
        BuildElement(ParentItem, Item(i));
}

// ---------------------------------------------------------------- TBDLoonaangifte

void TBDLoonaangifte::CreateStructures()
{
    TBDComplexType::CreateStructures();
    FVersion = "1.0";
    FXMLNameSpace = DefaultNamespace;
}
