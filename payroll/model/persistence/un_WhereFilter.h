// Where clauses of the data structures (un_DataStructure.h): single conditions
// (TWhereFilter), parenthesised groups of conditions joined by AND or OR
// (TWhereFilterGroup), and the clause of a statement (TWhereClause), which
// joins its filters and groups with AND after the word "where".
//
// Texts, exactly:
//   filter  "(" field " " operator " " value ")"; IN and NOT IN put the value in
//           parentheses; a quoted filter writes the value (parentheses included)
//           as a single-quoted literal with inner quotes doubled;
//   group   "( " member " AND " member ... ")";
//   clause  "where  " member " AND " member ...
// Filter texts go into statements as they stand, so a filter refuses what could
// change a statement: its field must be a column name, and the value of a filter
// that is not quoted must be a number (a list of numbers for IN and NOT IN, two
// numbers joined by AND for BETWEEN). Text values go in quoted.
//
// Filters and groups are items: a group and a clause hold one item reference on
// each member (a set, so a member whose text equals one present is refused).
#pragma once

#include "Exceptions.h"
#include "kelItem.h"

#include <cstdint>
#include <string>

class TkelSet;

enum TLogicalOperator : uint8_t {
    loEqual,
    loNotEqual,
    loGreater,
    loLess,
    loGreaterOrEqual,
    loLessOrEqual,
    loIn,
    loNotIn,
    loBetween,
    loLike,
};

enum TWhereConcatenation : uint8_t { wcAnd = 0, wcOr = 1 };

// "=", "!=", ">", "<", ">=", "<=", "IN", "NOT IN", "BETWEEN", "LIKE"; any other
// ordinal raises EConvertError "TLogicalOperator with ordinal value %d is not
// supported.".
std::string LogicalOperatorText(TLogicalOperator Operator);
// "AND" or "OR".
std::string WhereConcatenationText(TWhereConcatenation Concatenation);

// A condition or a group of conditions.
class IWhereFilter : public virtual rtl::IInterface {
public:
    static constexpr rtl::TGUID IID{0xEBAC2237, 0x6B35, 0x4A0B, {0xBA, 0xE7, 0x80, 0xC5, 0xBC, 0xE6, 0x61, 0x69}};

    // Takes the values of Source, which must be of the receiver's kind.
    virtual void Assign(rtl::TObject* Source) = 0;
    virtual std::string GetText() = 0;
};

class TWhereFilter : public TkelItem, public virtual IWhereFilter {
    RTL_DECLARE_CLASS(TWhereFilter)
public:
    TWhereFilter() = default;
    TWhereFilter(std::string FieldName, std::string Value, TLogicalOperator Operator);

    // Source must be a TWhereFilter (EInvalidCast "Invalid typecast. TWhereFilter
    // item expected"); copies field, value, operator and Quoted.
    void Assign(rtl::TObject* Source) override;
    // See the top of this file; EConvertError for a field that is no column name
    // or an unquoted value that is no number.
    std::string GetText() override;
    // obj must be a filter or group (EIntfCastError "IWhereFilter interface not
    // supported."); equal when both texts are.
    bool IsEqual(rtl::TObject* obj) override;

    bool Quoted() const { return FQuoted; }
    void SetQuoted(bool Value) { FQuoted = Value; }
    const std::string& FieldName() const { return FFieldName; }
    void SetFieldName(const std::string& Value) { FFieldName = Value; }
    const std::string& Value() const { return FValue; }
    void SetValue(const std::string& Value) { FValue = Value; }
    TLogicalOperator Operator() const { return FOperator; }
    void SetOperator(TLogicalOperator Value) { FOperator = Value; }

private:
    bool FQuoted = false;
    std::string FFieldName;
    std::string FValue;
    TLogicalOperator FOperator = loEqual;
};

class TWhereFilterGroup : public TkelItem, public virtual IWhereFilter {
    RTL_DECLARE_CLASS(TWhereFilterGroup)
public:
    TWhereFilterGroup();
    explicit TWhereFilterGroup(TWhereConcatenation Concatenation);
    ~TWhereFilterGroup() override;

    // Adds a filter or group (the group takes an item reference); false, taking
    // none, when a member of the same text is present.
    bool Add(rtl::TObject* Filter);
    // Source must be a TWhereFilterGroup (EInvalidCast "Invalid typecast.
    // TWhereFilterGroup item expected"): the members become copies of Source's
    // members (new objects of their classes), and the concatenation is copied.
    void Assign(rtl::TObject* Source) override;
    // ERangeError "No filters are defined in the filter group." when empty.
    std::string GetText() override;
    // As TWhereFilter::IsEqual.
    bool IsEqual(rtl::TObject* obj) override;

    TkelSet* Filters() const { return FFilters; }
    TWhereConcatenation Concatenation() const { return FConcatenation; }
    void SetConcatenation(TWhereConcatenation Value) { FConcatenation = Value; }

private:
    TkelSet* FFilters;
    TWhereConcatenation FConcatenation = wcAnd;
};

class TWhereClause : public rtl::TObject {
    RTL_DECLARE_CLASS(TWhereClause)
public:
    TWhereClause();
    ~TWhereClause() override;

    // The clause takes an item reference; false, taking none, when a member of
    // the same text is present.
    bool AddGroup(TWhereFilterGroup* Group);
    bool AddFilter(TWhereFilter* Filter);
    // Removes the member equal to the argument and drops the clause's reference.
    bool RemoveGroup(TWhereFilterGroup* Group);
    bool RemoveFilter(TWhereFilter* Filter);
    // ERangeError "No filters are defined in the where clause." when empty.
    std::string GetText();

    TkelSet* Items() const { return FItems; }
    bool IsEmpty() const;
    TWhereConcatenation Concatenation() const { return wcAnd; }

private:
    TkelSet* FItems;
};
