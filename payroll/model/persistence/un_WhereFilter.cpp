/*
 * Turns filters into the text of an SQL where clause. A TWhereFilter writes "(column op value)", a
 * TWhereFilterGroup writes its members joined by AND or OR inside parentheses, and a TWhereClause
 * joins its filters and groups with AND after "where". Members are reached through IWhereFilter,
 * so groups can nest. Each text is checked as it is built: the column must pass
 * db::IsSqlColumnName, and a value not marked quoted must be numeric for its operator. Filters and
 * groups count as equal when their texts are equal; Add and Remove give back the answer of the
 * underlying TkelSet.
 */
#include "un_WhereFilter.h"

#include "ClassBuilder.h"
#include "SqlText.h"
#include "SysUtils.h"
#include "kelSets.h"

#include <cctype>
#include <string_view>

RTL_IMPLEMENT_CLASS(TWhereFilter, TkelItem)
RTL_IMPLEMENT_CLASS(TWhereFilterGroup, TkelItem)
RTL_IMPLEMENT_CLASS(TWhereClause, rtl::TObject)

namespace {

// An optional sign, digits, and optionally "." and digits.
bool IsNumber(std::string_view text)
{
    // Blanks around the text are ignored. "-12.5" and "12." pass, while "." and "1e3" fail: at
    // least one digit must be seen and nothing may follow the digits.
    std::string trimmed = rtl::Trim(text);
    std::string_view s = trimmed;
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    size_t digits = 0;
    size_t i = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
            ++digits;
    }
    return digits > 0 && i == s.size();
}

bool IsNumberList(std::string_view s)
{
    for (;;) {
        // Each comma-separated piece must be a number: "1, 2,3" passes, while "" and "1," fail on
        // an empty piece.
        size_t comma = s.find(',');
        if (!IsNumber(s.substr(0, comma)))
            return false;
        if (comma == std::string_view::npos)
            return true;
        s.remove_prefix(comma + 1);
    }
}

// "<number> AND <number>", the word in any case.
bool IsNumberRange(std::string_view s)
{
    std::string upper = rtl::UpperCase(std::string(s));
    size_t word = upper.find(" AND ");
    if (word == std::string::npos)
        return false;
    // "1 and 5" splits into "1" and "5"; "1AND5" fails because the word needs a blank on each
    // side.
    return IsNumber(s.substr(0, word)) && IsNumber(s.substr(word + 5));
}

bool IsSafeUnquotedValue(const std::string& Value, TLogicalOperator Operator)
{
    switch (Operator) {
    case loIn:
    case loNotIn:
        return IsNumberList(Value);
    case loBetween:
        return IsNumberRange(Value);
    case loEqual:
    case loNotEqual:
    case loGreater:
    case loLess:
    case loGreaterOrEqual:
    case loLessOrEqual:
    case loLike:
        // LIKE accepts an unquoted value only when it is a number.
        return IsNumber(Value);
    }
    // Reached only by an ordinal outside the enumerators, which counts as unsafe.
    return false;
}

IWhereFilter* FilterInterface(rtl::TObject* obj)
{
    IWhereFilter* filter = rtl::Query<IWhereFilter>(obj);
    // Throws where JoinTexts instead skips a member without the interface.
    if (!filter)
        throw rtl::EIntfCastError("IWhereFilter interface not supported.");
    return filter;
}

// The members' texts joined by the concatenation, each preceded by a blank;
// members without the filter interface are passed by.
std::string JoinTexts(TkelSet* Members, TWhereConcatenation Concatenation)
{
    std::string text;
    for (int32_t i = 0; i < Members->GetSize(); ++i) {
        IWhereFilter* member = rtl::Query<IWhereFilter>(Members->GetElement(i));
        if (!member)
            continue;
        // Each text gets a leading blank: members (A = 1) and (B = 2) give " (A = 1)", then " (A =
        // 1) AND", then " (A = 1) AND (B = 2)".
        if (!text.empty())
            text = rtl::Format("%s %s", {text, WhereConcatenationText(Concatenation)});
        text = rtl::Format("%s %s", {text, member->GetText()});
    }
    return text;
}

}  // namespace

std::string LogicalOperatorText(TLogicalOperator Operator)
{
    switch (Operator) {
    case loEqual: return "=";
    case loNotEqual: return "!=";
    case loGreater: return ">";
    case loLess: return "<";
    case loGreaterOrEqual: return ">=";
    case loLessOrEqual: return "<=";
    case loIn: return "IN";
    case loNotIn: return "NOT IN";
    case loBetween: return "BETWEEN";
    case loLike: return "LIKE";
    }
    // Only an ordinal outside the enumeration gets here.
    throw rtl::EConvertError(
        rtl::Format("TLogicalOperator with ordinal value %d is not supported.", {static_cast<int32_t>(Operator)}));
}

std::string WhereConcatenationText(TWhereConcatenation Concatenation)
{
    // Any value other than wcOr gives AND.
    return Concatenation == wcOr ? "OR" : "AND";
}

// ---------------------------------------------------------------- TWhereFilter

TWhereFilter::TWhereFilter(std::string FieldName, std::string Value, TLogicalOperator Operator)
    : FFieldName(std::move(FieldName)), FValue(std::move(Value)), FOperator(Operator)
{
}

