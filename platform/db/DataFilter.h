// Internal to the dataset core: values in a field's canonical kind, their
// comparison, and filter expressions.
//
// Filter syntax (the original platform's dataset filters):
//   expr     = and { "or" and }
//   and      = not { "and" not }
//   not      = "not" not | compare
//   compare  = operand [ ("=" | "<>" | "!=" | "<" | ">" | "<=" | ">=" | "like") operand ]
//            | operand "is" ["not"] "null"
//   operand  = field | "[" field name "]" | 'text' | "text" | number | "null" | "true"
//            | "false" | "(" expr ")"
// Keywords and field names are matched without regard to case. A literal compared
// with a field is read in the field's type. A text compared for equality that ends
// in "*" matches every value that starts with the rest (unless
// foNoPartialCompare); foCaseInsensitive compares texts without regard to case.
// "like" takes "%" for any run and "_" for any one character. Comparisons with
// null are false; "= null" and "<> null" test for null.
#pragma once

#include "DataSet.h"
#include "DbCommon.h"

#include <memory>
#include <string>

namespace db::detail {

// The kind in which records hold values of a field type.
TVarKind CanonicalKind(TFieldType Type);
// Value converted to Kind; false when it cannot be (a text that is no number).
bool ConvertTo(TVarKind Kind, const Variant& Value, Variant& Result);
// Orders two non-null values of the same kind (texts byte by byte, or folding
// ASCII case); answers <0, 0, >0.
int CompareSameKind(const Variant& A, const Variant& B, bool CaseInsensitive);
// Orders two values of any kinds: nulls first, numbers (integer, float,
// currency, date-time, Boolean, decimal) numerically (integers, currencies and
// decimals exactly), otherwise as texts.
int CompareValues(const Variant& A, const Variant& B, bool CaseInsensitive);

class FilterNode;

class FilterExpr {
public:
    // Raises EDatabaseError for a syntax error or an unknown field.
    FilterExpr(const std::string& Text, const TFields& Fields, TFilterOptions Options);
    ~FilterExpr();

    bool Matches(const TRecordBuffer& Values) const;

private:
    std::unique_ptr<FilterNode> root_;
};

}  // namespace db::detail
