/*
 * Turns the small header markup into Qt rich text and shows it in a panel. HtmlToRichText splits
 * the markup into lines, makes each line a div whose left margin comes from a leading IND, and
 * passes the rest through InlineMarkup, which rewrites the B, FONT and IND tags. The panel paints
 * its own colour and image under a translucent label. TwobHtml holds the settings and pushes them
 * into a panel with AssignTo.
 */
#include "un_wobHtml.h"

#include "GuiText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The colour of a FONT COLOR value: the platform's names ("clRed"), else Qt's
// names and "#RRGGBB".
QString ColourName(const QString& Value)
{
    static const std::pair<const char*, const char*> names[] = {
        {"clblack", "#000000"}, {"clmaroon", "#800000"}, {"clgreen", "#008000"}, {"clolive", "#808000"},
        {"clnavy", "#000080"},  {"clpurple", "#800080"}, {"clteal", "#008080"},  {"clgray", "#808080"},
        {"clsilver", "#c0c0c0"}, {"clred", "#ff0000"},   {"cllime", "#00ff00"},  {"clyellow", "#ffff00"},
        {"clblue", "#0000ff"},  {"clfuchsia", "#ff00ff"}, {"claqua", "#00ffff"}, {"clwhite", "#ffffff"},
    };
    // Names are matched after trimming and without regard to case. Anything unknown to both the
    // table and QColor falls back to "#000000".
    const QString key = Value.trimmed().toLower();
    for (const auto& [name, rgb] : names)
        if (key == QLatin1String(name))
            return QString::fromLatin1(rgb);
    const QColor colour = QColor::fromString(Value.trimmed());
    return colour.isValid() ? colour.name() : QStringLiteral("#000000");
}

QString InlineMarkup(const QString& Line)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(B|FONT|IND)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression colour(QStringLiteral("COLOR\\s*=\\s*\"([^\"]*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression indent(QStringLiteral("x\\s*=\\s*\"(\\d{1,4})\""),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    // Text between the matched tags, including any other tags, is copied unchanged.
    auto matches = tag.globalMatch(Line);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += Line.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toUpper();
        if (name == QLatin1String("B")) {
            out += closing ? QStringLiteral("</b>") : QStringLiteral("<b>");
        } else if (name == QLatin1String("FONT")) {
            if (closing) {
                out += QStringLiteral("</span>");
            } else {
                const QRegularExpressionMatch c = colour.match(match.captured(3));
                // A FONT without a COLOR attribute still opens a span, so its closing tag stays
                // balanced.
                out += QStringLiteral("<span style=\"color:%1\">").arg(c.hasMatch() ? ColourName(c.captured(1))
                                                                                   : QStringLiteral("inherit"));
            }
        } else if (!closing) {
            // An indent inside a line moves the text on.
            const QRegularExpressionMatch x = indent.match(match.captured(3));
            // Four pixels become one non-breaking space, so x="20" gives 5 spaces. A closing IND
            // adds nothing, and a value of more than four digits does not match, giving no indent.
            const int pixels = x.hasMatch() ? x.captured(1).toInt() : 0;
            out += QStringLiteral("&nbsp;").repeated(pixels / 4);
        }
    }
    out += Line.mid(at);
    return out;
}

}  // namespace

QString HtmlToRichText(const QString& Markup)
{
    static const QRegularExpression lineBreak(QStringLiteral("<BR\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression leading(QStringLiteral("^<IND\\s+x\\s*=\\s*\"(\\d{1,4})\"\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString html;
    // For example, "a<BR><BR>" splits into "a", "" and "". The loop below then removes the
    // trailing empty lines, keeping at least one line.
    QStringList lines = Markup.split(lineBreak);
    // Empty lines at the end take no room.
    while (lines.size() > 1 && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = leading.match(line);
        const QString text = match.hasMatch() ? line.mid(match.capturedLength()) : line;
        const QString margin = match.hasMatch() ? match.captured(1) : QStringLiteral("0");
        const QString body = InlineMarkup(text);
        // An empty line still gets a non-breaking space, so its div keeps a line's height.
        html += QStringLiteral("<div style=\"margin-left:%1px\">%2</div>").arg(margin, body.isEmpty() ? "&nbsp;" : body);
    }
    return html;
}

// ---------------------------------------------------------------- panel

TwobHtmlPanel::TwobHtmlPanel(QWidget* Parent) : QFrame(Parent), FColor(Qt::white), FUrlColor(Qt::blue), FLabel(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    // These margins total 4 pixels vertically, which is what Fit adds to the label's height.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(FLabel);
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FLabel->setWordWrap(true);
    // The label is transparent, so the colour and image painted by the panel show through.
    FLabel->setAttribute(Qt::WA_TranslucentBackground);
}

void TwobHtmlPanel::SetText(const QString& Markup)
{
    FText = Markup;
    FLabel->setText(HtmlToRichText(Markup));
    Fit();
}

void TwobHtmlPanel::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

void TwobHtmlPanel::SetBackgroundImage(const QImage& Value)
{
    FImage = Value;
    update();
}

void TwobHtmlPanel::SetBackgroundPosition(TBackgroundPosition Value)
{
    FPosition = Value;
    update();
}

void TwobHtmlPanel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    Fit();
}

void TwobHtmlPanel::Fit()
{
    // Fit does nothing until AutoSize is on.
    if (FAutoSize)
        setFixedHeight(FLabel->sizeHint().height() + 4);
}

void TwobHtmlPanel::paintEvent(QPaintEvent* Event)
{
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    if (!FImage.isNull()) {
        const QSize size = FImage.size();
        switch (FPosition) {
        case bpTopLeft: painter.drawImage(QPoint(0, 0), FImage); break;
        // Image positions are worked out from the panel's size. For example, a 50-pixel-wide image
        // on a 200-pixel panel starts at x = 150. When the image is larger than the panel, the
        // offsets go negative and the image is cropped.
        case bpTopRight: painter.drawImage(QPoint(width() - size.width(), 0), FImage); break;
        case bpBottomLeft: painter.drawImage(QPoint(0, height() - size.height()), FImage); break;
        case bpBottomRight: painter.drawImage(QPoint(width() - size.width(), height() - size.height()), FImage); break;
        case bpCenter: painter.drawImage(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), FImage); break;
        case bpTiled: painter.drawTiledPixmap(rect(), QPixmap::fromImage(FImage)); break;
        case bpStretched: painter.drawImage(rect(), FImage); break;
        }
    }
    // The painter is ended before QFrame paints, so the frame is drawn over the background with
    // its own painter.
    painter.end();
    QFrame::paintEvent(Event);
}

// ---------------------------------------------------------------- TwobHtml

void TwobHtml::SetHtml(const std::string& Value)
{
    FHtml = Value;
    // An empty text hides the panel on the next AssignTo.
    Show = !Value.empty();
}

void TwobHtml::AssignTo(TwobHtmlPanel* Panel)
{
    Panel->SetText(QtStr(FHtml));
    // The image is cleared first, so a missing or failed resource leaves no image from an earlier
    // call.
    BackgroundImage = QImage();
    if (!BackgroundImageResource.empty())
        BackgroundImage.load(QStringLiteral(":/") + QtStr(BackgroundImageResource));
    Panel->SetBackgroundImage(BackgroundImage);
    Panel->SetUrlColor(ToQColor(UrlColor));
    Panel->SetBackgroundPosition(BackgroundPosition);
    Panel->SetColor(ToQColor(BackgroundColor));
    Panel->setVisible(Show);
    // This comes last, so the height fits the text set above even when AutoSize was off during
    // SetText.
    Panel->SetAutoSize(true);
}
