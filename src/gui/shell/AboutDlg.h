#pragma once

#include <QDialog>

class QLabel;

// "About Tarn32": what the program is, with the machine's total memory and
// the free space where the world list lives (the start-up directory).
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr, QString startupDirectory = QString());

    QString diskSpaceText() const;
    QString memoryText() const;

private:
    QLabel* m_diskSpace;
    QLabel* m_memory;
};
