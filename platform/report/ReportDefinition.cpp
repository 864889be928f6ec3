/*
 * Reads a report definition written as XML into a TReportDefinition, checking every element and
 * attribute on the way and stopping at the first fault with an EReportError that gives the line
 * and the element. Reader keeps the source text only to turn a node's byte offset into a line
 * number. Run parses the whole text with pugixml, checks the root and its format, and hands the
 * children to ReadVariables, ReadDataSets and ReadPage. ReadPage reads the paper and the bands,
 * each band reads its objects, and BuildSections then groups the bands' indices into sections.
 * UsesName later tells whether any expression in the result reads a given name.
 */
#include "ReportDefinition.h"

#include "SysUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

namespace report {

namespace {

// Bounds on what a definition may ask for, so that a damaged or hostile file
// cannot make the engine allocate or lay out without limit.
constexpr double kMaxMillimetres = 10000;
constexpr double kMaxFontSize = 1000;
// The limit counts the Base64 text as written, before it is decoded, so an oversized picture is
// refused before any decoding work is done.
constexpr size_t kMaxPictureText = 16 * 1024 * 1024;

// The reader is built for a single call of Run and is used only inside ReadReportDefinition. All
// of its helpers are const, so the definition being built is passed to them explicitly.
class Reader {
public:
    explicit Reader(std::string_view Xml) : FXml(Xml) {}

    TReportDefinition Run();

private:
    // This is a view and not a copy, so the caller's text must outlive the Reader;
    // ReadReportDefinition guarantees this by using the Reader only within its own call.
    std::string_view FXml;

    // The line number is one plus the count of newlines before the node's offset. A negative
    // offset counts as the start of the text, and an offset past the end counts as the end, so the
    // result is always at least 1.
    int LineOf(const pugi::xml_node& Node) const
    {
        auto offset = static_cast<size_t>(std::max<ptrdiff_t>(Node.offset_debug(), 0));
        offset = std::min(offset, FXml.size());
        return 1 + static_cast<int>(std::count(FXml.begin(), FXml.begin() + static_cast<ptrdiff_t>(offset), '\n'));
    }

    [[noreturn]] void Fail(const pugi::xml_node& Node, const std::string& What) const
    {
        throw EReportError("report definition, line " + std::to_string(LineOf(Node)) + ", <" + Node.name() +
                           ">: " + What);
    }

    // Attribute names are compared exactly, with case counting. An empty list refuses every
    // attribute, which is how <variables> and <sql> are kept bare.
    void CheckAttributes(const pugi::xml_node& Node, std::initializer_list<std::string_view> Allowed) const
    {
        for (const pugi::xml_attribute& a : Node.attributes())
            if (std::find(Allowed.begin(), Allowed.end(), std::string_view(a.name())) == Allowed.end())
                Fail(Node, std::string("unknown attribute '") + a.name() + "'");
    }

    // Only element children are refused, so text content, comments and whitespace inside the node
    // are still allowed. This matters for <sql> and <property>, whose text is their value.
    void CheckNoChildren(const pugi::xml_node& Node) const
    {
        for (const pugi::xml_node& child : Node.children())
            if (child.type() == pugi::node_element)
                Fail(child, "not allowed inside <" + std::string(Node.name()) + ">");
    }

    std::string Required(const pugi::xml_node& Node, const char* Name) const
    {
        pugi::xml_attribute a = Node.attribute(Name);
        // An attribute that is present but empty counts as missing, so name="" fails just as an
        // absent name does.
        if (!a || !*a.value())
            Fail(Node, std::string("attribute '") + Name + "' is missing");
        return a.value();
    }

    // An absent attribute yields Default without any range check. A present one must be a whole
    // finite number after trimming. For example, " 12.5 " reads as 12.5, but "12mm" fails because
    // from_chars stops before "mm", and "inf" fails the isfinite test.
    double Number(const pugi::xml_node& Node, const char* Name, double Default, double Min, double Max) const
    {
        pugi::xml_attribute a = Node.attribute(Name);
        if (!a)
            return Default;
        std::string text = rtl::Trim(a.value());
        double value = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
            Fail(Node, std::string("attribute '") + Name + "': '" + a.value() + "' is no number");
        if (value < Min || value > Max)
            Fail(Node, std::string("attribute '") + Name + "': " + text + " is outside " + rtl::FloatToStr(Min) +
                           " to " + rtl::FloatToStr(Max));
        return value;
    }

