/*
 * Installs, on the first WorldArea constructed, an accessibility factory that gives WorldArea the
 * Client role in place of its usual one.
 */
#include "shell/WorldArea.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Its children stay the widgets inside it, the world windows among them.
class WorldAreaAccessible : public QAccessibleWidget {
public:
    explicit WorldAreaAccessible(QWidget* area) : QAccessibleWidget(area, QAccessible::Client) {}
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Any other class name returns null, leaving the interface to Qt's own factories.
    if (className == QLatin1String("WorldArea") && object && object->isWidgetType())
        return new WorldAreaAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

WorldArea::WorldArea(QWidget* parent) : QMdiArea(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
