#include "WidgetTest.h"
#include "shell/HelpViewer.h"
#include "shell/QtUserInterface.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

class HelpViewerTest : public QObject {
    Q_OBJECT
private slots:
    void opensEachTopicAtItsPage_data();
    void opensEachTopicAtItsPage();
    void everyLinkLeadsToAPage();
    void theHelpHookOpensOneViewer();
    void helpFromAModalDialogIsUsableBesideIt();
    void placementKeepsTheWindowOnTheScreen_data();
    void placementKeepsTheWindowOnTheScreen();
    void opensOverTheWindowItWasAskedFrom();
    void closesWithItsKeysAndItsButton_data();
    void closesWithItsKeysAndItsButton();
};

// The viewer opens centred over the window help was asked from, moved (and
// shrunk when it must be) so that it lies, frame and all, inside the screen's
// available area.
void HelpViewerTest::placementKeepsTheWindowOnTheScreen_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QRect>("placed"); // the window's inside
    // A 1280 x 1000 area, frames 4 wide with a 24-pixel title bar.
    QTest::newRow("centred where it fits")
        << QSize(640, 560) << QRect(0, 0, 1280, 1000) << QRect(320, 230, 640, 560);
    QTest::newRow("over a window low on the screen is moved up")
        << QSize(640, 560) << QRect(0, 455, 800, 545) << QRect(80, 436, 640, 560);
    QTest::newRow("over a window off the top left")
        << QSize(640, 560) << QRect(-500, -400, 300, 200) << QRect(4, 24, 640, 560);
    QTest::newRow("taller than the screen is shrunk")
        << QSize(640, 1500) << QRect(0, 0, 1280, 1000) << QRect(320, 24, 640, 972);
}

void HelpViewerTest::placementKeepsTheWindowOnTheScreen() {
    QFETCH(QSize, size);
    QFETCH(QRect, over);
    QFETCH(QRect, placed);
    const QRect available(0, 0, 1280, 1000);
    const QMargins frame(4, 24, 4, 4);
    const QRect got = HelpViewer::Placement(size, frame, over, available);
    QCOMPARE(got, placed);
    QVERIFY(available.contains(got.marginsAdded(frame)));
}

void HelpViewerTest::opensOverTheWindowItWasAskedFrom() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpViewer*>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget main;
    const QRect available = main.screen()->availableGeometry();
    main.setGeometry(available.right() - 320, available.bottom() - 150, 300, 140);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    HelpViewer* viewer = showHelp(HelpViewer::Contents);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(available.contains(viewer->frameGeometry()));
    // As near its centre as the screen allows: flush with the right and the
    // bottom edge, the window being in that corner.
    QCOMPARE(viewer->frameGeometry().right(), available.right());
    QCOMPARE(viewer->frameGeometry().bottom(), available.bottom());
    // Moved by the player, it stays where it is when asked again.
    viewer->move(available.topLeft() + QPoint(5, 5));
    const QPoint kept = viewer->pos();
    QCOMPARE(showHelp(HelpViewer::Triggers), viewer);
    QCOMPARE(viewer->pos(), kept);
    viewer->close();
}

