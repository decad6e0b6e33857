#pragma once

#include <QMdiArea>

// The area of the main window that holds the world windows. To assistive
// technology it is a plain container that is not announced: a screen reader
// going back to a command line would otherwise say "layered pane" before
// the world window's title every time.
class WorldArea : public QMdiArea {
    Q_OBJECT
public:
    explicit WorldArea(QWidget* parent = nullptr);
};
