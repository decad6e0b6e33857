#include "display/OutputCaret.h"

#include "display/COutputWnd.h"
#include "display/OutputLinks.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

OutputCaret::OutputCaret(COutputWnd& output, QWidget& commandLine)
    : QObject(&output), m_output(output), m_commandLine(commandLine) {
    // Reached from the keyboard only: a click in the output selects and
    // copies, and typing stays in the command line.
    output.setFocusPolicy(Qt::TabFocus);
    output.installEventFilter(this);
    output.setOverlay([this](QPainter& painter) { paint(painter); });
}

int OutputCaret::caret() const { return m_output.accessibleText().Caret(); }

QRect OutputCaret::cell() const {
    const ScrollbackText& text = m_output.accessibleText();
    return m_output.CellRect(text.PointOf(text.Caret()));
}

void OutputCaret::paint(QPainter& painter) {
    if (!m_output.hasFocus())
        return;
    // A block caret: the cell's colours turned over, whatever they are.
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(cell(), Qt::white);
    painter.restore();
}

void OutputCaret::place(int offset) {
    const QRect before = cell();
    // Through the accessible interface, so that the reader hears of it.
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&m_output)) {
        if (QAccessibleTextInterface* text = iface->textInterface())
            text->setCursorPosition(offset);
    }
    const ScrollbackText& text = m_output.accessibleText();
    const int scrolled = m_output.Offset();
    m_output.ScrollToLine(text.PointOf(text.Caret()).line);
    // A scroll moved the old caret's picture along with the text.
    if (m_output.Offset() != scrolled) {
        m_output.viewport()->update();
        return;
    }
    m_output.viewport()->update(before);
    m_output.viewport()->update(cell());
}

void OutputCaret::moveBy(CaretMove move) {
    const int rows = std::max(1, m_output.VisibleRows() - 1);
    place(m_caret.Move(m_output.accessibleText(), caret(), move, rows));
}

bool OutputCaret::key(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: moveBy(ctrl ? CaretMove::PreviousWord : CaretMove::PreviousCharacter); return true;
    case Qt::Key_Right: moveBy(ctrl ? CaretMove::NextWord : CaretMove::NextCharacter); return true;
    case Qt::Key_Up: moveBy(CaretMove::PreviousLine); return true;
    case Qt::Key_Down: moveBy(CaretMove::NextLine); return true;
    case Qt::Key_PageUp: moveBy(CaretMove::PreviousPage); return true;
    case Qt::Key_PageDown: moveBy(CaretMove::NextPage); return true;
    case Qt::Key_Home: moveBy(ctrl ? CaretMove::TextStart : CaretMove::LineStart); return true;
    case Qt::Key_End: moveBy(ctrl ? CaretMove::TextEnd : CaretMove::LineEnd); return true;
    case Qt::Key_Escape:
        m_commandLine.setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a link is the keyboard's Ctrl+click.
        const ScrollbackText& text = m_output.accessibleText();
        if (const auto link = m_output.links().linkAt(text.PointOf(text.Caret()))) {
            m_output.links().activate(*link);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Typing goes on in the command line.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        m_commandLine.setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), typed,
                       event->isAutoRepeat(), static_cast<ushort>(event->count()));
        QCoreApplication::sendEvent(&m_commandLine, &copy);
        return true;
    }
    return false;
}

bool OutputCaret::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_output)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (key(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::FocusIn: {
        // Coming in from the keyboard, the caret starts at the newest line,
        // where the game is; coming back to the window it stays put.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const ScrollbackText& text = m_output.accessibleText();
            m_caret.Forget();
            place(text.LineAt(TextCaret::LastPlace(text)).start);
        } else {
            m_output.viewport()->update(cell());
        }
        break;
    }
    case QEvent::FocusOut:
        m_output.viewport()->update(cell());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