void HelpViewerTest::opensEachTopicAtItsPage_data() {
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("contents") << 0 << "contents"
                              << "Tarn32 Help"
                              << "Getting started";
    QTest::newRow("world list") << 4 << "worlds"
                                << "The world list"
                                << "Text to output upon connect";
    QTest::newRow("triggers") << 5 << "triggers"
                              << "Triggers"
                              << "You say, \u201ctt-ping\u201d";
    QTest::newRow("aliases") << 9 << "aliases"
                             << "Aliases"
                             << "Alias Translation";
    QTest::newRow("macros") << 10 << "macros"
                            << "Macros"
                            << "F10";
    QTest::newRow("stacking") << 15 << "stacking"
                              << "Command stacking"
                              << "look;say hi";
    QTest::newRow("speedwalk") << 16 << "speedwalk"
                               << "Speedwalks"
                               << "#3nss2euw";
    QTest::newRow("new format") << 20 << "newformat"
                                << "The world list file format"
                                << "Default";
    QTest::newRow("trigger packs") << 21 << "triggerpacks"
                                   << "Trigger packs"
                                   << ".tpk";
    // The dialogs without a Help button of their own open their part of a
    // page.
    QTest::newRow("character set") << 30 << "options#charset"
                                   << "Options and other dialogs"
                                   << "Windows-1252";
    QTest::newRow("screen wrap") << 31 << "options#wrap"
                                 << "Options and other dialogs"
                                 << "Wrap to screen";
    QTest::newRow("color") << 32 << "options#color"
                           << "Options and other dialogs"
                           << "background colour";
    QTest::newRow("sound settings") << 33 << "options#sounds"
                                    << "Options and other dialogs"
                                    << "bell";
    QTest::newRow("font") << 34 << "options#font"
                          << "Options and other dialogs"
                          << "fixed-pitch";
    QTest::newRow("scroll-back") << 35 << "scrollback"
                                 << "Reading back"
                                 << "Scroll-back";
    QTest::newRow("speech") << 36 << "speech"
                            << "Playing by ear"
                            << "Speech settings";
    QTest::newRow("server information") << 37 << "options#serverinfo"
                                        << "Options and other dialogs"
                                        << "Server Information";
    QTest::newRow("game data") << 38 << "gamedata"
                               << "Game data and server sounds"
                               << "game data window";
    QTest::newRow("certificate") << 39 << "worlds"
                                 << "The world list"
                                 << "fingerprint";
    QTest::newRow("about") << 40 << "options#about"
                           << "Options and other dialogs"
                           << "Qt version";
    QTest::newRow("file choosers") << 41 << "options#files"
                                   << "Options and other dialogs"
                                   << "*.log";
    QTest::newRow("unknown topic") << 77 << "contents"
                                   << "Tarn32 Help"
                                   << "Getting started";
    QTest::newRow("negative topic") << -1 << "contents"
                                    << "Tarn32 Help"
                                    << "Getting started";
}

void HelpViewerTest::opensEachTopicAtItsPage() {
    QFETCH(int, topic);
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QString, mentions);
    HelpViewer viewer;
    // Start somewhere else, so that a topic that failed to load is seen.
    viewer.showTopic(topic == HelpViewer::Macros ? HelpViewer::Aliases : HelpViewer::Macros);
    viewer.showTopic(topic);
    QUrl expected("qrc:/help/" + page.section('#', 0, 0) + ".html");
    if (page.contains('#'))
        expected.setFragment(page.section('#', 1));
    QCOMPARE(viewer.browser()->source(), expected);
    QCOMPARE(viewer.browser()->documentTitle(), title);
    QVERIFY2(viewer.browser()->toPlainText().contains(mentions), qPrintable(mentions));
    // The window names itself once, then the page when it is not the contents.
    QCOMPARE(viewer.windowTitle(), title == "Tarn32 Help" ? title : "Tarn32 Help - " + title);
}

void HelpViewerTest::everyLinkLeadsToAPage() {
    HelpViewer viewer; // loads the resources
    const int topics[] = {0, 4, 5, 9, 10, 15, 16, 20, 21, 30, 35, 36, 38};
    QRegularExpression link("href=\"([^\"]+)\"");
    for (int topic : topics) {
        QFile file(":" + HelpViewer::topicUrl(topic).path());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QString html = QString::fromUtf8(file.readAll());
        auto it = link.globalMatch(html);
        while (it.hasNext()) {
            QString target = it.next().captured(1);
            QVERIFY2(QFile::exists(":/help/" + target),
                     qPrintable(file.fileName() + " -> " + target));
        }
    }
}

