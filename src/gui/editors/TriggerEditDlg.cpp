/*
 * The trigger dialog edits a trigger set in place. A TriggerEditor holds the selected trigger's
 * output, sound and extra settings, and the dialog copies them between the editor and its widgets.
 * takeFields copies the widgets into the editor and must run before any editor call, so that the
 * editor works on what is shown. showFields copies the editor into the widgets and enables them
 * only while a trigger exists. Selecting another line, Add, Delete, Test and OK all store the
 * shown fields first. When the editor refuses a change of selection, the list is put back to the
 * editor's selection after the click is handled.
 */
#include "editors/TriggerEditDlg.h"

#include "editors/EditorWidgets.h"
#include "editors/RuleColourBox.h"
#include "model/Trigger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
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
    // Kept as members so showFields can disable them together with the fields.
    m_browse = browse;
    m_test = test;
    auto* del = button(QStringLiteral("&Delete"), this);
    auto* add = button(QStringLiteral("&Add"), this);
    auto* help = button(QStringLiteral("&Help"), this);
    auto* ok = button(QStringLiteral("&OK"), this);
    ok->setDefault(true);

    // Index 0 is Words and index 1 is Regular expression; takeFields and showFields both rely on
    // these positions.
    m_match = new QComboBox(this);
    m_match->addItem(QStringLiteral("Words"));
    m_match->addItem(QStringLiteral("Regular expression"));
    m_match->setAccessibleName(QStringLiteral("Match"));
    m_caseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), this);
    m_gag = new QCheckBox(QStringLiteral("&Gag"), this);
    m_foreground = new RuleColourBox(this);
    m_foreground->setAccessibleName(QStringLiteral("Highlight foreground"));
    m_background = new RuleColourBox(this);
    m_background->setAccessibleName(QStringLiteral("Highlight background"));
    m_wholeLine = new QCheckBox(QStringLiteral("&Whole line"), this);
    m_substitute = new QCheckBox(QStringLiteral("Substitut&e"), this);
    m_substitution = new QLineEdit(this);
    m_substitution->setAccessibleName(QStringLiteral("Substitute text"));
    m_stop = new QCheckBox(QStringLiteral("&Stop"), this);
    m_variable = new QLineEdit(this);
    m_variable->setAccessibleName(QStringLiteral("Set variable"));
    m_variableValue = new QLineEdit(this);
    m_variableValue->setAccessibleName(QStringLiteral("Variable value"));

    auto* matchRow = new QHBoxLayout;
    matchRow->addWidget(m_match, 1);
    matchRow->addWidget(m_caseSensitive);
    auto* highlightRow = new QHBoxLayout;
    highlightRow->addWidget(m_foreground, 1);
    // Every field of the dialog is reached by a letter of its own.
    auto* on = new QLabel(QStringLiteral("o&n"), this);
    on->setBuddy(m_background);
    highlightRow->addWidget(on);
    highlightRow->addWidget(m_background, 1);
    highlightRow->addWidget(m_wholeLine);
    auto* substituteRow = new QHBoxLayout;
    substituteRow->addWidget(m_substitute);
    auto* asText = new QLabel(QStringLiteral("as te&xt"), this);
    asText->setBuddy(m_substitution);
    substituteRow->addWidget(asText);
    substituteRow->addWidget(m_substitution, 1);
    auto* variableRow = new QHBoxLayout;
    variableRow->addWidget(m_variable, 1);
    auto* toValue = new QLabel(QStringLiteral("to va&lue"), this);
    toValue->setBuddy(m_variableValue);
    variableRow->addWidget(toValue);
    variableRow->addWidget(m_variableValue, 1);
    auto* extras = new QFormLayout;
    extras->addRow(QStringLiteral("&Match:"), matchRow);
    extras->addRow(QString(), m_gag);
    extras->addRow(QStringLiteral("H&ighlight:"), highlightRow);
    extras->addRow(QString(), substituteRow);
    extras->addRow(QString(), m_stop);
    extras->addRow(QStringLiteral("Set &variable:"), variableRow);
    // A label of a row that holds several fields leads to the first.
    const std::pair<QLayout*, QWidget*> buddies[] = {
        {matchRow, m_match}, {highlightRow, m_foreground}, {variableRow, m_variable}};
    // labelForField returns the label that addRow made from the row's text. qobject_cast skips a
    // row with no label or a label that is not a QLabel.
    for (const auto& [row, field] : buddies)
        if (auto* label = qobject_cast<QLabel*>(extras->labelForField(row)))
            label->setBuddy(field);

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
    fields->addLayout(extras);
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

    // Tab goes down the fields as they stand, the buttons below them last.
    QWidget* const chain[] = {test,         m_match,     m_caseSensitive, m_gag,
                              m_foreground, m_background, m_wholeLine,    m_substitute,
                              m_substitution, m_stop,    m_variable,      m_variableValue,
                              del,          add,         help,            ok};
    // The chain starts at Test, so the widgets made before it (list, output, sound, Browse) keep
    // their creation order. The extras, which were made after the bottom buttons, are linked in
    // before Delete, Add, Help and OK.
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);

    // This also fires when refill moves the current row, unless the list's signals are blocked.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    connect(del, &QPushButton::clicked, this, [this] { remove(); });
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
    connect(test, &QPushButton::clicked, this, [this] {
        // The fields are stored first, so Test uses what is on screen, not what the editor last
        // held.
        takeFields();
        m_editor.Test();
    });
    connect(help, &QPushButton::clicked, this, [this] { m_ui.showHelp(kHelpTopic); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Open runs before refill and showFields, which read the editor's names, selection and fields.
    m_editor.Open();
    refill();
    showFields();
}

void CTriggerEditDlg::takeFields() {
    m_editor.m_output = boxText(m_output);
    m_editor.m_sound = lineText(m_sound);
    TriggerExtras& extras = m_editor.m_extras;
    // Index 1 means regular expression. Index 0, or -1 when nothing is chosen, means Words.
    extras.kind = m_match->currentIndex() == 1 ? TriggerMatchKind::RegularExpression
                                               : TriggerMatchKind::Words;
    extras.caseSensitive = m_caseSensitive->isChecked();
    extras.gag = m_gag->isChecked();
    extras.highlightForeground = m_foreground->Value();
    extras.highlightBackground = m_background->Value();
    extras.highlightWholeLine = m_wholeLine->isChecked();
    extras.substitute = m_substitute->isChecked();
    extras.substitution = lineText(m_substitution);
    extras.stop = m_stop->isChecked();
    extras.setVariable = lineText(m_variable);
    extras.variableValue = lineText(m_variableValue);
}

void CTriggerEditDlg::showFields() {
    setBoxText(m_output, m_editor.m_output);
    setLineText(m_sound, m_editor.m_sound);
    const TriggerExtras& extras = m_editor.m_extras;
    m_match->setCurrentIndex(extras.kind == TriggerMatchKind::RegularExpression ? 1 : 0);
    m_caseSensitive->setChecked(extras.caseSensitive);
    m_gag->setChecked(extras.gag);
    m_foreground->SetValue(extras.highlightForeground);
    m_background->SetValue(extras.highlightBackground);
    m_wholeLine->setChecked(extras.highlightWholeLine);
    m_substitute->setChecked(extras.substitute);
    setLineText(m_substitution, extras.substitution);
    m_stop->setChecked(extras.stop);
    setLineText(m_variable, extras.setVariable);
    setLineText(m_variableValue, extras.variableValue);
    // Without a trigger, every field and the Browse and Test buttons are disabled. The list and
    // the bottom buttons stay usable.
    const bool trigger = m_editor.HasTrigger();
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_output, m_sound, m_browse, m_test, m_match, m_caseSensitive, m_gag, m_foreground,
             m_background, m_wholeLine, m_substitute, m_substitution, m_stop, m_variable,
             m_variableValue})
        w->setEnabled(trigger);
}

