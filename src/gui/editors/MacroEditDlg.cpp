/*
 * Edits the ten function-key texts of one macro set on one screen. The texts are read from the set
 * into m_texts when the dialog is built and shown in ten boxes. accept writes all of them back to
 * the set together, and no other path stores them.
 */
#include "editors/MacroEditDlg.h"

#include "editors/EditorWidgets.h"
#include "model/Rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace editorwidgets;

CMacroEditDlg::CMacroEditDlg(QWidget* parent, CMacroArray& set, UserInterface& ui)
    : QDialog(parent), m_set(set), m_ui(ui), m_texts(LoadMacroTexts(set)) {
    setWindowTitle(QStringLiteral("Edit Macro List"));

    auto* grid = new QGridLayout;
    // Created F1 to F10 so that Tab walks down the left column, then the right.
    for (int i = 0; i < 10; ++i) {
        // F10's letter is its 0, because F1 already uses the 1.
        auto* label = new QLabel(i < 9 ? QStringLiteral("F&%1").arg(i + 1) : QStringLiteral("F1&0"), this);
        auto* box = multiLineBox(this);
        box->setObjectName(QStringLiteral("F%1").arg(i + 1));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Each box is three text lines high plus a fixed margin.
        box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
        // setBoxText remembers the stored bytes, so a box left untouched gives back exactly those
        // bytes on OK.
        setBoxText(box, m_texts[static_cast<std::size_t>(i)]);
        label->setBuddy(box);
        // F1 to F5 fill the left pair of columns and F6 to F10 the right. For F7, i is 6, which
        // gives row 1 with the label in column 2 and the box in column 3.
        const int row = i % 5;
        const int column = (i / 5) * 2;
        grid->addWidget(label, row, column, Qt::AlignTop | Qt::AlignRight);
        grid->addWidget(box, row, column + 1);
        m_boxes[static_cast<std::size_t>(i)] = box;
    }

    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void CMacroEditDlg::accept() {
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_texts[i] = boxText(m_boxes[i]);
    StoreMacroTexts(m_set, m_texts);
    QDialog::accept();
}
