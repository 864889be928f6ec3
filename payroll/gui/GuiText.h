// Where the payroll GUI kit's texts and colours meet Qt: bytes to QString and
// back (bytes that are not UTF-8 are read as Windows-1252), and the platform's
// colour values (0x00BBGGRR, or a system colour) as QColor.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

QString QtStr(const std::string& Text);
std::string StdStr(const QString& Text);

using TColor = int32_t;

// System colours: the platform's values (0x80000000 + the system colour index).
constexpr TColor clActiveCaption = static_cast<TColor>(0x80000002);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clCaptionText = static_cast<TColor>(0x80000009);
constexpr TColor clInactiveCaptionText = static_cast<TColor>(0x80000013);
constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;

// The colour Value stands for; system colours give the colours of a standard
// desktop (the info background a pale yellow, the button face a light grey).
QColor ToQColor(TColor Value);