void CTriggerEditDlg::refill() {
    // The editor's selected name tells fillList which line to mark as current.
    fillList(m_list, m_editor.ListNames(), m_editor.m_selected);
}

void CTriggerEditDlg::selectionChanged() {
    // No current item (for example while the list is being cleared) means there is nothing to
    // switch to.
    if (!m_list->currentItem())
        return;
    // The shown fields go to the editor before it switches, so edits to the trigger being left are
    // kept or judged.
    takeFields();
    if (!m_editor.SelectionChanged(lineBytes(m_list->currentItem()))) {
        // The refused trigger stays selected, with what was typed for it;
        // once the click that chose the other line is done with the list.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Signals are blocked so that rebuilding the list to the editor's selection does
                // not call selectionChanged again.
                const QSignalBlocker blocker(m_list);
                refill();
            },
            Qt::QueuedConnection);
        return;
    }
    showFields();
}

void CTriggerEditDlg::add() {
    // The fields are stored before Add. On a refusal nothing is redrawn; on success the new
    // trigger is listed and shown, and focus goes to its output.
    takeFields();
    if (!m_editor.Add())
        return;
    refill();
    showFields();
    m_output->setFocus();
}

void CTriggerEditDlg::remove() {
    takeFields();
    // Only whether a line is selected is passed; the editor knows which trigger is current.
    m_editor.Delete(hasSelection(m_list));
    refill();
    showFields();
}

void CTriggerEditDlg::browse() {
    takeFields();
    // The path is read from the editor after takeFields, so text typed into the box but not yet
    // stored is used.
    const QString current = shownText(m_editor.m_sound);
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Wave Files (*.wav)"));
    // With no path, the dialog starts with a *.wav pattern. Otherwise it opens in the file's
    // folder, if that folder exists, with the file preselected.
    if (current.isEmpty()) {
        dialog.selectFile(QStringLiteral("*.wav"));
    } else {
        QFileInfo info(current);
        if (info.dir().exists())
            dialog.setDirectory(info.dir());
        dialog.selectFile(current);
    }
    // Cancel, or no file chosen, leaves the sound box unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the box is written. The editor receives the path at the next takeFields.
    m_sound->setText(QFileInfo(dialog.selectedFiles().front()).absoluteFilePath());
}

void CTriggerEditDlg::accept() {
    takeFields();
    // If Ok refuses, the dialog stays open with the fields as they are.
    if (!m_editor.Ok())
        return;
    QDialog::accept();
}
