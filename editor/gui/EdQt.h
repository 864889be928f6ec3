// Where the editor's texts meet Qt: bytes to QString and back (bytes that are
// not UTF-8 are read as Windows-1252), file-dialog filters from the
// "description|pattern|description|pattern" form to Qt's, and fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <string>

struct TTranslationsFont;

QString Q(const std::string& Text);
std::string S(const QString& Text);

// "Translation databases (*.tdb)|*.tdb|All files (*.*)|*.*" gives the two Qt
// filters "Translation databases (*.tdb)" and "All files (*)": Qt reads the
// patterns from the parentheses, so those are rewritten from the pattern part.
QStringList QtFilters(const std::string& Filter);

// The font of the settings as a QFont and back; the character set has no Qt
// counterpart and is kept by the caller.
QFont ToQFont(const TTranslationsFont& Font);
void FromQFont(const QFont& Font, TTranslationsFont& Into);
// A platform colour value (red in the lowest byte) as a QColor; system colours
// (negative values) give the palette's text colour.
QColor ToQColor(int32_t Color);
int32_t FromQColor(const QColor& Color);
