/*
 * Stores statement parameters, each a named value with a data type and a bound flag. Every typed
 * setter goes through Set, which stores the value, fixes the type and marks the parameter bound.
 * SetValue instead infers a type only when none is set yet. TParams owns its TParam objects, finds
 * them by name, and copies values between lists by name.
 */
#include "Params.h"

#include "ClassBuilder.h"
#include "Fields.h"
#include "Streams.h"

#include <cmath>

namespace db {

RTL_IMPLEMENT_CLASS(TParam, rtl::TObject)
RTL_IMPLEMENT_CLASS(TParams, rtl::TObject)

void TParam::Set(Variant Value, TFieldType Type)
{
    FValue = std::move(Value);
    FDataType = Type;
    FBound = true;
}

void TParam::Clear()
{
    FValue = Variant();
    // Clearing still counts as an assignment, so the parameter stays bound with a null value.
    FBound = true;
}

void TParam::SetValue(const Variant& Value)
{
    FValue = Value;
    FBound = true;
    // A type is inferred only while it is ftUnknown. An Integer value makes it ftInteger, and a
    // later String value leaves it unchanged. A null value infers nothing.
    if (FDataType != TFieldType::ftUnknown)
        return;
    switch (Value.Kind()) {
    case TVarKind::Null:
        break;
    case TVarKind::Integer:
        FDataType = TFieldType::ftInteger;
        break;
    case TVarKind::Float:
        FDataType = TFieldType::ftFloat;
        break;
    case TVarKind::Boolean:
        FDataType = TFieldType::ftBoolean;
        break;
    case TVarKind::String:
        FDataType = TFieldType::ftString;
        break;
    case TVarKind::Currency:
        FDataType = TFieldType::ftCurrency;
        break;
    case TVarKind::DateTime:
        FDataType = TFieldType::ftDateTime;
        break;
    case TVarKind::Decimal:
        FDataType = TFieldType::ftFMTBcd;
        break;
    }
}

void TParam::SetAsDate(TDateTime Value)
{
    // Only the whole-day part is kept: 3.6 becomes 3.0 with type ftDate.
    Set(Variant::FromDateTime(std::trunc(Value)), TFieldType::ftDate);
}

void TParam::SetAsTime(TDateTime Value)
{
    // Only the time-of-day fraction is kept, and always as a positive number: 2.75 gives 0.75, and
    // -2.25 gives 0.25.
    Set(Variant::FromDateTime(std::fabs(Value - std::trunc(Value))), TFieldType::ftTime);
}

void TParam::LoadFromStream(rtl::TStream* Stream, TFieldType BlobType)
{
    std::string bytes;
    // Only the bytes after the current position are read: a 100-byte stream at position 40 gives
    // 60 bytes. An exhausted stream still binds an empty value of BlobType.
    int64_t count = Stream->Size() - Stream->Position();
    if (count > 0) {
        bytes.resize(static_cast<size_t>(count));
        Stream->ReadBuffer(bytes.data(), static_cast<int32_t>(count));
    }
    Set(Variant(std::move(bytes)), BlobType);
}

void TParam::LoadFromFile(const std::string& FileName, TFieldType BlobType)
{
    // The stream is opened for reading and closed when it leaves scope.
    rtl::TFileStream stream(FileName, rtl::fmOpenRead);
    LoadFromStream(&stream, BlobType);
}

void TParam::AssignField(const TField* Field)
{
    Set(Field->AsVariant(), Field->DataType());
}

TParams::~TParams()
{
    Clear();
}

TParam* TParams::Items(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FList[static_cast<size_t>(Index)];
}

TParam* TParams::FindParam(const std::string& Name) const
{
    for (TParam* param : FList)
        if (SameName(param->Name(), Name))
            return param;
    return nullptr;
}

TParam* TParams::ParamByName(const std::string& Name) const
{
    TParam* param = FindParam(Name);
    // DatabaseError raises, so a non-null result is returned whenever this returns at all.
    if (!param)
        DatabaseError("Parameter '" + Name + "' not found");
    return param;
}

TParam* TParams::CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType)
{
    // The list owns the new parameter and Clear destroys it.
    TParam* param = rtl::New<TParam>(Name, DataType, ParamType);
    FList.push_back(param);
    return param;
}

void TParams::AssignValues(const TParams* Source)
{
    for (TParam* param : FList) {
        const TParam* from = Source->FindParam(param->Name());
        if (!from)
            continue;
        // The type is copied even from an unbound source. The value is copied only when the source
        // is bound, and since the type is already set, SetValue infers one only if it is still
        // ftUnknown.
        param->SetDataType(from->DataType());
        if (from->Bound())
            param->SetValue(from->Value());
    }
}

void TParams::Clear()
{
    for (TParam* param : FList)
        rtl::Destroy(param);
    FList.clear();
}

}  // namespace db
