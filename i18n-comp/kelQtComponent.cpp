#include "kelQtComponent.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QWizard>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The owned components of one object, kept while the translator walks them:
// it reads the count, then each component in turn, reading the count again on
// every round. A list holds while such a walk is under way (some but not all
// of its components were asked for), its object lives, keeps its number of
// children and every component in it lives; any other reading of the count
// collects the list afresh, so that a walk always starts from the object as
// it is now (components added or named since, also inside unnamed
// containers, included) and a walk's last reading sees what the walk added.
struct TOwned {
    QPointer<QObject> Object;
    qsizetype ChildCount = 0;
    std::vector<QPointer<QObject>> Components;
    size_t NextIndex = 0;  // one past the component asked for last

    bool IsGoodFor(const QObject* Owner) const
    {
        return Object == Owner && ChildCount == Owner->children().size() &&
               std::none_of(Components.begin(), Components.end(), [](const auto& c) { return c.isNull(); });
    }
    bool InWalk() const { return NextIndex > 0 && NextIndex < Components.size(); }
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

std::unordered_map<const QObject*, TOwned>& OwnedCache()
{
    static std::unordered_map<const QObject*, TOwned> cache;
    return cache;
}

TOwned& Collected(QObject* Object)
{
    auto& cache = OwnedCache();
    if (cache.size() > 4096 && !cache.count(Object))
        cache.clear();
    TOwned& entry = cache[Object];
    entry.Object = Object;
    entry.ChildCount = Object->children().size();
    entry.Components.clear();
    entry.NextIndex = 0;
    CollectOwned(Object, entry.Components);
    return entry;
}

// The count: the list of a walk under way, else the list collected afresh.
size_t OwnedCount(QObject* Object)
{
    auto& cache = OwnedCache();
    auto it = cache.find(Object);
    if (it != cache.end() && it->second.InWalk() && it->second.IsGoodFor(Object))
        return it->second.Components.size();
    return Collected(Object).Components.size();
}

QObject* OwnedAt(QObject* Object, size_t Index)
{
    auto& cache = OwnedCache();
    auto it = cache.find(Object);
    TOwned& entry = it != cache.end() && it->second.IsGoodFor(Object) ? it->second : Collected(Object);
    QObject* component = entry.Components.at(Index);
    entry.NextIndex = Index + 1;
    return component;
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
    return static_cast<int32_t>(OwnedCount(Of(Object)));
}

TkelComponent QtComponents(void* Object, int32_t Index)
{
    return QtComponent(OwnedAt(Of(Object), static_cast<size_t>(Index)));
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
