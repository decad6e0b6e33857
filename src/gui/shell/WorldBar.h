#pragma once

#include <QWidget>

class QListWidget;

// The connected-world bar: one entry per world window, in the order the
// windows were opened, "*" before a window with unseen news. Clicking an
// entry (or double-clicking it) asks the frame to bring that window up.
class CWorldBar : public QWidget {
    Q_OBJECT
public:
    explicit CWorldBar(QWidget* parent = nullptr);

    // Replaces every entry; no entry is selected afterwards. An entry whose
    // `secure` flag is set (a secure link) shows a lock, and a reader hears
    // "secure" after its title.
    void SetEntries(const QStringList& entries, const QList<bool>& secure = {});
    bool IsSecureEntry(int row) const;
    QStringList entries() const;
    QListWidget* list() const { return m_list; }

signals:
    void entryChosen(int row);

private:
    QListWidget* m_list;
};
