#pragma once

#include "display/DisplayFont.h"

#include <algorithm>

#include <QIcon>
#include <QPainter>
#include <QWidget>

// The thin divider between output and input, in the user's text colour.
// While typed text is hidden it carries a short notice saying so; while the
// link is secure, a lock and the TLS version at its right end. With either
// it is one line high.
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
    // The TLS version of a secure link ("TLS 1.3"); empty: not secure.
    void SetSecure(const QString& protocol) {
        m_secure = protocol;
        setAccessibleDescription(m_notice);
        // A reader hears the word; the lock is for the eye.
        setAccessibleName(protocol.isEmpty() ? QString()
                                             : QStringLiteral("Secure connection, ") + protocol);
        update();
    }
    bool IsSecure() const { return !m_secure.isEmpty(); }
    const QString& SecureProtocol() const { return m_secure; }
    // Whether the divider is a line high rather than a thin rule.
    bool IsTall() const { return !m_notice.isEmpty() || IsSecure(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!IsTall())
            return;
        QPainter p(this);
        p.setFont(FontFromLogFont(m_font));
        p.setPen(m_textColour);
        QRect text = rect().adjusted(4, 0, -4, 0);
        if (IsSecure()) {
            const int side = std::max(8, height() - 4);
            const QString label = QStringLiteral("Secure ") + m_secure;
            const int labelWidth = p.fontMetrics().horizontalAdvance(label);
            const QRect icon(text.right() - labelWidth - side - 4, (height() - side) / 2, side,
                             side);
            QIcon(QStringLiteral(":/icons/secure.svg")).paint(&p, icon);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, label);
            text.setRight(icon.left() - 8);
        }
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, m_notice);
    }

private:
    LogFont m_font;
    QString m_notice;
    QString m_secure;
    QColor m_textColour = Qt::black;
};