    double Length(const pugi::xml_node& Node, const char* Name, double Default = 0) const
    {
        return Number(Node, Name, Default, 0, kMaxMillimetres);
    }

    double Position(const pugi::xml_node& Node, const char* Name) const
    {
        return Number(Node, Name, 0, -kMaxMillimetres, kMaxMillimetres);
    }

    // Only the exact texts "true", "1", "false" and "0" are accepted, with case counting. "True"
    // or "yes" fails, and an absent attribute means false.
    bool Flag(const pugi::xml_node& Node, const char* Name) const
    {
        pugi::xml_attribute a = Node.attribute(Name);
        if (!a)
            return false;
        std::string v = a.value();
        if (v == "true" || v == "1")
            return true;
        if (v == "false" || v == "0")
            return false;
        Fail(Node, std::string("attribute '") + Name + "': '" + v + "' is neither true nor false");
    }

    // This accepts "#" followed by six or eight hex digits. The six-digit form gets a fully opaque
    // alpha byte, so "#336699" reads as 0xFF336699, while "#80336699" is kept exactly as written.
    // A length of 7 or 9 that holds a non-hex character fails, because from_chars must reach the
    // end of the text.
    uint32_t Colour(const pugi::xml_node& Node, const char* Name, uint32_t Default) const
    {
        pugi::xml_attribute a = Node.attribute(Name);
        if (!a)
            return Default;
        std::string_view v = a.value();
        uint32_t value = 0;
        bool shaped = (v.size() == 7 || v.size() == 9) && v[0] == '#';
        auto result = shaped ? std::from_chars(v.data() + 1, v.data() + v.size(), value, 16) : std::from_chars_result{};
        if (!shaped || result.ec != std::errc() || result.ptr != v.data() + v.size())
            Fail(Node, std::string("attribute '") + Name + "': '" + std::string(v) + "' is no colour (#RRGGBB or #AARRGGBB)");
        return v.size() == 7 ? value | 0xFF000000u : value;
    }

    // Choices are matched without regard to case, and the first match wins. On failure the message
    // lists every accepted text in the order given, for example "is not one of left, center,
    // right".
    template <class E>
    E Choice(const pugi::xml_node& Node, const char* Name, E Default,
             std::initializer_list<std::pair<std::string_view, E>> Choices) const
    {
        pugi::xml_attribute a = Node.attribute(Name);
        if (!a)
            return Default;
        for (const auto& [text, value] : Choices)
            if (rtl::SameText(text, a.value()))
                return value;
        std::string list;
        for (const auto& choice : Choices)
            list += (list.empty() ? "" : ", ") + std::string(choice.first);
        Fail(Node, std::string("attribute '") + Name + "': '" + a.value() + "' is not one of " + list);
    }

    // An absent attribute is passed on as pugixml's empty value. A parse error is rethrown through
    // Fail, so it also carries the line and the element.
    TExpression Expression(const pugi::xml_node& Node, const char* Name) const
    {
        try {
            return TExpression::Parse(Node.attribute(Name).value());
        } catch (const EReportError& e) {
            Fail(Node, e.Message());
        }
    }

