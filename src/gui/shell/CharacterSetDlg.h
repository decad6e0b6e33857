#pragma once

#include "base/AppSettings.h"

#include <QDialog>

class QButtonGroup;

// "Character Set": how server text is read and typed text is sent. The
// choice takes effect in every world window at once.
class CCharacterSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCharacterSetDlg(QWidget* parent = nullptr);

    CharacterSet m_characterSet = CharacterSet::Automatic;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_group;
};
