#pragma once

#include "display/DisplayFont.h"

#include <QWidget>

// The thin divider between output and input, in the user's text colour.
class CStatusLineWnd : public QWidget {
    Q_OBJECT
public:
    explicit CStatusLineWnd(QWidget* parent = nullptr) : QWidget(parent) {
        setAutoFillBackground(true);
    }
    void SetFont(const LogFont& record) { m_font = record; }
    void SetColour(std::uint32_t foreground) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ColourFromProfile(foreground));
        setPalette(pal);
        update();
    }

private:
    LogFont m_font;
};
