#pragma once

#include "display/DisplayFont.h"

#include <QPainter>
#include <QWidget>

// The thin divider between output and input, in the user's text colour.
// While typed text is hidden it carries a short notice saying so.
class CStatusLineWnd : public QWidget {
    Q_OBJECT
public:
    explicit CStatusLineWnd(QWidget* parent = nullptr) : QWidget(parent) {
        setAutoFillBackground(true);
    }
    void SetFont(const LogFont& record) {
        m_font = record;
        update();
    }
    void SetColour(std::uint32_t foreground) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ColourFromProfile(foreground));
        setPalette(pal);
        update();
    }
    void SetBackground(std::uint32_t background) {
        m_textColour = ColourFromProfile(background);
        update();
    }
    // Empty: a plain divider.
    void SetNotice(const QString& notice) {
        m_notice = notice;
        setAccessibleDescription(notice);
        update();
    }
    const QString& Notice() const { return m_notice; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_notice.isEmpty())
            return;
        QPainter p(this);
        p.setFont(FontFromLogFont(m_font));
        p.setPen(m_textColour);
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_notice);
    }

private:
    LogFont m_font;
    QString m_notice;
    QColor m_textColour = Qt::black;
};
