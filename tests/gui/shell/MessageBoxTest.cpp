/*
 * Drives the program's Qt user interface through its message calls and checks the boxes they
 * raise. Each test builds a QtUserInterface on a plain window and arms a ModalScript, whose steps
 * are handed the modal window that appears, and then makes the call. Each step reads the box and
 * closes it with Return, so the call can return. One test is table-driven over three kinds of
 * message; the other raises a box from inside a running dialog and checks its parent and
 * placement.
 */
#include "WidgetTest.h"
#include "ModalHelper.h"

#include "shell/QtUserInterface.h"

#include <QtTest>

#include <functional>

// The message boxes the core raises: their icon says what kind of message
// it is, and a box raised from a dialog sits on that dialog.
class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    void iconFollowsTheKind_data();
    void iconFollowsTheKind();
    void boxFromADialogIsCentredOnTheDialog();
};

// Each row gives the kind of call, the icon expected and the standard buttons expected as an int
// flag set; only the question offers Cancel.
void MessageBoxTest::iconFollowsTheKind_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::newRow("error or refusal") << "message" << int(QMessageBox::Warning)
                                      << int(QMessageBox::Ok);
    QTest::newRow("notice") << "notice" << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("question") << "question" << int(QMessageBox::Question)
                              << int(QMessageBox::Ok | QMessageBox::Cancel);
}

void MessageBoxTest::iconFollowsTheKind() {
    QFETCH(QString, kind);
    QFETCH(int, icon);
    QFETCH(int, buttons);

    QWidget window;
    QtUserInterface ui(&window);
    // These start at -1, so if the window seen is not a QMessageBox the comparisons below fail
    // instead of matching a default.
    int seenIcon = -1, seenButtons = -1;
    ModalScript script;
    script.then([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            seenIcon = box->icon();
            seenButtons = int(box->standardButtons());
        }
        // Return presses the default button; for the question that is Ok, so askOkCancel must
        // answer true.
        QTest::keyClick(w, Qt::Key_Return);
    });
    if (kind == "message")
        ui.message("Unexpected file format.");
    else if (kind == "notice")
        ui.notice("Log file closed.");
    else
        QVERIFY(ui.askOkCancel("Delete world Zork ?"));
    VERIFY_SCRIPT(script);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, buttons);
    QVERIFY(script.seen.front().startsWith(QStringLiteral("Tarn32: ")));
}

void MessageBoxTest::boxFromADialogIsCentredOnTheDialog() {
    // Both inside the offscreen screen, so that no placement is pushed back
    // onto it.
    QWidget window;
    window.setGeometry(0, 0, 800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QtUserInterface ui(&window);

    QDialog dialog(&window);
    dialog.setGeometry(460, 360, 320, 220);
    QPoint boxCentre;
    QWidget* boxParent = nullptr;
    ModalScript script;
    script.then([&](QWidget* w) { // the dialog: something in it goes wrong
        // Posted with a zero timer on the dialog, the call runs inside the dialog's own event loop
        // after this step returns, so the box opens as a nested modal and becomes the next step.
        QTimer::singleShot(0, w, [&] { ui.message("That trigger already exists."); });
    });
    script.then([&](QWidget* w) {
        boxParent = w->parentWidget();
        boxCentre = w->frameGeometry().center();
        QTest::keyClick(w, Qt::Key_Return);
        // Also posted, so the dialog is rejected only after the box has closed, and dialog.exec()
        // below can return.
        QTimer::singleShot(0, &dialog, &QDialog::reject);
    });
    dialog.exec();
    VERIFY_SCRIPT(script);
    QCOMPARE(boxParent, static_cast<QWidget*>(&dialog));
    const QPoint off = boxCentre - dialog.frameGeometry().center();
    // A few pixels of difference are allowed: with the dialog at 460,360 and 320 by 220, its
    // centre is near 620,470, and the box's centre must be within a Manhattan distance of 4 of it.
    QVERIFY2(off.manhattanLength() <= 4,
             qPrintable(QStringLiteral("box centre %1,%2 dialog centre %3,%4")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(dialog.frameGeometry().center().x())
                            .arg(dialog.frameGeometry().center().y())));
}

TARN_WIDGET_TEST(MessageBoxTest)
#include "MessageBoxTest.moc"