    void ReadVariables(const pugi::xml_node& Node, TReportDefinition& Def) const;
    void ReadDataSets(const pugi::xml_node& Node, TReportDefinition& Def) const;
    void ReadComponent(const pugi::xml_node& Node, TReportDefinition& Def) const;
    TQueryParam ReadParam(const pugi::xml_node& Node) const;
    void CheckNewDataSetName(const pugi::xml_node& Node, const TReportDefinition& Def, const std::string& Name) const;
    void ReadPage(const pugi::xml_node& Node, TReportDefinition& Def) const;
    TReportBand ReadBand(const pugi::xml_node& Node) const;
    TReportObject ReadObject(const pugi::xml_node& Node) const;
    void ReadText(const pugi::xml_node& Node, TReportObject& Obj) const;
    void ReadPicture(const pugi::xml_node& Node, TReportObject& Obj) const;
    void BuildSections(const pugi::xml_node& Page, TReportDefinition& Def) const;
};

TReportDefinition Reader::Run()
{
    pugi::xml_document doc;
    // The text is read as UTF-8 whatever its declaration says. A parse failure is reported from
    // pugixml's own offset, because there is no node yet to take a line from.
    pugi::xml_parse_result parsed = doc.load_buffer(FXml.data(), FXml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        size_t offset = std::min(static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)), FXml.size());
        int line = 1 + static_cast<int>(std::count(FXml.begin(), FXml.begin() + static_cast<ptrdiff_t>(offset), '\n'));
        throw EReportError("report definition, line " + std::to_string(line) + ": " + parsed.description());
    }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "report")
        Fail(root, "the root element must be <report>");
    CheckAttributes(root, {"format", "name"});
    TReportDefinition def;
    // The default of -1 marks a missing format, since any written value must lie between -1 and
    // 1e9. A fractional format is truncated toward zero by the cast, so format="1.9" reads as 1.
    def.Version = static_cast<int>(Number(root, "format", -1, -1, 1e9));
    if (def.Version < 0)
        Fail(root, "attribute 'format' is missing");
    if (def.Version > kReportFormatVersion)
        Fail(root, "format " + std::to_string(def.Version) + " is newer than this program reads (" +
                       std::to_string(kReportFormatVersion) + ")");
    def.Name = root.attribute("name").value();
    bool hasPage = false;
    // Several <variables> or <datasets> elements may appear, in any order; each one appends to the
    // definition. Only <page> is limited to one.
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view name = child.name();
        if (name == "variables")
            ReadVariables(child, def);
        else if (name == "datasets")
            ReadDataSets(child, def);
        else if (name == "page" && !hasPage) {
            ReadPage(child, def);
            hasPage = true;
        } else if (name == "page")
            Fail(child, "a report has one page");
        else
            Fail(child, "unknown element");
    }
    if (!hasPage)
        Fail(root, "<page> is missing");
    return def;
}

void Reader::ReadVariables(const pugi::xml_node& Node, TReportDefinition& Def) const
{
    CheckAttributes(Node, {});
    for (const pugi::xml_node& child : Node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) != "variable")
            Fail(child, "unknown element");
        CheckAttributes(child, {"name", "expr"});
        CheckNoChildren(child);
        // The expression is parsed only to report a syntax error with its line here. The
        // definition stores the raw text, not the parsed expression.
        Expression(child, "expr");  // checked here, parsed again when the report sets it
        // Duplicate variable names are not checked here, so two entries with the same name both
        // stay in the list.
        Def.Variables.push_back({Required(child, "name"), child.attribute("expr").value()});
    }
}

void Reader::ReadDataSets(const pugi::xml_node& Node, TReportDefinition& Def) const
{
    CheckAttributes(Node, {});
    for (const pugi::xml_node& child : Node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        std::string_view kind = child.name();
        if (kind == "component") {
            ReadComponent(child, Def);
            continue;
        }
        // A <dataset> is only a name that the program fills in later. A <query> carries its SQL
        // and parameters, and a <component> goes to ReadComponent.
        if (kind != "dataset" && kind != "query")
            Fail(child, "unknown element");
        CheckAttributes(child, {"name"});
        TDataSetDecl decl;
        decl.Name = Required(child, "name");
        decl.SourceLine = LineOf(child);
        // This runs before the entry is added, so the name is compared only with the entries read
        // earlier, from every <datasets> element so far.
        CheckNewDataSetName(child, Def, decl.Name);
        if (kind == "dataset") {
            CheckNoChildren(child);
            Def.DataSets.push_back(std::move(decl));
            continue;
        }
        for (const pugi::xml_node& part : child.children()) {
            if (part.type() != pugi::node_element)
                continue;
            std::string_view name = part.name();
            if (name == "sql") {
                CheckAttributes(part, {});
                CheckNoChildren(part);
                // If more than one <sql> appears, the last one read replaces the earlier ones.
                decl.Sql = part.text().get();
            } else if (name == "param") {
                decl.Params.push_back(ReadParam(part));
            } else
                Fail(part, "unknown element");
        }
        // A query whose SQL is only whitespace is refused just like one with no <sql> at all.
        if (rtl::Trim(decl.Sql).empty())
            Fail(child, "<sql> is missing or empty");
        Def.DataSets.push_back(std::move(decl));
    }
}

