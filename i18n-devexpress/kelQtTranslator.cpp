/*
 * Filters Qt's requests before the wrapped translator sees them. An empty QString, which Qt reads
 * as no translation, answers a null or empty source, a context IsUserContext rejects (null
 * included), or a call off the application's thread. Any exception from the translator ends in
 * that same empty answer.
 */
#include "kelQtTranslator.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>

TkelQtTranslator::TkelQtTranslator(IkelTranslator* Translator, QObject* Parent)
    : QTranslator(Parent), FTranslator(Translator)
{
}

bool TkelQtTranslator::IsUserContext(const char* Context)
{
    // The layout direction and the names of keys in shortcuts.
    static const char* const kPassedBy[] = {"QGuiApplication", "QShortcut", "QKeySequence", "QKeySequenceEdit"};
    if (!Context)
        return false;
    for (const char* passed : kPassedBy)
        if (std::strcmp(Context, passed) == 0)
            return false;
    return true;
}

QString TkelQtTranslator::translate(const char* Context, const char* SourceText, const char*, int) const
{
    if (!SourceText || !*SourceText || !IsUserContext(Context))
        return {};
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return {};
    const std::string source(SourceText);
    try {
        const std::string translation = FTranslator->Translate(source);
        // An unchanged text also answers empty, so Qt keeps its own text.
        return translation == source ? QString() : QString::fromStdString(translation);
    } catch (...) {
        // Qt's own code asked: an exception must not pass through it.
        return {};
    }
}
