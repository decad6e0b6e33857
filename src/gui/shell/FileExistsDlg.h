#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "File already exists": asked before a log or a trigger pack is written
// over an existing file. exec() returns Overwrite, Append or
// QDialog::Rejected for Cancel.
class CFileExistsDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { Overwrite = 1, Append = 2112 };

    explicit CFileExistsDlg(QWidget* parent = nullptr);

    QString m_fileName;
    QString m_appendSentence = QStringLiteral(
        "or &Append to the file, keeping whatever is there, and adding on to the end of it, ");
    // Cleared by callers that cannot append (a trigger pack): the Append
    // button is hidden and its sentence emptied.
    bool m_allowAppend = true;

    QPushButton* appendButton() const { return m_append; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_fileLabel;
    QLabel* m_appendLabel;
    QPushButton* m_overwrite;
    QPushButton* m_append;
};

// Shows a text with "&X" mnemonics as a dialog's static text does: the
// letter after the ampersand underlined, "&&" as one ampersand.
QString mnemonicAsRichText(const QString& text);
