// The globals form (never shown): the four grid styles that every translation
// grid shares, for the base-region column and the other region columns,
// editable and read-only. ApplyTranslationsFont sets their fonts and colours
// from the settings.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QWidget>

class TGridStyle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QFont Font;
    QColor Color;       // background
    QColor TextColor;
};

class TGlobalsForm : public QWidget {
    Q_OBJECT
public:
    explicit TGlobalsForm(QWidget* Parent = nullptr);
    void ApplyTranslationsFont();

    TGridStyle* cxStyleBaseRegionColumn;
    TGridStyle* cxStyleBaseRegionColumnReadOnly;
    TGridStyle* cxStyleNormalRegionColumn;
    TGridStyle* cxStyleNormalRegionColumnReadOnly;
};
