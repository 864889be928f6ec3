// The JSON run parameters that the PDF export hands a report data module,
// and what a run reads of them, refuses or passes by.
//
// The parameters are read once, by ParseReportParams, into values that keep
// what the text gives: a member's name byte for byte (UTF-8, a byte-order
// mark or any other invisible character included), every member of an object
// in the order given, a name given twice included. Every reading below
// (the filters' values, the refusals, what was not read, what was given
// twice) goes by that one reading: a member is found by its name's bytes,
// and of two members of one name in one object the last is the one read.
// The report log names a member by ReportLogName, so that what is read and
// what is not can be told apart there, however alike two names look.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct TReportParamMember;

// A JSON value of the parameters.
struct TReportParamValue {
    enum class TKind { Null, Bool, Number, Text, Array, Object };
    TKind Kind = TKind::Null;
    bool Bool = false;
    double Number = 0;
    std::string Text;                          // UTF-8
    std::vector<TReportParamValue> Elements;   // an array's
    std::vector<TReportParamMember> Members;   // an object's, in the order given

    bool IsObject() const { return Kind == TKind::Object; }
    bool IsArray() const { return Kind == TKind::Array; }
    // The member a run reads under Name (matched by its bytes): the last of
    // that name; none when the value is no object or has no such member.
    const TReportParamValue* Member(const std::string& Name) const;
    // How many members a run reads: one of each name.
    size_t ReadMemberCount() const;
};

struct TReportParamMember {
    std::string Name;  // UTF-8, as given
    TReportParamValue Value;
    // A later member of the object has the same name: this one is not read.
    bool Replaced = false;
};

// The parameters: a JSON object.
using TReportParams = TReportParamValue;

// Parses Parameters (JSON, converted to a wide text first: bytes that are no
// UTF-8 become replacement characters, a byte-order mark before the text is
// dropped) into an object, read by nlohmann/json; a text that is no JSON
// object (RFC 8259, half a surrogate pair in a \u escape included; at most
// 1024 levels deep) gives none, and what is wrong with it, and at which byte,
// goes to *Error when given.
std::optional<TReportParams> ParseReportParams(const std::string& Parameters, std::string* Error = nullptr);

// A name from outside (a member of the parameters, a filter of the overview)
// as the report log shows it, between double quotes: as JSON writes it, with
// every character that does not show, or shows as another (controls, format
// characters such as U+FEFF and U+200B, spaces other than the plain one,
// line and paragraph separators, combining marks, private use and unassigned
// code points, the Hangul fillers, the blank Braille pattern), written as a
// \uXXXX escape, and a double quote and a backslash escaped; two names of at
// most MaxChars characters never show alike. A longer name is cut, "..."
// marking the cut.
std::string ReportLogName(const std::string& Name, size_t MaxChars = 60);

// The values the JSON parameters give the filter FilterName: every value (as
// text) of the filter FilterName, an array of objects of one member, of
// every element of the "filter" array of every element of the
// "reportparams" array; names are matched by their bytes, and the last
// filter of the name wins. None when the parameters do not give it.
std::optional<std::vector<std::string>> ReportParamFilterValues(const std::optional<TReportParams>& Params,
                                                               const std::string& FilterName);

// What of the JSON parameters Params a report run has not read, one line
// each: members that no report knows (anything but "reportparams" at the top,
// anything but "filter" in its elements, matched by their bytes: a name with
// a byte-order mark in front is not the name), filters whose name is not in
// ReadFilters (names are matched exactly, so "wnm" is not "WNM") and filters
// replaced by a later one of the same name in another object. A member given
// twice in one object is ReportParamsDuplicates' to name. What has the wrong
// shape is refused before (ReportParamsRefused) and passed by here. At most
// MaxUnreadParamLines lines; a last line counts the rest.
constexpr size_t MaxUnreadParamLines = 50;
std::vector<std::string> ReportParamsNotRead(const TReportParams& Params, const std::set<std::string>& ReadFilters);

// A filter that a run was given: its name, and where it was given as the
// report log names the place ("reportparams[0].filter[1]", a list of the
// report overview).
struct TGivenFilter {
    std::string Name;
    std::string Place;
};
// The filters of Given that a run did not read, one line each, as
// ReportParamsNotRead writes them ("the filter "WNM" (Place) was not read:
// the report reads no filter"): those whose name is not in ReadFilters
// (matched exactly). At most MaxUnreadParamLines lines; a last line counts
// the rest. Every road that runs a report says so with these lines.
std::vector<std::string> FiltersNotRead(const std::vector<TGivenFilter>& Given,
                                        const std::set<std::string>& ReadFilters);

// The members that the JSON parameters give more than once in one object, at
// any depth, one line each (at most MaxUnreadParamLines): the last of them is
// read and the others are not.
std::vector<std::string> ReportParamsDuplicates(const TReportParams& Params);

// What the values of a filter (of the JSON parameters or the report screen)
// are compared with: the employee, period and department filters ("WNM",
// "PERS", "Periodes", "AFD") select whole-number keys, the district filter
// ("RAY") text codes (WR_RAYON); of any other filter (a design report's own)
// the column is not known. Names are matched exactly, as the parameters'.
enum class TFilterValueKind { WholeNumberKey, TextCode, Unknown };
TFilterValueKind ReportFilterValueKind(const std::string& FilterName);

// What of Params selects no key or has the wrong shape, one line each naming
// the place, the filter, the value and why (at most MaxUnreadParamLines).
// Only what a run reads is judged (of two members of one name in one object,
// the last). Shapes: "reportparams" is an array of objects, their "filter" an
// array of objects (or null, which filters nothing, as []), a filter an
// array of values, a value an object of exactly one member ({"nr":1001});
// anything else ({"reportparams":{...}}, "filter":{...}, "WNM":{...},
// [1001], [{}], {"nr":1001,"x":1003}) would select everyone or nobody
// unseen. Values: one that gives none (null, an array, an object), a number
// with a fraction or past -2147483648..2147483647, a text of a whole-number
// filter that is no such whole number, a number with a fraction for a
// text-code filter (a code is given as a text), and a text of a filter of
// unknown kind that reads as a number with a fraction or an exponent (the
// database would round it to a neighbouring key); a text-code filter takes
// every text as it stands. A run with any of these is refused, in every
// report module alike. With Filter, the shapes of the whole and the values of
// that filter only.
std::vector<std::string> ReportParamsRefused(const TReportParams& Params, const std::string* Filter = nullptr);
