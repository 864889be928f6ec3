/*
 * Converts between the editor's byte strings and Qt types. Text goes to QString through
 * rtl::BytesToUtf8 and comes back as UTF-8. Filters are rebuilt for QFileDialog, and font style
 * bits and packed colour values are mapped to and from QFont and QColor.
 */
#include "EdQt.h"

#include "EdSettings.h"
#include "TextCodec.h"

#include <QApplication>
#include <QPalette>

QString Q(const std::string& Text)
{
    return QString::fromStdString(rtl::BytesToUtf8(Text));
}

std::string S(const QString& Text)
{
    return Text.toStdString();
}

QStringList QtFilters(const std::string& Filter)
{
    QStringList parts = Q(Filter).split('|');
    QStringList filters;
    // Parts are taken in description/pattern pairs, and a trailing description with no pattern
    // part is dropped: "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        qsizetype open = description.lastIndexOf(" (");
        if (open >= 0)
            description = description.left(open);
        QStringList patterns;
        for (QString pattern : parts[i + 1].split(';')) {
            pattern = pattern.trimmed();
            patterns << (pattern == "*.*" ? QString("*") : pattern);
        }
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

QFont ToQFont(const TTranslationsFont& Font)
{
    QFont font(Q(Font.Name));
    // A size of zero or less falls back to 8 points.
    font.setPointSize(Font.Size > 0 ? Font.Size : 8);
    font.setBold(Font.Style & 1);
    font.setItalic(Font.Style & 2);
    font.setUnderline(Font.Style & 4);
    font.setStrikeOut(Font.Style & 8);
    return font;
}

void FromQFont(const QFont& Font, TTranslationsFont& Into)
{
    Into.Name = S(Font.family());
    // A pixel-sized font has no point size (pointSize() is -1), and then the previous Size is
    // kept.
    if (Font.pointSize() > 0)
        Into.Size = Font.pointSize();
    Into.Style = static_cast<uint8_t>((Font.bold() ? 1 : 0) | (Font.italic() ? 2 : 0) | (Font.underline() ? 4 : 0) |
                                      (Font.strikeOut() ? 8 : 0));
}

QColor ToQColor(int32_t Color)
{
    if (Color < 0)
        return QApplication::palette().color(QPalette::Text);
    // Colour 0x00E0F2FF gives red 0xFF, green 0xF2, blue 0xE0: the lowest byte is red.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

int32_t FromQColor(const QColor& Color)
{
    return Color.red() | (Color.green() << 8) | (Color.blue() << 16);
}
