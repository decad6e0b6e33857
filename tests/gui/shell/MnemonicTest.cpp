#include "WidgetTest.h"
#include "FlowTestSupport.h"
#include "../core/FakeUserInterface.h"

#include "connection/Certificate.h"
#include "connection/CertificateDlg.h"
#include "editors/AliasEditDlg.h"
#include "editors/CopyProgressWnd.h"
#include "editors/MacroEditDlg.h"
#include "editors/NameDlg.h"
#include "editors/SetManagerDlg.h"
#include "editors/SpeedWalkDlgs.h"
#include "editors/TriggerEditDlg.h"
#include "editors/TrustedCertificateRow.h"
#include "model/Rules.h"
#include "model/World.h"
#include "persistence/MudDoc.h"
#include "model/SetList.h"
#include "model/Trigger.h"
#include "shell/FileExistsDlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <map>

// Every control of a dialog, and every entry of a menu, has an underlined
// letter of its own: where two share one, Alt and the letter only move
// between them, and a player who works from the keyboard has to guess.
// The walk goes over every dialog of the program and every menu of the
// main window, so a control added later without its letter, or on a letter
// already taken, shows here.
class MnemonicTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    FakeUserInterface ui;
    std::unique_ptr<CMudApp> app;

private slots:
    void init();
    void cleanup();
    void dialogsOfTheCommands_data();
    void dialogsOfTheCommands();
    void dialogsOfTheEditors();
    void certificateQuestionInBothForms();
    void menusAndTheFindBarShareNoLetter();

private:
    void openAndCheck(Command command);
};

namespace {

// The letter a text underlines, lower case; 0 for none ("&&" is a plain &).
QChar letterOf(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

bool takesInput(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

// The keyboard's controls of a window that the window itself shows (not
// those of windows within it).
template <typename T> QList<T*> ownControls(QWidget* window) {
    QList<T*> out;
    for (T* w : window->findChildren<T*>())
        if (w->window() == window && !w->isHidden() && w->focusPolicy() != Qt::NoFocus)
            out << w;
    return out;
}

// What is wrong with a window's letters: controls without one, and letters
// taken twice. `extra` are letters the window shares with something else
// (the menu bar's, for a bar inside the main window).
QStringList letterProblems(QWidget* window, const std::map<QChar, QString>& extra = {}) {
    QStringList problems;
    std::map<QChar, QString> taken = extra;
    auto take = [&](const QString& text) {
        const QChar letter = letterOf(text);
        if (letter.isNull()) {
            problems << QStringLiteral("no letter: ") + text;
            return;
        }
        auto [it, added] = taken.emplace(letter, text);
        if (!added)
            problems << QStringLiteral("'%1' twice: %2 / %3").arg(letter, it->second, text);
    };
    // A field is reached through the label that names it, or the group it
    // stands alone in.
    QList<QWidget*> reached;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A label of a value shown (the About box's figures) names no
        // control.
        if (label->window() != window || label->isHidden() || !label->buddy() ||
            label->buddy()->focusPolicy() == Qt::NoFocus)
            continue;
        take(label->text());
        reached << label->buddy();
    }
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        // A group without a letter is only a frame: what it holds needs
        // letters of its own.
        if (group->window() != window || group->isHidden() || letterOf(group->title()).isNull())
            continue;
        take(group->title());
        for (QWidget* w : group->findChildren<QWidget*>())
            reached << w;
    }
    for (QAbstractButton* button : ownControls<QAbstractButton>(window)) {
        // A button that shows only an arrow or an icon is reached by Tab.
        if (button->text().isEmpty() || reached.contains(button))
            continue;
        take(button->text());
    }
    for (QWidget* w : ownControls<QWidget>(window)) {
        if (!takesInput(w) || reached.contains(w))
            continue;
        // The viewport of a list, or a spin box's own line edit, goes with
        // the control it belongs to.
        bool inner = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (takesInput(p) || reached.contains(p))
                inner = true;
        if (!inner)
            problems << QStringLiteral("no letter: ") + w->metaObject()->className() +
                            QLatin1Char(' ') + w->accessibleName();
    }
    return problems;
}

} // namespace

void MnemonicTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir->path()).mkpath("start"));
    ui = FakeUserInterface{};
    app = MakeTestApp(*dir, ui);
    QVERIFY(app->InitInstance());
}

void MnemonicTest::cleanup() {
    if (app && app->frame())
        app->Shutdown();
    app.reset();
}

