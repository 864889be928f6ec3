// An income tax: a premium or tax component, a named set of attributes held as
// an expression tree that the wage engine evaluates for an employee.
#pragma once

#include "Handles.h"
#include "kelItem.h"
#include "kelSerialization.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <string>

#include "kelExpression.h"

// Published: ID, Template (the template it was read for), Name, Description,
// Attributes. Attributes holds one item reference on its tree. Persisted with
// its published properties and the blob "Attributes": a binary document
// holding the tree under the name "Attributes".
class TIncomeTax : public TkelOrderedItem,
                   public virtual IkelRelationalSerializable,
                   public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TIncomeTax)
public:
    TIncomeTax() = default;

    int32_t GetID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }
    int32_t GetTemplate() const { return FTemplate; }
    void SetTemplate(int32_t Value) { FTemplate = Value; }
    const std::string& GetName() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    const std::string& GetDescription() const { return FDescription; }
    void SetDescription(const std::string& Value) { FDescription = Value; }
    TkelExpressionTree* GetAttributes() const { return FAttributes.Get(); }
    // A reference on the new tree first, then the old one is released.
    void SetAttributes(TkelExpressionTree* Value) { FAttributes.Reset(Value); }

    // By Name (descending text order), then by the attribute trees (a missing
    // tree first). EInvalidCast "Invalid typecast. TIncomeTax expected." for
    // another class.
    TkelCompare CompareTo(rtl::TObject* Obj) override;

    // A tree named after Name holding copies of the attributes' children.
    TkelExpressionTree* CreateExpressionTree() override;

    void RelationalReadObject(TkelRelationalSerializationReader* Reader) override;
    void RelationalDefineObject(TkelRelationalSerializationWriter* Writer) override;
    void RelationalWriteObject(TkelRelationalSerializationWriter* Writer) override;

private:
    int32_t FID = 0;
    int32_t FTemplate = 0;
    std::string FName;
    std::string FDescription;
    rtl::ItemRef<TkelExpressionTree> FAttributes;
};

// The blob format of the attributes: a binary document (object referencing on,
// a 32768-byte buffer) holding Tree under the name "Attributes". Read raises
// EReadError when the document is damaged and EInvalidCast when it holds
// something else than a tree; an empty stream gives nil.
class TIncomeTaxAttributes {
public:
    static constexpr int32_t BufferSize = 32768;
    static void Write(rtl::TStream* Stream, TkelExpressionTree* Tree, TkelLog* Log);
    static TkelExpressionTree* Read(rtl::TStream* Stream, TkelLog* Log);
};
