#pragma once

#include "editors/EditorText.h"
#include "shell/QtUserInterface.h"
#include "shell/ShownText.h"

#include <QLineEdit>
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

// A field remembers the bytes it shows and the text the widget gave back for
// them, so that a field the user left alone hands back its bytes exactly and
// an edited one its text as UTF-8. A field never filled this way (a name
// prompt's) always hands back what was typed.
inline void rememberShown(QWidget* field, const std::string& stored, const QString& shown) {
    field->setProperty("storedBytes",
                       QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
    field->setProperty("shownText", shown);
}
inline std::string rememberedBytes(const QWidget* field) {
    const QByteArray b = field->property("storedBytes").toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}
inline std::string shownBefore(const QWidget* field) {
    return utf8Text(field->property("shownText").toString());
}

inline void setBoxText(QPlainTextEdit* box, const std::string& stored) {
    const std::string shown = ShownBoxText(stored);
    box->setPlainText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
    rememberShown(box, stored, box->toPlainText());
}
inline std::string boxText(const QPlainTextEdit* box) {
    const std::string now = utf8Text(box->toPlainText());
    if (!box->property("shownText").isValid())
        return ToStoredLineBreaks(now);
    return StoredBoxText(rememberedBytes(box), shownBefore(box), now);
}

inline void setLineText(QLineEdit* edit, const std::string& stored) {
    edit->setText(shownText(stored));
    rememberShown(edit, stored, edit->text());
}
inline std::string lineText(const QLineEdit* edit) {
    const std::string now = utf8Text(edit->text());
    if (!edit->property("shownText").isValid())
        return now;
    return StoredText(rememberedBytes(edit), shownBefore(edit), now);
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
        // The line keeps the name's bytes: two names may look alike (one in
        // Windows-1252, one in UTF-8), and the selection must find the one
        // the user picked.
        auto* item = new QListWidgetItem(shownText(lines[i]), list);
        item->setData(Qt::UserRole,
                      QByteArray(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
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

// The bytes a list line stands for.
inline std::string lineBytes(const QListWidgetItem* item) {
    const QByteArray b = item->data(Qt::UserRole).toByteArray();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// The selected line's bytes, or empty when no line is selected.
inline std::string selectedLine(const QListWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? std::string() : lineBytes(items.front());
}
inline bool hasSelection(const QListWidget* list) {
    return !list->selectedItems().isEmpty();
}

} // namespace editorwidgets
