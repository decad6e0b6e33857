#pragma once

#include "base/UserInterface.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QSoundEffect;

// The desktop's side of the core's user-interface calls: message boxes
// captioned "Tarn32", one sound player whose new sound cuts off the old one,
// the system beep, and the built-in help.
class QtUserInterface : public UserInterface {
public:
    explicit QtUserInterface(QWidget* parent = nullptr);
    ~QtUserInterface() override;

    void setParentWidget(QWidget* parent) { m_parent = parent; }
    // Who opens the help viewer; until one is set, help requests do nothing.
    void setHelpHandler(std::function<void(int)> handler) { m_help = std::move(handler); }

    void message(std::string_view text) override;
    void notice(std::string_view text) override;
    bool askOkCancel(std::string_view text) override;
    void playSound(const std::string& path) override;
    void beep() override;
    void showHelp(int topic) override;

    static QString caption() { return QStringLiteral("Tarn32"); }

private:
    // The window a box belongs to: the dialog running when it was raised,
    // else the main window.
    QWidget* boxParent() const;

    QPointer<QWidget> m_parent;
    QSoundEffect* m_player = nullptr;
    std::function<void(int)> m_help;
};

// 8-bit texts of the core are Latin-1 bytes.
inline QString fromLatin1(const std::string& s) {
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string toLatin1(const QString& s) {
    QByteArray b = s.toLatin1();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
