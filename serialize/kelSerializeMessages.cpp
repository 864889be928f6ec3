/*
 * Turns a numbered code into a message object. A table of rows gives each code its kind, caption
 * and printf-style template. GetMessage finds a code's row by binary search, formats the template
 * with the caller's arguments and hands the result to NewMessage. NewMessage picks the message
 * class that matches the row's kind. The search only works if the table is sorted by ascending
 * code with no code repeated. A row added out of order can make its own code, and codes near it,
 * read as unknown.
 */
#include "kelSerializeMessages.h"

#include "kelMessage.h"

#include <algorithm>
#include <iterator>

namespace kelSerializeMessages {

namespace {

// Decides which message class a row becomes: information, warning, debug or error. The numeric
// order of the kinds carries no meaning; NewMessage maps each kind by name.
enum TMessageKind : uint8_t { mkInformation, mkWarning, mkDebug, mkError };

// One row of the table: code, kind, caption and template. The rows are aggregates of string
// literals, so the table needs no construction at run time and lives for the whole program.
struct TMessageRow {
    // The key searched on. It must be unique and in ascending order within the table; any new row
    // goes in its sorted place.
    int32_t code;
    // Picks the message class in NewMessage, and so whether a caller sees the message as an error.
    TMessageKind kind;
    // Passed unformatted as the message's caption, so it takes no arguments. Several rows share a
    // caption, for example "Start writing".
    const char* title;
    // The template handed to rtl::Format with the caller's Args, in the order of its placeholders.
    // Row 1219 takes two strings, the property name and then the type name, as in WriteProperty's
    // {Name, TypeName}. Row 3558 takes two strings and then an integer. A caller that passes
    // arguments in another order or count gets them in the wrong places.
    const char* text;
};

// Sorted by code. Ranges: 1-4 class registry; 1100-1295 writer traces; 1330-1335
// writer problems; 3001-3205 reader traces; 3522-3558 reader problems; 3900-3913
// reader traces for containers and trees; 4300, 4310 XML loading. The relational
// codes (1210, 1245-1250, 1270-1283, 1331, 1333-1335, 3200-3203, 3555-3558) serve
// the payroll model's dataset writer and reader.
const TMessageRow kMessages[] = {
    {1, mkInformation, "Metaclass registered", "Metaclass '%s' registered."},
    {2, mkWarning, "Metaclass already registered", "Metaclass '%s' already registered."},
    {3, mkInformation, "Metaclass unregistered", "Metaclass '%s' unregistered."},
    {4, mkWarning, "Cannot unregister metaclass", "Cannot unregister metaclass '%s': not yet registered."},
    {1100, mkDebug, "Object referencing", "Writer : object referencing is turned %s."},
    {1203, mkDebug, "Start writing", "Writer : entry : writing published properties of object '%s'."},
    {1204, mkDebug, "End writing", "Writer : exit : writing published properties of object '%s'."},
    {1205, mkDebug, "Start writing", "Writer : entry : writing object '%s'."},
    {1206, mkDebug, "Writing object", "Writer : writing nil value for object '%s'."},
    {1207, mkDebug, "Writing object", "Writer : writing reference for object '%s'."},
    {1208, mkDebug, "End writing", "Writer : exit : writing object '%s'."},
    {1210, mkDebug, "Writing object", "Writer : writing serialization id for object '%s' id %d."},
    {1217, mkDebug, "Start writing", "Writer : entry : calling custom write function for object '%s'."},
    {1218, mkDebug, "End writing", "Writer : exit : calling custom write function for object '%s'."},
    {1219, mkDebug, "Start writing", "Writer : entry : writing property '%s' of type '%s'."},
    {1220, mkDebug, "End writing", "Writer : exit : writing property '%s' of type '%s'."},
    {1221, mkDebug, "Start writing", "Writer : entry : writing element of type '%s'."},
    {1222, mkDebug, "Writing element", "Writer : element name is '%s'."},
    {1223, mkDebug, "End writing", "Writer : exit : writing element of type '%s'."},
    {1241, mkDebug, "Start writing", "Writer : entry : writing list begin for list '%s'."},
    {1242, mkDebug, "End writing", "Writer : exit : writing list begin for list '%s'."},
    {1243, mkDebug, "Start writing", "Writer : entry : writing list end."},
    {1244, mkDebug, "End writing", "Writer : exit : writing list end."},
    {1245, mkDebug, "Start writing", "Writer : entry : writing %s relation '%s'."},
    {1246, mkDebug, "End writing", "Writer : exit : writing %s relation '%s'."},
    {1247, mkDebug, "Start writing", "Writer : entry : writing begin of %s relation '%s'."},
    {1248, mkDebug, "End writing", "Writer : exit : writing begin of %s relation '%s'."},
    {1249, mkDebug, "Start writing", "Writer : entry : writing end of %s relation."},
    {1250, mkDebug, "End writing", "Writer : exit : writing end of %s relation."},
    {1270, mkDebug, "Start defining", "Writer : entry : defining field '%s' of type '%s'."},
    {1271, mkDebug, "End defining", "Writer : exit : defining field '%s' of type '%s'."},
    {1272, mkDebug, "Start defining", "Writer : entry : defining %s relation '%s'."},
    {1273, mkDebug, "Start defining", "Writer : %s relation '%s' should already be defined as %s relation."},
    {1274, mkDebug, "End defining", "Writer : exit : defining %s relation '%s'."},
    {1280, mkDebug, "Defining relation", "Writer : entry : defining object '%s' with custom define functionality."},
    {1281, mkDebug, "End defining", "Writer : exit : defining object '%s' with custom define functionality."},
    {1282, mkDebug, "Start defining", "Writer : entry : defining object '%s' by defining its native type published properties."},
    {1283, mkDebug, "End defining", "Writer : exit : defining object '%s' by defining its native type published properties."},
    {1290, mkDebug, "Start writing", "Writer : entry : writing item structure '%s'."},
    {1291, mkDebug, "End writing", "Writer : exit : writing item structure '%s'."},
    {1292, mkDebug, "Start writing", "Writer : entry : writing tree set '%s'."},
    {1293, mkDebug, "End writing", "Writer : exit : writing tree set '%s'."},
    {1294, mkDebug, "Start writing", "Writer : entry : writing tree item '%s'."},
    {1295, mkDebug, "End writing", "Writer : exit : writing tree item '%s'."},
    {1330, mkDebug, "Writing property", "Writer : not writing property '%s' : property is not readable and writeable."},
    {1331, mkError, "Error writing object", "Cannot write object '%s', object already written; writer does not support writing duplicate root objects."},
    {1332, mkError, "Error writing property", "Cannot write property: type '%s' not supported for property '%s'."},
    {1333, mkDebug, "Error writing property", "Cannot write property: property '%s' of type '%s' is not defined."},
    {1334, mkDebug, "Error writing property", "Cannot write relation: %s relation '%s' is not defined."},
    {1335, mkDebug, "Error writing object", "Cannot write object: the %s relation '%s' from '%s' to '%s' does not contain object type '%s'."},
    {3001, mkDebug, "Object referencing", "Reader : object referencing is turned %s."},
    {3103, mkDebug, "Start reading", "Reader : entry : reading published properties for object '%s'."},
    {3104, mkDebug, "End reading", "Reader : exit : reading published properties for object '%s'."},
    {3105, mkDebug, "Start reading", "Reader : entry : reading object '%s'."},
    {3106, mkDebug, "Reading object", "Reader : nil value read for object '%s'."},
    {3107, mkDebug, "Reading object", "Reader : reference read for object '%s'."},
    {3108, mkDebug, "End reading", "Reader : exit : reading object '%s'."},
    {3117, mkDebug, "Start reading", "Reader : entry : calling custom read function for object '%s'."},
    {3118, mkDebug, "End reading", "Reader : exit : calling custom read function for object '%s'."},
    {3119, mkDebug, "Start reading", "Reader : entry : reading property '%s' of type '%s'."},
    {3120, mkDebug, "End reading", "Reader : exit : reading property '%s' of type '%s'."},
    {3121, mkDebug, "Start reading", "Reader : entry : reading element of type '%s'."},
    {3122, mkDebug, "Reading element", "Reader : element name is '%s'."},
    {3123, mkDebug, "End reading", "Reader : exit : reading element of type '%s'."},
    {3150, mkDebug, "Reading property", "Reader : not reading property '%s' : property is not readable and writeable."},
    {3200, mkDebug, "Start reading", "Reader : entry : reading %s relation '%s'."},
    {3201, mkDebug, "End reading", "Reader : exit : reading %s relation '%s'."},
    {3202, mkDebug, "Start reading", "Reader : entry : reading begin of %s relation '%s'."},
    {3203, mkDebug, "End reading", "Reader : exit : reading begin of %s relation '%s'."},
    {3204, mkDebug, "Start reading", "Reader : entry : reading end of %s relation '%s'."},
    {3205, mkDebug, "End reading", "Reader : exit : reading end of %s relation '%s'."},
    {3522, mkError, "Cannot create object", "Metaclass '%s' unregistered: instance cannot be instantiated."},
    {3523, mkError, "Cannot read object", "Cannot read top level object: no such object '%s'."},
    {3524, mkError, "Error reading property", "Cannot read property: no such property '%s'."},
    {3526, mkError, "Error reading property", "Cannot read property: type '%s' not supported for property '%s'."},
    {3528, mkError, "Error reading property", "Cannot read property: incorrect type '%s' for property '%s', expected '%s'."},
    {3531, mkError, "Error reading element", "Cannot read element: no such element '%s'."},
    {3533, mkError, "Error reading element", "Cannot read element: incorrect type '%s' for element '%s', expected: '%s'."},
    {3535, mkError, "Error reading element", "Cannot read element: incorrect name for element '%s', expected name: '%s'."},
    {3537, mkError, "Error reading value", "Error interpreting value '%s' as type '%s'."},
    {3540, mkError, "Incorrect name", "Incorrect name '%s', expected: '%s'."},
    {3544, mkError, "Incorrect header block identifier", "Reader: incorrect header block identifier '%s', expected: '%s'."},
    {3546, mkError, "Incorrect header block kind", "Reader: incorrect header block kind '%s', expected: '%s'."},
    {3550, mkError, "Error reading header", "Error reading header: no header object found."},
    {3554, mkError, "Error reading header", "Error reading header: version %s not supported."},
    {3555, mkError, "Error reading property", "Cannot read relation: %s relation '%s' is not defined."},
    {3556, mkError, "Error reading property", "Cannot read property: property '%s' of type '%s' is not defined."},
    {3557, mkError, "Dataset not found", "Dataset for classtype '%s' not found."},
    {3558, mkError, "Dataset record not found", "No record found in dataset %s for relation %s with identifier %d"},
    {3900, mkDebug, "Start reading", "Reader : entry : reading item structure '%s'."},
    {3901, mkDebug, "End reading", "Reader : exit : reading item structure '%s'."},
    {3910, mkDebug, "Start reading", "Reader : entry : reading tree set '%s'."},
    {3911, mkDebug, "End reading", "Reader : exit : reading tree set '%s'."},
    {3912, mkDebug, "Start reading", "Reader : entry : reading tree item '%s'."},
    {3913, mkDebug, "End reading", "Reader : exit : reading tree item '%s'."},
    {4300, mkError, "Error loading XML file", "Error loading XML file '%s': %s."},
    {4310, mkError, "Error loading XML file", "Error loading XML file '%s': no root node or multiple root nodes found."},
};

// Builds the message object for one kind. The strings are taken by value and moved on, so the
// temporaries GetMessage builds are not copied again.
TkelMessage* NewMessage(TMessageKind kind, std::string origin, int32_t code, std::string text, std::string caption)
{
    // Each of the four kinds has its own case. A kind added to the enumeration needs a case here
    // as well.
    switch (kind) {
    case mkInformation: return rtl::New<TkelIFMessage>(std::move(origin), code, std::move(text), std::move(caption));
    case mkWarning: return rtl::New<TkelWAMessage>(std::move(origin), code, std::move(text), std::move(caption));
    case mkDebug: return rtl::New<TkelDGMessage>(std::move(origin), code, std::move(text), std::move(caption));
    case mkError: return rtl::New<TkelERMessage>(std::move(origin), code, std::move(text), std::move(caption));
    }
    // Reached only by a kind value outside the four named ones. Every row in the table uses one of
    // the four.
    return nullptr;
}

}  // namespace

// Finds Code's row and builds its message. The origin is Caller with "()" appended, the text is
// the formatted template and the caption is the row's title.
TkelMessage* GetMessage(int32_t Code, const std::string& Caller, TkelMessageArgs Args)
{
    // Binary search over the sorted table. It returns the first row whose code is not less than
    // Code. For Code 1205 that is row 1205 itself. For 1209, which has no row, it stops at row
    // 1210.
    const TMessageRow* row = std::lower_bound(std::begin(kMessages), std::end(kMessages), Code,
                                              [](const TMessageRow& r, int32_t code) { return r.code < code; });
    // The search stops at a row even when Code is absent, so the code must be compared as well.
    // 1209 lands on 1210 and fails here, and any code above 4310 reaches the end of the table.
    // Either way the result is error 999998 from "GetMessage()", with Code printed in at least six
    // digits (1209 becomes "001209").
    if (row == std::end(kMessages) || row->code != Code)
        return rtl::New<TkelERMessage>(
            "GetMessage()", 999998,
            rtl::Format("Message '%.6d' not found, not able to service caller '%s'.", {Code, Caller + "()"}),
            "No such message");
    // For Code 1205 and Caller "WriteObject", this yields a debug message from "WriteObject()"
    // captioned "Start writing", with the object's name in place of %s.
    return NewMessage(row->kind, Caller + "()", Code, rtl::Format(row->text, Args), row->title);
}

}  // namespace kelSerializeMessages
