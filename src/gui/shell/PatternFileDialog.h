#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

// What a file chooser is opened with. The name box starts with a pattern
// such as "*.log", as the file dialogs of the old client did.
struct FileChoice {
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString caption;    // empty: the dialog's own "Save As" or "Open"
    QString pattern;    // the name box's first text
    QStringList filters;
    QString defaultSuffix;
    QFileDialog::Options options;
};

// A file dialog that will not be accepted while its name box holds a
// pattern: that is a filter to look through, and no file of that name is
// meant.
class PatternFileDialog : public QFileDialog {
    Q_OBJECT
public:
    PatternFileDialog(QWidget* parent, const FileChoice& choice);

    void accept() override;

    static bool isPattern(const QString& name);
};

// Runs the dialog modally; the chosen path, or empty when cancelled.
QString ChooseFile(QWidget* parent, const FileChoice& choice);