void MnemonicTest::openAndCheck(Command command) {
    QStringList problems;
    QString title;
    bool forgetOffered = false;
    ModalScript script;
    script.then([&](QWidget* w) {
        title = w->windowTitle();
        problems = letterProblems(w);
        if (auto* trust = w->findChild<TrustedCertificateRow*>())
            forgetOffered =
                trust->forgetButton()->isVisible() && trust->forgetButton()->isEnabled();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    runCommand(app->frame(), command);
    VERIFY_SCRIPT(script);
    QVERIFY2(problems.isEmpty(), qPrintable(title + QStringLiteral(": ") + problems.join(" | ")));
    // The world list was walked with its "Forget" in reach.
    if (command == Command::WorldList)
        QVERIFY(forgetOffered);
}

// The file and font choosers are Qt's own; they are not walked here.
void MnemonicTest::dialogsOfTheCommands_data() {
    QTest::addColumn<int>("command");
    const std::pair<const char*, Command> commands[] = {
        {"connect", Command::Connect},
        {"edit world list", Command::WorldList},
        {"speedwalk settings", Command::SpeedWalk},
        {"command stacking", Command::CommandStacking},
        {"pack introduction", Command::ExportPack},
        {"color", Command::Color},
        {"sound settings", Command::SoundSettings},
        {"screen wrap", Command::ScreenWrap},
        {"scroll-back", Command::Scrollback},
        {"character set", Command::CharacterSet},
        {"speech", Command::SpeechSettings},
        {"server information", Command::ServerInfo},
        {"about", Command::About},
    };
    for (const auto& [name, command] : commands)
        QTest::newRow(name) << int(command);
}

void MnemonicTest::dialogsOfTheCommands() {
    QFETCH(int, command);
    // A world for the world list to show its fields and switches with, and
    // a trusted certificate, so that its "Forget" is in reach.
    auto world = std::make_shared<CWorld>();
    world->m_name = "Zork";
    world->m_host = "zork.example";
    world->m_port = 4000;
    world->m_settings.Trust("AB:CD", world->m_host, world->m_port);
    app->document()->AddWorld(world);
    openAndCheck(static_cast<Command>(command));
}

// The editors and the small dialogs they open, built as their commands
// build them.
void MnemonicTest::dialogsOfTheEditors() {
    CMudDoc& doc = *app->document();
    auto world = std::make_shared<CWorld>();
    world->m_name = "Zork";
    doc.AddWorld(world);
    CTriggerArray triggers("Default");
    triggers.Add(std::make_unique<CTrigger>("zap", "flee", ""));
    CAliasArray aliases("Default");
    CMacroArray macros("Default");
    CSpeedWalkArray walks("Default");

    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CTriggerEditDlg>(nullptr, triggers, ui));
    dialogs.push_back(std::make_unique<CAliasEditDlg>(nullptr, aliases, ui));
    dialogs.push_back(std::make_unique<CMacroEditDlg>(nullptr, macros, ui));
    dialogs.push_back(std::make_unique<CSpeedWalkListDlg>(nullptr, walks, ui));
    dialogs.push_back(std::make_unique<CSpeedWalkEditDlg>());
    for (bool choosing : {false, true}) {
        auto manager = std::make_unique<CSetManagerDlg>(nullptr, doc.m_triggerSets,
                                                        SetKind::Trigger, &doc.m_worlds, ui);
        manager->setChoosingMode(choosing);
        dialogs.push_back(std::move(manager));
    }
    dialogs.push_back(std::make_unique<CNameDlg>());
    dialogs.push_back(std::make_unique<CRenameDlg>());
    dialogs.push_back(std::make_unique<CFileExistsDlg>());
    dialogs.push_back(std::make_unique<CCopyProgressWnd>(nullptr));
    QStringList problems;
    for (auto& dialog : dialogs) {
        dialog->show();
        for (const QString& problem : letterProblems(dialog.get()))
            problems << QString::fromLatin1(dialog->metaObject()->className()) +
                            QStringLiteral(": ") + problem;
        dialog->hide();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(" | ")));
}

// The certificate question, first asked and for a changed certificate (with
// its box and the trusted fingerprint as well).
void MnemonicTest::certificateQuestionInBothForms() {
    CertificateFacts facts;
    facts.subject = facts.issuer = "CN=localhost";
    facts.validFrom = "2026-01-01 00:00 UTC";
    facts.validUntil = "2026-02-01 00:00 UTC";
    facts.sha256 = "AB:CD";
    facts.problems = {CertificateProblem::SelfSigned, CertificateProblem::WrongHost};
    QStringList problems;
    for (CertificateVerdict verdict : {CertificateVerdict::Ask, CertificateVerdict::AskChanged}) {
        CCertificateDlg dialog(
            nullptr, AskAboutCertificate(facts, verdict, "Dune", "localhost", 4000, "11:22"));
        dialog.show();
        for (const QString& problem : letterProblems(&dialog))
            problems << dialog.windowTitle() + QStringLiteral(": ") + problem;
        dialog.hide();
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(" | ")));
}

// Each menu's entries have letters of their own, the menus have theirs, and
// the find bar, which sits in the main window beside the menu bar, takes
// none of the menus' letters.
void MnemonicTest::menusAndTheFindBarShareNoLetter() {
    CMainFrame* frame = app->frame();
    runCommand(frame, Command::Find);
    QWidget* findBar = nullptr;
    for (QWidget* w : frame->findChildren<QWidget*>(QStringLiteral("findBar")))
        if (w->isVisible())
            findBar = w;
    QVERIFY(findBar);

    std::map<QChar, QString> titles;
    QStringList problems;
    for (QAction* top : frame->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        const QChar letter = letterOf(menu->title());
        if (letter.isNull() || !titles.emplace(letter, menu->title()).second)
            problems << QStringLiteral("menu bar: ") + menu->title();
        std::map<QChar, QString> entries;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator() || !entry->isVisible())
                continue;
            const QChar l = letterOf(entry->text());
            if (l.isNull() || !entries.emplace(l, entry->text()).second)
                problems << menu->title() + QStringLiteral(": ") + entry->text();
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(" | ")));
    QVERIFY(titles.size() >= 7);

    // The bar's own controls, checked against the menu bar's letters.
    QStringList barProblems;
    std::map<QChar, QString> taken = titles;
    for (QLabel* label : findBar->findChildren<QLabel*>())
        if (label->buddy() && !taken.emplace(letterOf(label->text()), label->text()).second)
            barProblems << label->text();
    for (QAbstractButton* b : findBar->findChildren<QAbstractButton*>()) {
        const QChar l = letterOf(b->text());
        if (!l.isNull() && !taken.emplace(l, b->text()).second)
            barProblems << b->text();
    }
    QVERIFY2(barProblems.isEmpty(), qPrintable(barProblems.join(" | ")));
}

TARN_WIDGET_TEST(MnemonicTest)
#include "MnemonicTest.moc"