void HelpViewerTest::theHelpHookOpensOneViewer() {
    QtUserInterface ui;
    ui.setHelpHandler([](int topic) { showHelp(topic); });
    ui.showHelp(HelpViewer::Triggers);
    HelpViewer* first = showHelp(HelpViewer::Triggers);
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->browser()->source(), HelpViewer::topicUrl(HelpViewer::Triggers));
    ui.showHelp(HelpViewer::Speedwalk);
    QCOMPARE(showHelp(HelpViewer::Speedwalk), first);
    QCOMPARE(first->browser()->source(), HelpViewer::topicUrl(HelpViewer::Speedwalk));
    QVERIFY(!first->testAttribute(Qt::WA_QuitOnClose));
    // Closed, it is gone; the next request opens a new one.
    first->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HelpViewer* second = showHelp(HelpViewer::Contents);
    QVERIFY(second);
    QCOMPARE(second->browser()->source(), HelpViewer::topicUrl(HelpViewer::Contents));
    second->close();
}

// A dialog's Help button opens the viewer while the dialog runs modally: the
// viewer, riding on the dialog meanwhile, works beside it (its buttons, its
// scroll bar), the dialog still takes its own clicks, and the viewer
// outlives the dialog, standing alone again. (Test input reaches a window a
// modal dialog blocks, so this guards the riding, not the blocking itself.)
void HelpViewerTest::helpFromAModalDialogIsUsableBesideIt() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<HelpViewer*>(w))
            w->close();
    auto dialog = std::make_unique<QDialog>();
    auto* help = new QPushButton(QStringLiteral("&Help"), dialog.get());
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog.get());
    ok->move(0, 40);
    connect(help, &QPushButton::clicked, [] { showHelp(HelpViewer::Triggers); });
    connect(ok, &QPushButton::clicked, dialog.get(), &QDialog::accept);

    QPointer<HelpViewer> viewer;
    QUrl afterClick;
    int scrolledFrom = -1, scrolledTo = -1;
    QTimer::singleShot(0, dialog.get(), [&] {
        QTest::mouseClick(help, Qt::LeftButton);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* v = qobject_cast<HelpViewer*>(w))
                viewer = v;
        if (!viewer || !QTest::qWaitForWindowExposed(viewer)) {
            dialog->reject();
            return;
        }
        viewer->resize(360, 200); // short enough that the page scrolls
        QTest::qWait(50);
        // A page down through the scroll bar, as a click below its handle.
        QScrollBar* bar = viewer->browser()->verticalScrollBar();
        scrolledFrom = bar->value();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(bar->width() / 2, bar->height() - 4));
        scrolledTo = bar->value();
        for (auto* b : viewer->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Contents"))
                QTest::mouseClick(b, Qt::LeftButton);
        afterClick = viewer->browser()->source();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    dialog.reset();
    QVERIFY(viewer);
    QVERIFY(scrolledTo > scrolledFrom);
    QCOMPARE(afterClick, HelpViewer::topicUrl(HelpViewer::Contents));
    // The dialog has gone; the help stays, standing alone.
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->parentWidget(), nullptr);
    viewer->close();
}

// Help opened from a dialog's F1 is put away the way a dialog is.
void HelpViewerTest::closesWithItsKeysAndItsButton_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Ctrl+W") << "ctrl+w";
    QTest::newRow("Close button") << "button";
}

void HelpViewerTest::closesWithItsKeysAndItsButton() {
    QFETCH(QString, how);
    QPointer<HelpViewer> viewer = showHelp(HelpViewer::Triggers);
    QVERIFY(viewer && QTest::qWaitForWindowActive(viewer));
    // The keys work wherever the keyboard is in the window.
    viewer->browser()->setFocus();
    if (how == "escape") {
        QTest::keyClick(viewer->browser(), Qt::Key_Escape);
    } else if (how == "ctrl+w") {
        QTest::keyClick(viewer->browser(), Qt::Key_W, Qt::ControlModifier);
    } else {
        QPushButton* close = nullptr;
        for (auto* b : viewer->findChildren<QPushButton*>())
            if (b->text().remove('&') == QStringLiteral("Close"))
                close = b;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
    }
    QTRY_VERIFY(!viewer || !viewer->isVisible());
}

TARN_WIDGET_TEST(HelpViewerTest)
#include "HelpViewerTest.moc"