TQueryParam Reader::ReadParam(const pugi::xml_node& Node) const
{
    CheckAttributes(Node, {"name", "expr"});
    CheckNoChildren(Node);
    return {Required(Node, "name"), Expression(Node, "expr")};
}

// Names are compared without regard to case, across both the plain datasets and the components,
// because both kinds share one name list.
void Reader::CheckNewDataSetName(const pugi::xml_node& Node, const TReportDefinition& Def,
                                 const std::string& Name) const
{
    for (const TDataSetDecl& other : Def.DataSets)
        if (rtl::SameText(other.Name, Name))
            Fail(Node, "dataset '" + Name + "' is declared twice");
    for (const TComponentDecl& other : Def.Components)
        if (rtl::SameText(other.Name, Name))
            Fail(Node, "dataset '" + Name + "' is declared twice");
}

// The class name is not looked up here. Properties are kept as name and text pairs in the order
// written, and duplicates stay as separate pairs.
void Reader::ReadComponent(const pugi::xml_node& Node, TReportDefinition& Def) const
{
    CheckAttributes(Node, {"class", "name"});
    TComponentDecl decl;
    decl.ClassName = Required(Node, "class");
    decl.Name = Required(Node, "name");
    decl.SourceLine = LineOf(Node);
    CheckNewDataSetName(Node, Def, decl.Name);
    for (const pugi::xml_node& part : Node.children()) {
        if (part.type() != pugi::node_element)
            continue;
        std::string_view name = part.name();
        if (name == "property") {
            CheckAttributes(part, {"name"});
            CheckNoChildren(part);
            decl.Properties.emplace_back(Required(part, "name"), part.text().get());
        } else if (name == "param") {
            decl.Params.push_back(ReadParam(part));
        } else
            Fail(part, "unknown element");
    }
    Def.Components.push_back(std::move(decl));
}

void Reader::ReadPage(const pugi::xml_node& Node, TReportDefinition& Def) const
{
    CheckAttributes(Node, {"paper", "orientation", "width", "height", "margins"});
    struct Paper {
        double W, H;
    };
    // The paper gives only the default width and height, A4 when the attribute is absent. An
    // explicit width or height overrides it, and each must be at least 10 mm.
    Paper paper = Choice<Paper>(Node, "paper", Paper{210, 297},
                                {{"A3", {297, 420}}, {"A4", {210, 297}}, {"A5", {148, 210}},
                                 {"Letter", {215.9, 279.4}}, {"Legal", {215.9, 355.6}}});
    TPageSettings& page = Def.Page;
    page.Width = Number(Node, "width", paper.W, 10, kMaxMillimetres);
    page.Height = Number(Node, "height", paper.H, 10, kMaxMillimetres);
    page.Landscape = Choice<bool>(Node, "orientation", false, {{"portrait", false}, {"landscape", true}});
    // The swap comes after any explicit width and height, so landscape turns them too. For
    // example, A4 landscape gives a page 297 wide and 210 high.
    if (page.Landscape)
        std::swap(page.Width, page.Height);
    if (pugi::xml_attribute m = Node.attribute("margins")) {
        std::vector<std::string> parts;
        // The margins text is split on spaces, and empty pieces are skipped, so runs of spaces and
        // a leading or trailing space are harmless. For example, "10  15 10 15" yields four parts.
        for (std::string_view rest = m.value(); !rest.empty();) {
            size_t space = rest.find(' ');
            if (space != 0)
                parts.emplace_back(rest.substr(0, space));
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        }
        double values[4] = {};
        for (size_t i = 0; i < parts.size() && i < 4; ++i) {
            auto r = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), values[i]);
            // A bad or negative value, or NaN (which fails the >= test), clears the parts list.
            // That ends the loop and forces the failure below. Five or more values also fail,
            // because the count is not four.
            if (r.ec != std::errc() || r.ptr != parts[i].data() + parts[i].size() || !(values[i] >= 0))
                parts.clear();
        }
        if (parts.size() != 4)
            Fail(Node, std::string("attribute 'margins': '") + m.value() + "' is not four lengths (left top right bottom)");
        page.MarginLeft = values[0], page.MarginTop = values[1], page.MarginRight = values[2], page.MarginBottom = values[3];
    }
    // This check also covers the margin defaults when the attribute is absent, and it is made
    // against the page size after any landscape swap.
    if (page.MarginLeft + page.MarginRight >= page.Width || page.MarginTop + page.MarginBottom >= page.Height)
        Fail(Node, "the margins leave no room on the page");
    for (const pugi::xml_node& child : Node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::string_view(child.name()) != "band")
            Fail(child, "unknown element");
        Def.Bands.push_back(ReadBand(child));
    }
    // Def.Bands now holds the bands in document order, with the same indices that BuildSections
    // builds again from the <band> nodes.
    BuildSections(Node, Def);
}

