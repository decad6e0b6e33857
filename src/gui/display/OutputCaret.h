#pragma once

#include "display/TextCaret.h"

#include <QObject>
#include <QRect>

class COutputWnd;
class QPainter;
class QWidget;

// The output read with the keyboard, as a terminal is read: once it has the
// focus (F6 with the screen reader setting, or Shift+Tab from the command
// line), the arrow keys move a caret through the text by characters, with
// Ctrl by words, Up and Down by lines, Page Up and Page Down by pages, Home
// and End to the line's ends, with Ctrl to the text's; a screen reader
// reads what the caret meets. Enter on a link opens it. Escape goes back to the command line, and so
// does typing, which goes on there.
class OutputCaret : public QObject {
    Q_OBJECT
public:
    OutputCaret(COutputWnd& output, QWidget& commandLine);

    int caret() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key(QKeyEvent* event);
    void moveBy(CaretMove move);
    // Puts the caret at an offset: tells the reader, brings its line into
    // view and repaints where it was and where it is.
    void place(int offset);
    QRect cell() const;
    void paint(QPainter& painter);

    COutputWnd& m_output;
    QWidget& m_commandLine;
    TextCaret m_caret;
};
