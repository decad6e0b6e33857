#include "editors/TriggerEditDlg.h"

#include "editors/EditorWidgets.h"
#include "model/Trigger.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace editorwidgets;

CTriggerEditDlg::CTriggerEditDlg(QWidget* parent, CTriggerArray& set, UserInterface& ui)
    : QDialog(parent), m_ui(ui), m_prompts(this), m_editor(set, ui, m_prompts) {
    setWindowTitle(QStringLiteral("Triggers"));

    auto* listLabel =
        new QLabel(QStringLiteral("T&rigger Text, please note that case is NOT significant"), this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(m_list);
    // A reader does not take a list's name from its label.
    m_list->setAccessibleName(QStringLiteral("Trigger Text"));
    auto* outputLabel = new QLabel(QStringLiteral("O&utput Text to MUD when triggered."), this);
    m_output = multiLineBox(this);
    outputLabel->setBuddy(m_output);
    auto* soundLabel = new QLabel(QStringLiteral("&Play sound file when triggered"), this);
    m_sound = new QLineEdit(this);
    soundLabel->setBuddy(m_sound);
    auto* browse = button(QStringLiteral("&Browse"), this);
    auto* test = button(QStringLiteral("&Test"), this);
    m_browse = browse;
    m_test = test;
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);

    auto* soundButtons = new QHBoxLayout;
    soundButtons->addWidget(browse);
    soundButtons->addWidget(test);
    soundButtons->addStretch();
    auto* fields = new QVBoxLayout;
    fields->addWidget(outputLabel);
    fields->addWidget(m_output);
    fields->addWidget(soundLabel);
    fields->addWidget(m_sound);
    fields->addLayout(soundButtons);
    auto* left = new QVBoxLayout;
    left->addWidget(listLabel);
    left->addWidget(m_list);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(fields, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(del);
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
    connect(test, &QPushButton::clicked, this, [this] {
        takeFields();
        m_editor.Test();
    });
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    m_editor.Open();
    refill();
    showFields();
}

void CTriggerEditDlg::takeFields() {
    m_editor.m_output = boxText(m_output);
    m_editor.m_sound = lineText(m_sound);
}

void CTriggerEditDlg::showFields() {
    setBoxText(m_output, m_editor.m_output);
    setLineText(m_sound, m_editor.m_sound);
    const bool trigger = m_editor.HasTrigger();
    for (QWidget* w : {static_cast<QWidget*>(m_output), static_cast<QWidget*>(m_sound),
                       static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_test)})
        w->setEnabled(trigger);
}

void CTriggerEditDlg::refill() {
    fillList(m_list, m_editor.ListNames(), m_editor.m_selected);
}

void CTriggerEditDlg::selectionChanged() {
    if (!m_list->currentItem())
        return;
    takeFields();
    m_editor.SelectionChanged(lineBytes(m_list->currentItem()));
    showFields();
}

void CTriggerEditDlg::add() {
    takeFields();
    if (!m_editor.Add())
        return;
    refill();
    showFields();
    m_output->setFocus();
}

void CTriggerEditDlg::remove() {
    takeFields();
    m_editor.Delete(hasSelection(m_list));
    refill();
    showFields();
}

void CTriggerEditDlg::browse() {
    takeFields();
    const QString current = shownText(m_editor.m_sound);
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Wave Files (*.wav)"));
    if (current.isEmpty()) {
        dialog.selectFile(QStringLiteral("*.wav"));
    } else {
        QFileInfo info(current);
        if (info.dir().exists())
            dialog.setDirectory(info.dir());
        dialog.selectFile(current);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_sound->setText(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
}

void CTriggerEditDlg::accept() {
    takeFields();
    m_editor.Ok();
    QDialog::accept();
}
