/*
 * Converts texts between std::string bytes and QString: rtl::BytesToUtf8 on the way in, UTF-8 on
 * the way out. It also turns the platform's colour values into QColor.
 */
#include "GuiText.h"

#include "TextCodec.h"

QString QtStr(const std::string& Text)
{
    return QString::fromStdString(rtl::BytesToUtf8(Text));
}

std::string StdStr(const QString& Text)
{
    return Text.toStdString();
}

QColor ToQColor(TColor Value)
{
    // Only these five system colours have fixed values here.
    switch (static_cast<uint32_t>(Value)) {
    case 0x80000002u: return QColor(0x99, 0xB4, 0xD1);  // active caption
    case 0x80000009u: return QColor(Qt::black);          // caption text
    case 0x8000000Fu: return QColor(0xF0, 0xF0, 0xF0);  // button face
    case 0x80000013u: return QColor(0x43, 0x4E, 0x54);  // inactive caption text
    case 0x80000018u: return QColor(0xFF, 0xFF, 0xE1);  // info background
    default: break;
    }
    // Any other value with the high bit set, such as an unlisted system colour, falls back to
    // black.
    if (Value < 0)
        return QColor(Qt::black);
    // The low byte is red; for example, 0x0000FF gives QColor(255, 0, 0).
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}
