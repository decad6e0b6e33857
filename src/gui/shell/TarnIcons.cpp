/*
 * Hands out the program's built-in SVG artwork by resource path. Each function that builds a path
 * first calls initIconResources, which registers the compiled-in resources once, so callers need
 * no start-up step of their own. The toolbar name list is a separate static that holds names only
 * and registers nothing.
 */
#include "shell/TarnIcons.h"

#include <QFile>
#include <QStringList>

// Resources compiled into a static library are only linked in when something
// refers to them; this is that reference.
static void initIconResources() {
    // A function-local static runs its lambda once, even with several first callers at the same
    // time, so later calls cost only a check.
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

QString appIconPath() {
    initIconResources();
    return QStringLiteral(":/icons/tarn32.svg");
}

QIcon appIcon() {
    return QIcon(appIconPath());
}

const QStringList& toolbarIconNames() {
    static const QStringList names = {
        QStringLiteral("connect"),    QStringLiteral("disconnect"),
        QStringLiteral("pause"),      QStringLiteral("new-window"),
        QStringLiteral("world-list"), QStringLiteral("screen-wrap"),
        QStringLiteral("font"),       QStringLiteral("color"),
        QStringLiteral("aliases"),    QStringLiteral("macros"),
        QStringLiteral("triggers"),   QStringLiteral("sound-settings"),
        QStringLiteral("logging"),    QStringLiteral("about"),
    };
    return names;
}

QIcon toolbarIcon(const QString& name) {
    initIconResources();
    QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    // Checking for the file first turns an unknown name, such as "paste", into a null QIcon rather
    // than an icon whose file is missing.
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}
