#pragma once

// Answers the modal windows a dialog under test opens (name prompts, message
// boxes, file dialogs, nested editors), one scripted action per window, in
// the order they appear. A window that appears when the script is used up is
// recorded as unexpected and closed, so a wrong flow fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

#include <deque>
#include <functional>

class ModalScript : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    explicit ModalScript(QObject* parent = nullptr) : QObject(parent) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    ModalScript& then(Action action) {
        m_actions.push_back(std::move(action));
        return *this;
    }

    // "title: text" of every modal window seen, in order. The text is a
    // message box's text, else the dialog's labels joined by " | ".
    QStringList seen;
    QStringList unexpected;
    bool done() const { return m_actions.empty() && m_running == 0; }

    // Types into the window's first line edit (replacing its text) and
    // presses Enter.
    static Action type(const QString& text) {
        return [text](QWidget* w) {
            auto edits = w->findChildren<QLineEdit*>();
            if (edits.isEmpty())
                return;
            edits.front()->clear();
            QTest::keyClicks(edits.front(), text);
            QTest::keyClick(edits.front(), Qt::Key_Return);
        };
    }
    // Fills the window's line edits in order, then presses Enter.
    static Action fill(const QStringList& texts) {
        return [texts](QWidget* w) {
            auto edits = w->findChildren<QLineEdit*>();
            for (int i = 0; i < texts.size() && i < edits.size(); ++i) {
                edits[i]->clear();
                QTest::keyClicks(edits[i], texts[i]);
            }
            QTest::keyClick(edits.isEmpty() ? w : edits.front(), Qt::Key_Return);
        };
    }
    static Action key(Qt::Key k) {
        return [k](QWidget* w) { QTest::keyClick(w, k); };
    }
    static Action enter() { return key(Qt::Key_Return); }
    static Action escape() { return key(Qt::Key_Escape); }
    // Clicks the visible push button whose text (mnemonic removed) matches.
    static Action click(const QString& text) {
        return [text](QWidget* w) {
            for (auto* b : w->findChildren<QPushButton*>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == text) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        };
    }
    // Runs several actions on the same window, one after the other.
    static Action all(std::vector<Action> actions) {
        return [actions](QWidget* w) {
            for (const auto& a : actions)
                a(w);
        };
    }

    // A script from short words, handy in test tables: "enter", "escape",
    // "type:TEXT", "fill:KEY|TEXT", "click:BUTTON", "line:TEXT" (click a line
    // of the window's list), "dclick:TEXT" (double-click one); several words
    // joined by ';' act on the same window in turn.
    static Action fromWords(const QString& step) {
        if (step.contains(QLatin1Char(';'))) {
            std::vector<Action> parts;
            for (const auto& part : step.split(QLatin1Char(';')))
                parts.push_back(fromWords(part));
            return all(parts);
        }
        if (step.startsWith(QStringLiteral("line:")) ||
            step.startsWith(QStringLiteral("dclick:"))) {
            const bool twice = step.startsWith(QStringLiteral("dclick:"));
            const QString text = step.mid(step.indexOf(QLatin1Char(':')) + 1);
            return [twice, text](QWidget* w) {
                auto* list = w->findChild<QListWidget*>();
                const auto items =
                    list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>{};
                if (items.isEmpty())
                    return;
                const QPoint at = list->visualItemRect(items.front()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
                if (twice)
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            };
        }
        if (step == QStringLiteral("enter"))
            return enter();
        if (step == QStringLiteral("escape"))
            return escape();
        if (step.startsWith(QStringLiteral("type:")))
            return type(step.mid(5));
        if (step.startsWith(QStringLiteral("fill:")))
            return fill(step.mid(5).split(QLatin1Char('|')));
        if (step.startsWith(QStringLiteral("click:")))
            return click(step.mid(6));
        qFatal("unknown modal script word: %s", qPrintable(step));
    }
    ModalScript& then(const QStringList& steps) {
        for (const auto& s : steps)
            then(fromWords(s));
        return *this;
    }

    static QString describe(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            return w->windowTitle() + QStringLiteral(": ") + box->text();
        QStringList labels;
        for (auto* l : w->findChildren<QLabel*>()) {
            if (l->text().isEmpty())
                continue;
            // As the user reads it: the marker of a field's letter is an
            // underline on screen, "&&" a plain &.
            QString text = l->text();
            if (l->buddy())
                text.replace(QRegularExpression(QStringLiteral("&(.)")), QStringLiteral("\\1"));
            labels << text;
        }
        return w->windowTitle() + QStringLiteral(": ") + labels.join(QStringLiteral(" | "));
    }

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        for (const auto& h : m_handled)
            if (h == w)
                return;
        m_handled.push_back(w);
        seen << describe(w);
        if (m_actions.empty()) {
            unexpected << describe(w);
            if (auto* d = qobject_cast<QDialog*>(w))
                QTimer::singleShot(0, d, &QDialog::reject);
            return;
        }
        Action action = std::move(m_actions.front());
        m_actions.pop_front();
        // Run outside this timer's slot: the action may open a further modal
        // window, whose event loop must still see this timer.
        ++m_running;
        QPointer<QWidget> target(w);
        QTimer::singleShot(0, this, [this, action, target] {
            if (target)
                action(target);
            --m_running;
        });
    }

    QTimer m_timer;
    std::deque<Action> m_actions;
    QList<QPointer<QWidget>> m_handled;
    int m_running = 0;
};

// The visible push button of a window by its text without the mnemonic.
inline QPushButton* findButton(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

inline void clickButton(QWidget* w, const QString& text) {
    QPushButton* b = findButton(w, text);
    QVERIFY2(b && b->isVisible(), qPrintable(QStringLiteral("no button ") + text));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the list line with that text, as a user would.
inline void clickLine(QListWidget* list, const QString& text,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const auto items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(QStringLiteral("no line ") + text));
    const QPoint at = list->visualItemRect(items.front()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, at);
}

inline void doubleClickLine(QListWidget* list, const QString& text) {
    const auto items = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(QStringLiteral("no line ") + text));
    const QPoint at = list->visualItemRect(items.front()).center();
    // A double click is a press, a release and a double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline QStringList lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline QString selectedText(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text();
}

// Checks at the end of a test that every scripted window came and nothing
// else did.
#define VERIFY_SCRIPT(script)                                                                      \
    do {                                                                                           \
        QTRY_VERIFY2((script).done(), "a scripted modal window never appeared");                   \
        QVERIFY2((script).unexpected.isEmpty(),                                                    \
                 qPrintable(QStringLiteral("unexpected: ") +                                       \
                            (script).unexpected.join(QStringLiteral(" / "))));                     \
    } while (0)
