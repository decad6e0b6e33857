#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

// World -> Server Information: how the active world's link is secured and
// what its server says about itself, as a list a screen reader reads line
// by line; Copy copies them all.
class CServerInfoDlg : public QDialog {
    Q_OBJECT
public:
    CServerInfoDlg(QWidget* parent, const QString& world, const std::vector<std::string>& lines);
    QListWidget* list() const { return m_list; }
    // What Copy puts on the clipboard: every line, one to a line.
    QString CopyText() const;

private:
    QListWidget* m_list;
};
