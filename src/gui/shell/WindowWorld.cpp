/*
 * Keeps, for each world window, a weak link to the world it was last connected to, held in a named
 * child QObject of the view. WindowWorld prefers the view's current world, then the remembered
 * one, and checks each against the document's world list, so a world no longer in the list is not
 * returned.
 */
#include "shell/WindowWorld.h"

#include "display/CMudView.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <QObject>

namespace {

// Rides on the window as a child, so it goes with it. Weak: a world deleted
// from the list is not kept alive for it.
class LastWorld : public QObject {
public:
    explicit LastWorld(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("tarnLastWorld"));
    }
    std::weak_ptr<CWorld> world;
};

// Searches direct children by object name; RememberWindowWorld creates a LastWorld only when this
// finds none, so a view has at most one.
LastWorld* lastWorldOf(const CMudView& view) {
    for (QObject* child : view.children())
        if (child->objectName() == QLatin1String("tarnLastWorld"))
            return static_cast<LastWorld*>(child);
    return nullptr;
}

bool holds(const CMudDoc& doc, const CWorld* world) {
    for (const auto& w : doc.m_worlds)
        if (w.get() == world)
            return true;
    return false;
}

} // namespace

const CWorld* WindowWorld(const CMudView& view, const CMudDoc& doc) {
    if (const CWorld* current = view.currentWorld(); current && holds(doc, current))
        return current;
    if (LastWorld* last = lastWorldOf(view)) {
        const std::shared_ptr<CWorld> world = last->world.lock();
        if (world && holds(doc, world.get()))
            return world.get();
    }
    return nullptr;
}

void RememberWindowWorld(CMudView& view, const CWorld* world, const CMudDoc& doc) {
    // The weak link is taken from the document's own shared_ptr; a world the document does not
    // hold leaves any earlier link unchanged.
    for (const auto& w : doc.m_worlds) {
        if (w.get() != world)
            continue;
        LastWorld* last = lastWorldOf(view);
        if (!last)
            last = new LastWorld(&view);
        last->world = w;
        return;
    }
}
