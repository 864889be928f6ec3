// The page model: what a prepared report consists of. Layout fills it once;
// the PDF export, the preview and printing all draw from it, so they show the
// same pages. Positions are millimetres from the page's top left corner.
#pragma once

#include "ReportDefinition.h"

#include <memory>
#include <string>
#include <vector>

class QImage;

namespace report {

struct TPageItem {
    TObjectKind Kind = TObjectKind::Text;
    double X = 0, Y = 0, Width = 0, Height = 0;
    double X2 = 0, Y2 = 0;  // Line: the end point
    // Text: the lines as laid out (wrapped to Width when the object wraps)
    std::vector<std::string> Lines;
    double LineHeight = 0;
    const TFontSpec* Font = nullptr;  // lives in the definition the report keeps
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    // Line, Rect
    double PenWidth = 0;
    uint32_t PenColor = 0;
    uint32_t FillColor = 0;
    // Picture
    std::shared_ptr<const QImage> Image;
};

struct TPreparedPage {
    double Width = 210, Height = 297;
    std::vector<TPageItem> Items;
};

// The pages of one or more preparations, with the definitions their items'
// fonts point into (kept alive as long as the pages are).
struct TPreparedPages {
    std::vector<TPreparedPage> Pages;
    std::vector<std::shared_ptr<const TReportDefinition>> Definitions;
};

}  // namespace report
