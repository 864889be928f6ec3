// A report definition as read from our XML format (docs/report-format.md):
// page settings, bands in the order they are written, their objects, the
// datasets the definition names or declares, and its variables. Reading checks
// everything that can be checked before data is seen and reports a fault with
// its place: "report definition, line 12, <text>: ...".
#pragma once

#include "ReportExpression.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QImage;

namespace report {

// The newest format version this program reads and writes.
constexpr int kReportFormatVersion = 1;

enum class TBandKind { ReportTitle, PageHeader, PageFooter, MasterData, DetailData, GroupHeader, GroupFooter, ReportSummary };
enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Center, Bottom };
enum class TObjectKind { Text, Line, Rect, Picture };

// Colours are 0xAARRGGBB.
struct TFontSpec {
    std::string Family = "DejaVu Sans";
    double Size = 10;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    uint32_t Color = 0xFF000000;
};

// One object of a band. Positions and sizes are millimetres from the band's
// top left corner; a line runs from (X, Y) to (X2, Y2).
struct TReportObject {
    TObjectKind Kind = TObjectKind::Text;
    std::string Name;
    int SourceLine = 0;
    double X = 0, Y = 0, Width = 0, Height = 0;
    double X2 = 0, Y2 = 0;
    // Text
    TTextTemplate Text;
    std::string DisplayFormat;
    TFontSpec Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool WordWrap = false;
    bool Stretch = false;  // the band grows to show every wrapped line
    // Line and Rect
    double PenWidth = 0.2;  // millimetres; 0 draws no outline
    uint32_t PenColor = 0xFF000000;
    uint32_t FillColor = 0;  // 0: not filled
    // Picture: a fixed image, or an expression that gives the image's bytes
    std::shared_ptr<const QImage> Image;
    TExpression ImageExpression;
};

struct TReportBand {
    TBandKind Kind = TBandKind::MasterData;
    std::string Name;
    int SourceLine = 0;
    double Height = 0;  // millimetres
    std::string DataSet;       // MasterData, DetailData: the dataset iterated; empty: printed once
    TExpression Condition;     // GroupHeader: a new group starts when its value changes
    TExpression Filter;        // DetailData: rows for which it is not true are passed by
    bool KeepTogether = false; // GroupHeader: the group starts on a new page rather than split
    bool StartNewPage = false; // GroupHeader: every group but the first starts a new page
    std::vector<TReportObject> Objects;
};

struct TQueryParam {
    std::string Name;
    TExpression Value;
};

// A dataset entry of the definition: a name the caller supplies a dataset for
// (Sql empty), or a query on the report's connection.
struct TDataSetDecl {
    std::string Name;
    int SourceLine = 0;
    std::string Sql;
    std::vector<TQueryParam> Params;
};

// A component the definition names by its stored class name (a database,
// table or query component of the program's data-access layer): its property
// texts in the order written, and the parameters of a query component, bound
// like those of a <query>.
struct TComponentDecl {
    std::string ClassName;
    std::string Name;
    int SourceLine = 0;
    std::vector<std::pair<std::string, std::string>> Properties;
    std::vector<TQueryParam> Params;
};

struct TVariableDecl {
    std::string Name;
    std::string Expression;
};

struct TPageSettings {
    double Width = 210, Height = 297;  // millimetres, after orientation
    bool Landscape = false;
    double MarginLeft = 10, MarginTop = 10, MarginRight = 10, MarginBottom = 10;
};

// The bands that print for one master band, as indices into Bands: group
// headers outermost first, the master, its detail bands, and the group footers
// innermost first (footer i closes header GroupHeaders.size() - 1 - i).
struct TBandSection {
    std::vector<size_t> GroupHeaders;
    size_t Master = 0;
    std::vector<size_t> Details;
    std::vector<size_t> GroupFooters;
};

struct TReportDefinition {
    int Version = kReportFormatVersion;
    std::string Name;
    TPageSettings Page;
    std::vector<TReportBand> Bands;
    std::vector<TBandSection> Sections;  // in the order they print
    std::vector<TDataSetDecl> DataSets;
    std::vector<TComponentDecl> Components;  // in the order written
    std::vector<TVariableDecl> Variables;

    // Whether any text, condition, filter or parameter reads the one-part name
    // UpperName ("TOTALPAGES#").
    bool UsesName(std::string_view UpperName) const;
};

// Reads a definition; raises EReportError with the element and line of the
// first fault.
TReportDefinition ReadReportDefinition(std::string_view Xml);

}  // namespace report