void TWhereFilter::Assign(rtl::TObject* Source)
{
    auto* source = dynamic_cast<TWhereFilter*>(Source);
    if (!source)
        throw rtl::EInvalidCast("Invalid typecast. TWhereFilter item expected");
    FFieldName = source->FFieldName;
    FValue = source->FValue;
    FOperator = source->FOperator;
    FQuoted = source->FQuoted;
}

std::string TWhereFilter::GetText()
{
    // The operator is translated first, so an unknown one throws before the column and value are
    // checked.
    std::string op = LogicalOperatorText(FOperator);
    if (!db::IsSqlColumnName(FFieldName))
        throw rtl::EConvertError(rtl::Format("Invalid column name '%s' in a where filter", {FFieldName}));
    // Quoted values skip the number check. For example, loIn with the unquoted value "1,2,3" on
    // DS_VALUE passes and gives "(DS_VALUE IN (1,2,3))".
    if (!FQuoted && !IsSafeUnquotedValue(FValue, FOperator))
        throw rtl::EConvertError(rtl::Format(
            "Value '%s' of the where filter on %s is no number; a text value must be quoted", {FValue, FFieldName}));
    std::string value = FValue;
    if (FOperator == loIn || FOperator == loNotIn)
        value = rtl::Format("(%s)", {value});
    if (FQuoted)
        value = db::SqlQuoted(value);
    return rtl::Format("(%s %s %s)", {FFieldName, op, value});
}

bool TWhereFilter::IsEqual(rtl::TObject* obj)
{
    // Both GetText calls run their checks, so either side may throw here.
    return FilterInterface(obj)->GetText() == GetText();
}

// ---------------------------------------------------------------- TWhereFilterGroup

TWhereFilterGroup::TWhereFilterGroup() : FFilters(rtl::New<TkelSet>())
{
}

TWhereFilterGroup::TWhereFilterGroup(TWhereConcatenation Concatenation) : TWhereFilterGroup()
{
    FConcatenation = Concatenation;
}

TWhereFilterGroup::~TWhereFilterGroup()
{
    rtl::Free(FFilters);
}

bool TWhereFilterGroup::Add(rtl::TObject* Filter)
{
    return FFilters->Add(Filter);
}

void TWhereFilterGroup::Assign(rtl::TObject* Source)
{
    auto* source = dynamic_cast<TWhereFilterGroup*>(Source);
    if (!source)
        throw rtl::EInvalidCast("Invalid typecast. TWhereFilterGroup item expected");
    if (source == this)
        return;
    // The source may be one of this group's own members: keep it alive while
    // the members go.
    TObjectItemRef hold(source);
    FFilters->RemoveAll();
    for (int32_t i = 0; i < source->FFilters->GetSize(); ++i) {
        rtl::TObject* member = source->FFilters->GetElement(i);
        // Each member is copied as a bare instance of its own class and filled by its own Assign
        // through IWhereFilter, so nested groups are copied member by member.
        rtl::TObject* copy = member->ClassType().CreateBare();
        try {
            FilterInterface(copy)->Assign(member);
        } catch (...) {
            // A copy that cannot be filled is destroyed before the error goes on.
            rtl::Destroy(copy);
            throw;
        }
        // A copy the set refuses is destroyed here, since nothing else holds it.
        if (!FFilters->Add(copy))
            rtl::Destroy(copy);
    }
    FConcatenation = source->FConcatenation;
}

std::string TWhereFilterGroup::GetText()
{
    if (FFilters->IsEmpty())
        throw rtl::ERangeError("No filters are defined in the filter group.");
    std::string text = JoinTexts(FFilters, FConcatenation);
    // All members may lack the interface, and the empty text is then returned without parentheses;
    // with members (A = 1) and (B = 2) under AND the result is "( (A = 1) AND (B = 2))".
    return text.empty() ? text : rtl::Format("(%s)", {text});
}

bool TWhereFilterGroup::IsEqual(rtl::TObject* obj)
{
    return FilterInterface(obj)->GetText() == GetText();
}

// ---------------------------------------------------------------- TWhereClause

TWhereClause::TWhereClause() : FItems(rtl::New<TkelSet>())
{
}

TWhereClause::~TWhereClause()
{
    rtl::Free(FItems);
}

bool TWhereClause::AddGroup(TWhereFilterGroup* Group)
{
    return FItems->Add(Group);
}

bool TWhereClause::AddFilter(TWhereFilter* Filter)
{
    return FItems->Add(Filter);
}

bool TWhereClause::RemoveGroup(TWhereFilterGroup* Group)
{
    return FItems->Remove(Group);
}

bool TWhereClause::RemoveFilter(TWhereFilter* Filter)
{
    return FItems->Remove(Filter);
}

bool TWhereClause::IsEmpty() const
{
    return FItems->IsEmpty();
}

std::string TWhereClause::GetText()
{
    // CreateSelectSQL and KeyOrClauseLine test IsEmpty first, so they never meet this error.
    if (FItems->IsEmpty())
        throw rtl::ERangeError("No filters are defined in the where clause.");
    std::string text = JoinTexts(FItems, wcAnd);
    // Items are always joined with AND; a single filter (A = 1) gives "where  (A = 1)", with two
    // blanks from the join.
    return text.empty() ? text : rtl::Format("where %s", {text});
}
