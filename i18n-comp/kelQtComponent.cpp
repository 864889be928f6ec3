#include "kelQtComponent.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWizard>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The owned components of one object, kept between calls: the translator
// asks for the count and for each component in turn, and an object's list
// costs a walk over its unnamed descendants. An entry is good while its object
// lives, keeps its number of children and every component in it lives.
struct TOwned {
    QPointer<QObject> Object;
    qsizetype ChildCount = 0;
    std::vector<QPointer<QObject>> Components;

    bool IsGoodFor(const QObject* Owner) const
    {
        return Object == Owner && ChildCount == Owner->children().size() &&
               std::none_of(Components.begin(), Components.end(), [](const auto& c) { return c.isNull(); });
    }
};

// Qt's stock dialogs (file, font, colour, message boxes) build their parts
// with names of their own; those parts are Qt's, not the program's. A wizard
// holds the program's pages.
bool IsStockDialog(const QObject* Object)
{
    return qobject_cast<const QDialog*>(Object) && !qobject_cast<const QWizard*>(Object) &&
           Object->metaObject() != &QDialog::staticMetaObject && Object->metaObject()->className()[0] == 'Q';
}

void CollectOwned(const QObject* Object, std::vector<QPointer<QObject>>& Components)
{
    if (IsStockDialog(Object))
        return;
    for (QObject* child : Object->children()) {
        if (IsQtComponent(child))
            Components.push_back(child);
        else
            CollectOwned(child, Components);
    }
}

const std::vector<QPointer<QObject>>& Owned(QObject* Object)
{
    static std::unordered_map<const QObject*, TOwned> cache;
    auto it = cache.find(Object);
    if (it != cache.end() && it->second.IsGoodFor(Object))
        return it->second.Components;
    if (cache.size() > 4096)
        cache.clear();
    TOwned& entry = cache[Object];
    entry.Object = Object;
    entry.ChildCount = Object->children().size();
    entry.Components.clear();
    CollectOwned(Object, entry.Components);
    return entry.Components;
}

QObject* Of(void* Object)
{
    return static_cast<QObject*>(Object);
}

std::string QtName(void* Object)
{
    return Of(Object)->objectName().toStdString();
}

std::string QtClassName(void* Object)
{
    return Of(Object)->metaObject()->className();
}

TkelComponent QtOwner(void* Object)
{
    for (QObject* parent = Of(Object)->parent(); parent; parent = parent->parent())
        if (IsQtComponent(parent))
            return QtComponent(parent);
    return {};
}

int32_t QtComponentCount(void* Object)
{
    return static_cast<int32_t>(Owned(Of(Object)).size());
}

TkelComponent QtComponents(void* Object, int32_t Index)
{
    return QtComponent(Owned(Of(Object)).at(static_cast<size_t>(Index)));
}

constexpr TkelComponentKind kQtComponentKind{QtName, QtClassName, QtOwner, QtComponentCount, QtComponents};

}  // namespace

const TkelComponentKind& QtComponentKind()
{
    return kQtComponentKind;
}

TkelComponent QtComponent(QObject* Object)
{
    return TkelComponent(Object, kQtComponentKind);
}

QObject* QtObject(TkelComponent Component)
{
    return Component.Kind() == &kQtComponentKind ? Of(Component.Object()) : nullptr;
}

bool IsQtComponent(const QObject* Object)
{
    const QString& name = Object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}