TReportBand Reader::ReadBand(const pugi::xml_node& Node) const
{
    CheckAttributes(Node, {"kind", "name", "height", "dataset", "condition", "filter", "keeptogether", "startnewpage"});
    TReportBand band;
    band.SourceLine = LineOf(Node);
    // The kind is checked here because Choice would quietly fall back to its default of a master
    // band when the attribute is absent.
    if (!Node.attribute("kind"))
        Fail(Node, "attribute 'kind' is missing");
    band.Kind = Choice<TBandKind>(Node, "kind", TBandKind::MasterData,
                                  {{"title", TBandKind::ReportTitle},
                                   {"pageheader", TBandKind::PageHeader},
                                   {"pagefooter", TBandKind::PageFooter},
                                   {"masterdata", TBandKind::MasterData},
                                   {"detaildata", TBandKind::DetailData},
                                   {"groupheader", TBandKind::GroupHeader},
                                   {"groupfooter", TBandKind::GroupFooter},
                                   {"summary", TBandKind::ReportSummary}});
    band.Name = Node.attribute("name").value();
    band.Height = Length(Node, "height");
    band.DataSet = Node.attribute("dataset").value();
    band.Condition = Expression(Node, "condition");
    band.Filter = Expression(Node, "filter");
    band.KeepTogether = Flag(Node, "keeptogether");
    band.StartNewPage = Flag(Node, "startnewpage");
    // These checks tie each attribute to its band kind. A dataset is allowed only on data bands
    // and is required on detail bands. A filter is allowed only on detail bands. A condition is
    // required on group headers, and a condition, keeptogether or startnewpage is allowed only on
    // them.
    bool isData = band.Kind == TBandKind::MasterData || band.Kind == TBandKind::DetailData;
    bool isGroup = band.Kind == TBandKind::GroupHeader;
    if (!isData && !band.DataSet.empty())
        Fail(Node, "only data bands take a dataset");
    if (band.Kind == TBandKind::DetailData && band.DataSet.empty())
        Fail(Node, "a detail band needs a dataset");
    if (band.Kind != TBandKind::DetailData && !band.Filter.Empty())
        Fail(Node, "only detail bands take a filter");
    if (isGroup && band.Condition.Empty())
        Fail(Node, "a group header needs a condition");
    if (!isGroup && (!band.Condition.Empty() || band.KeepTogether || band.StartNewPage))
        Fail(Node, "only group headers take a condition, keeptogether or startnewpage");
    // Every element child is read as an object, so an unknown element fails in ReadObject with its
    // own line.
    for (const pugi::xml_node& child : Node.children())
        if (child.type() == pugi::node_element)
            band.Objects.push_back(ReadObject(child));
    return band;
}

