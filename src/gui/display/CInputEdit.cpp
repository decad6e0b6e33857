#include "display/CInputEdit.h"

#include "display/COutputWnd.h"
#include "display/DisplayFont.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

CInputEdit::CInputEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // The output window keeps the text as Latin-1 bytes; nothing wider can
    // be sent.
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

void CInputEdit::SetFont(const LogFont& record) { setFont(FontFromLogFont(record)); }

void CInputEdit::SetHidden(bool hidden) {
    if (hidden == IsHidden())
        return;
    setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_position = -1;
    // A secret half typed stays a secret: what the line held is not shown
    // in the clear when hiding ends.
    if (!hidden)
        clear();
}

bool CInputEdit::event(QEvent* event) {
    // A widget takes Tab for moving the focus before its key handler sees it;
    // here it is text.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInputEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        m_position = -1;
        pasteFromClipboard();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
        emit scrollRequested(COutputWnd::PageUp);
        return;
    case Qt::Key_PageDown:
        emit scrollRequested(COutputWnd::PageDown);
        return;
    case Qt::Key_Up:
        m_position = std::min<int>(m_position + 1, static_cast<int>(m_history.size()) - 1);
        if (m_position >= 0)
            setText(m_history[m_position]);
        return;
    case Qt::Key_Down:
        if (--m_position < 0) {
            m_position = -1;
            clear();
        } else {
            setText(m_history[m_position]);
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const QString line = text();
        emit commandEntered(line);
        clear();
        if (!IsHidden()) {
            m_history.prepend(line);
            if (m_history.size() > kHistorySize)
                m_history.removeLast();
        }
        m_position = -1;
        return;
    }
    case Qt::Key_Escape:
        m_position = -1;
        clear();
        return;
    case Qt::Key_Tab:
        if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // The line edit would drop it as unprintable.
            m_position = -1;
            insert(QStringLiteral("\t"));
            return;
        }
        break;
    default:
        break;
    }
    m_position = -1;
    QLineEdit::keyPressEvent(event);
}

void CInputEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The line edit's own middle-button paste joins the lines into one; the
    // press has already put the caret where the text goes.
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard && clipboard->supportsSelection() &&
        !isReadOnly() && rect().contains(event->position().toPoint())) {
        m_position = -1;
        deselect();
        PasteText(clipboard->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CInputEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The standard Paste would drop the line breaks; ours sends the lines.
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, &CInputEdit::pasteFromClipboard);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CInputEdit::pasteFromClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    if (text.isEmpty())
        return;
    PasteText(text);
}

void CInputEdit::PasteText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\r|\n"));
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        insert(text);
        return;
    }
    const QStringList lines = text.split(lineBreak);
    const QString all = QLineEdit::text();
    int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    const QString before = all.left(selStart), after = all.mid(selEnd);
    emit commandEntered(before + lines.first());
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        emit commandEntered(lines[i]);
    const QString rest = lines.last();
    setText(rest + after);
    setCursorPosition(static_cast<int>(rest.size()));
}
