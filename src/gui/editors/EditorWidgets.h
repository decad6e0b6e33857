#pragma once

#include "editors/EditorText.h"
#include "shell/QtUserInterface.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <string>
#include <vector>

// Widget plumbing the editors share.
namespace editorwidgets {

// A multi-line box in which Enter starts a new line and Tab moves on, so that
// the dialog stays usable from the keyboard.
inline QPlainTextEdit* multiLineBox(QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return box;
}

inline void setBoxText(QPlainTextEdit* box, const std::string& stored) {
    box->setPlainText(fromLatin1(ToEditLineBreaks(stored)));
}
inline std::string boxText(const QPlainTextEdit* box) {
    return ToStoredLineBreaks(toLatin1(box->toPlainText()));
}

// A push button; as on any dialog, Enter presses the focused button and
// otherwise the default one.
inline QPushButton* button(const QString& text, QWidget* parent) {
    return new QPushButton(text, parent);
}

// Fills the list in the given order (the core sorts it) without reporting a
// selection change; selects the line of `select`, or none.
inline void fillList(QListWidget* list, const std::vector<std::string>& lines,
                     const std::string& select = {}) {
    QSignalBlocker block(list);
    list->clear();
    int row = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        list->addItem(fromLatin1(lines[i]));
        if (row < 0 && !select.empty() && lines[i] == select)
            row = static_cast<int>(i);
    }
    if (row < 0 && !select.empty())
        for (std::size_t i = 0; i < lines.size() && row < 0; ++i)
            if (NamesEqual(lines[i], select))
                row = static_cast<int>(i);
    list->setCurrentRow(row);
    if (row < 0)
        list->clearSelection();
}

// The selected line's text, or empty when no line is selected.
inline std::string selectedLine(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? std::string() : toLatin1(items.front()->text());
}
inline bool hasSelection(const QListWidget* list) {
    return !list->selectedItems().isEmpty();
}

} // namespace editorwidgets