// The name is optional and is taken as written. The kind of the element decides which attributes
// are allowed.
TReportObject Reader::ReadObject(const pugi::xml_node& Node) const
{
    TReportObject obj;
    obj.SourceLine = LineOf(Node);
    obj.Name = Node.attribute("name").value();
    std::string_view kind = Node.name();
    if (kind == "line") {
        CheckAttributes(Node, {"name", "x1", "y1", "x2", "y2", "width", "color"});
        CheckNoChildren(Node);
        obj.Kind = TObjectKind::Line;
        obj.X = Position(Node, "x1"), obj.Y = Position(Node, "y1");
        obj.X2 = Position(Node, "x2"), obj.Y2 = Position(Node, "y2");
        obj.PenWidth = Length(Node, "width", 0.2);
        obj.PenColor = Colour(Node, "color", obj.PenColor);
        // A line has no width or height attributes, so its height is the lower of its two ends.
        // For example, y1=2 and y2=8 give a height of 8.
        obj.Height = std::max(obj.Y, obj.Y2);
        return obj;
    }
    // Text, rect and picture objects share their position and size, which are read before their
    // own attributes are checked.
    if (kind != "text" && kind != "rect" && kind != "picture")
        Fail(Node, "unknown element");
    obj.X = Position(Node, "x"), obj.Y = Position(Node, "y");
    obj.Width = Length(Node, "width"), obj.Height = Length(Node, "height");
    if (kind == "rect") {
        CheckAttributes(Node, {"name", "x", "y", "width", "height", "linewidth", "color", "fill"});
        CheckNoChildren(Node);
        obj.Kind = TObjectKind::Rect;
        obj.PenWidth = Length(Node, "linewidth", 0.2);
        obj.PenColor = Colour(Node, "color", obj.PenColor);
        obj.FillColor = Colour(Node, "fill", 0);
        return obj;
    }
    if (kind == "picture")
        ReadPicture(Node, obj);
    else
        ReadText(Node, obj);
    return obj;
}

void Reader::ReadText(const pugi::xml_node& Node, TReportObject& Obj) const
{
    CheckAttributes(Node, {"name", "x", "y", "width", "height", "font", "size", "bold", "italic", "underline",
                           "color", "align", "valign", "wrap", "stretch", "format"});
    CheckNoChildren(Node);
    Obj.Kind = TObjectKind::Text;
    // An absent font attribute leaves the family at its default. The size must be between 1 and
    // kMaxFontSize.
    if (pugi::xml_attribute font = Node.attribute("font"))
        Obj.Font.Family = font.value();
    Obj.Font.Size = Number(Node, "size", Obj.Font.Size, 1, kMaxFontSize);
    Obj.Font.Bold = Flag(Node, "bold");
    Obj.Font.Italic = Flag(Node, "italic");
    Obj.Font.Underline = Flag(Node, "underline");
    Obj.Font.Color = Colour(Node, "color", Obj.Font.Color);
    Obj.HAlign = Choice<THAlign>(Node, "align", THAlign::Left,
                                 {{"left", THAlign::Left}, {"center", THAlign::Center}, {"right", THAlign::Right}});
    Obj.VAlign = Choice<TVAlign>(Node, "valign", TVAlign::Top,
                                 {{"top", TVAlign::Top}, {"center", TVAlign::Center}, {"bottom", TVAlign::Bottom}});
    Obj.WordWrap = Flag(Node, "wrap");
    Obj.Stretch = Flag(Node, "stretch");
    Obj.DisplayFormat = Node.attribute("format").value();
    try {
        // The element's text is the template. A template error is rethrown through Fail so it
        // carries the line.
        Obj.Text = TTextTemplate::Parse(Node.text().get());
    } catch (const EReportError& e) {
        Fail(Node, e.Message());
    }
}

void Reader::ReadPicture(const pugi::xml_node& Node, TReportObject& Obj) const
{
    CheckAttributes(Node, {"name", "x", "y", "width", "height", "expr"});
    CheckNoChildren(Node);
    Obj.Kind = TObjectKind::Picture;
    Obj.ImageExpression = Expression(Node, "expr");
    std::string_view data = Node.text().get();
    if (data.size() > kMaxPictureText)
        Fail(Node, "the picture is larger than " + std::to_string(kMaxPictureText) + " bytes of text");
    // Exactly one of the two must be given. The picture is either embedded as Base64 text or
    // computed by the expression when the report is laid out.
    if (data.empty() == Obj.ImageExpression.Empty())
        Fail(Node, "a picture takes either Base64 data or an expression, not both or neither");
    if (data.empty())
        return;
    // Any character outside Base64 aborts the decoding, and loadFromData then recognises the image
    // format from its bytes. Either failure is reported as the same fault.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    auto image = std::make_shared<QImage>();
    if (!decoded || !image->loadFromData(*decoded) || image->isNull())
        Fail(Node, "the picture data is no image in Base64");
    Obj.Image = std::move(image);
}

