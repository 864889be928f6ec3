// The bridge that sends the user texts of Qt itself (button boxes, the edit
// controls' context menus, the stock dialogs) through our translator.
//
// Install it with QCoreApplication::installTranslator once the translator's
// region is loaded, and remove it before the translator is freed: it holds the
// translator without owning it. Contexts that are not user text (the layout
// direction, key names) are passed by, as are requests from other threads
// than the application's (the translator is used from one thread); a text
// the translator leaves as it is, is left to Qt.
#pragma once

#include "kelTranslator.h"

#include <QTranslator>

class TkelQtTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit TkelQtTranslator(IkelTranslator* Translator, QObject* Parent = nullptr);

    QString translate(const char* Context, const char* SourceText, const char* Disambiguation = nullptr,
                      int N = -1) const override;
    bool isEmpty() const override { return false; }

    // Whether texts of Context are user text that goes to the translator.
    static bool IsUserContext(const char* Context);

private:
    IkelTranslator* FTranslator;
};
