/*
 * Creates the hidden form's four grid styles as its children, each named after its member.
 * ApplyTranslationsFont recolours all four from the translations font settings whenever it runs.
 */
#include "GlobalsForm.h"

#include "EdGlobals.h"
#include "EdQt.h"
#include "EdSettings.h"

#include <QApplication>
#include <QPalette>

namespace {

// The style is parented to Owner, so Qt deletes it together with the form.
TGridStyle* MakeStyle(QObject* Owner, const char* Name)
{
    auto* style = new TGridStyle(Owner);
    style->setObjectName(Name);
    return style;
}

}  // namespace

TGlobalsForm::TGlobalsForm(QWidget* Parent)
    : QWidget(Parent),
      cxStyleBaseRegionColumn(MakeStyle(this, "cxStyleBaseRegionColumn")),
      cxStyleBaseRegionColumnReadOnly(MakeStyle(this, "cxStyleBaseRegionColumnReadOnly")),
      cxStyleNormalRegionColumn(MakeStyle(this, "cxStyleNormalRegionColumn")),
      cxStyleNormalRegionColumnReadOnly(MakeStyle(this, "cxStyleNormalRegionColumnReadOnly"))
{
    setObjectName("GlobalsForm");
    setWindowTitle("Globals");
}

// Base-region columns have a light cream background (red 255, green 242,
// blue 224), the others the window colour; read-only columns grey text.
void TGlobalsForm::ApplyTranslationsFont()
{
    // GSettings is dereferenced without a check, so it must be set before this runs.
    const TTranslationsFont& settings = GSettings->TranslationsFont;
    QFont font = ToQFont(settings);
    QColor window = QApplication::palette().color(QPalette::Base);
    QColor cream(255, 242, 224);
    struct Row {
        TGridStyle* Style;
        QColor Background;
        bool ReadOnly;
    };
    for (const Row& row : {Row{cxStyleBaseRegionColumn, cream, false}, Row{cxStyleBaseRegionColumnReadOnly, cream, true},
                           Row{cxStyleNormalRegionColumn, window, false},
                           Row{cxStyleNormalRegionColumnReadOnly, window, true}}) {
        row.Style->Font = font;
        row.Style->Color = row.Background;
        // Editable columns use the settings colour; a negative value there gives the palette's
        // text colour through ToQColor.
        row.Style->TextColor = row.ReadOnly ? QColor(Qt::gray) : ToQColor(settings.Color);
    }
}