// Bands of data come in sections: group headers (outermost first), one master
// band, its detail bands, then at most as many group footers as there were
// headers (innermost first). Title, page header, page footer and summary
// appear at most once each, outside sections.
void Reader::BuildSections(const pugi::xml_node& Page, TReportDefinition& Def) const
{
    std::vector<pugi::xml_node> nodes;
    for (const pugi::xml_node& child : Page.children("band"))
        nodes.push_back(child);
    // Free means outside any section, Headers means group headers are waiting for their master,
    // and AfterMaster means the details and footers of the last section may follow. For example,
    // groupheader, groupheader, masterdata, detaildata, groupfooter, groupfooter gives one section
    // with headers {0,1}, master 2, details {3} and footers {4,5}.
    enum { Free, Headers, AfterMaster } state = Free;
    // The array is indexed by the integer value of the band kind, and only the four single bands
    // are marked in it.
    bool seen[8] = {};
    TBandSection section;
    for (size_t i = 0; i < Def.Bands.size(); ++i) {
        TBandKind kind = Def.Bands[i].Kind;
        // Once a group header is seen, only further headers or the master may follow it. A title,
        // a detail or a footer in between fails.
        if (state == Headers && kind != TBandKind::GroupHeader && kind != TBandKind::MasterData)
            Fail(nodes[i], "a group header must be followed by a master band");
        switch (kind) {
        case TBandKind::ReportTitle:
        case TBandKind::PageHeader:
        case TBandKind::PageFooter:
        case TBandKind::ReportSummary:
            if (seen[static_cast<int>(kind)])
                Fail(nodes[i], "a report has one band of this kind");
            seen[static_cast<int>(kind)] = true;
            state = Free;
            break;
        case TBandKind::GroupHeader:
            // A header that does not follow another header begins a new section, so headers placed
            // after a master start the next section.
            if (state != Headers)
                section = TBandSection();
            section.GroupHeaders.push_back(i);
            state = Headers;
            break;
        case TBandKind::MasterData:
            if (state != Headers)
                section = TBandSection();
            section.Master = i;
            // The section is copied into the list when its master arrives. Its later details and
            // footers are then added to Def.Sections.back().
            Def.Sections.push_back(section);
            state = AfterMaster;
            break;
        case TBandKind::DetailData:
            // A detail band is refused after a single band or once the section's footers have
            // begun, so details always come before footers.
            if (state != AfterMaster || !Def.Sections.back().GroupFooters.empty())
                Fail(nodes[i], "a detail band must follow its master band");
            Def.Sections.back().Details.push_back(i);
            break;
        case TBandKind::GroupFooter:
            // A section takes no more footers than it has headers. With two headers, a third
            // footer fails.
            if (state != AfterMaster ||
                Def.Sections.back().GroupFooters.size() >= Def.Sections.back().GroupHeaders.size())
                Fail(nodes[i], "a group footer without its group header");
            Def.Sections.back().GroupFooters.push_back(i);
            break;
        }
    }
    // If the last band is a group header, its section never gets a master.
    if (state == Headers)
        Fail(nodes.back(), "a group header must be followed by a master band");
}

// An object reads a name through its text template or through its picture expression.
bool TextUses(const TReportObject& Obj, std::string_view UpperName)
{
    return Obj.Text.UsesName(UpperName) || Obj.ImageExpression.UsesName(UpperName);
}

}  // namespace

// The search covers band conditions, filters, the texts and picture expressions of objects, and
// the parameters of queries. It stops at the first use found.
bool TReportDefinition::UsesName(std::string_view UpperName) const
{
    for (const TReportBand& band : Bands) {
        if (band.Condition.UsesName(UpperName) || band.Filter.UsesName(UpperName))
            return true;
        for (const TReportObject& obj : band.Objects)
            if (TextUses(obj, UpperName))
                return true;
    }
    for (const TDataSetDecl& ds : DataSets)
        for (const TQueryParam& p : ds.Params)
            if (p.Value.UsesName(UpperName))
                return true;
    return false;
}

TReportDefinition ReadReportDefinition(std::string_view Xml)
{
    // The Reader lives only for this call, so the view it keeps of Xml never outlives the caller's
    // text.
    return Reader(Xml).Run();
}

}  // namespace report
