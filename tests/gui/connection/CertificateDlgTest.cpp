#include "DialogTestHelpers.h"
#include "WidgetTest.h"

#include "connection/CertificateDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <map>

// The certificate question as the player sees it.
class CertificateDlgTest : public QObject {
    Q_OBJECT

    static CertificateQuestion question() {
        CertificateFacts f;
        f.subject = "CN=localhost";
        f.issuer = "CN=localhost";
        f.validFrom = "2026-01-01 00:00 UTC";
        f.validUntil = "2026-02-01 00:00 UTC";
        f.sha256 = "AB:CD";
        f.problems = {CertificateProblem::SelfSigned, CertificateProblem::Expired};
        return AskAboutCertificate(f, CertificateVerdict::Ask, "Dune", "dune.example", 6790, "");
    }

    static CertificateQuestion changedQuestion(const char* world = "Dune") {
        CertificateFacts f;
        f.subject = f.issuer = "CN=localhost";
        f.sha256 = "AB:CD";
        f.problems = {CertificateProblem::SelfSigned};
        return AskAboutCertificate(f, CertificateVerdict::AskChanged, world, "dune.example", 6790,
                                   "11:22");
    }

private slots:
    void showsTheFactsAndOffersThreeAnswers() {
        CCertificateDlg dialog(nullptr, question());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Secure Connection to Dune"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Ca&ncel"));
        QCOMPARE(dialog.onceButton()->text(), QStringLiteral("&Connect This Time"));
        QCOMPARE(dialog.alwaysButton()->text(), QStringLiteral("&Always Trust for Dune"));
        QVERIFY(dialog.cancelButton()->isDefault());
        QVERIFY(!dialog.onceButton()->autoDefault());
        QVERIFY(!dialog.alwaysButton()->autoDefault());
        QStringList texts;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        const QString all = texts.join(QLatin1Char('\n'));
        for (const char* part :
             {"could not be verified", "signed by itself", "It expired on 2026-02-01 00:00 UTC.",
              "AB:CD", "SHA-256 fingerprint:", "Valid until:"})
            QVERIFY2(all.contains(QString::fromUtf8(part)), part);
        // A reader hears what happened when the dialog opens.
        QVERIFY(dialog.accessibleDescription().contains(QStringLiteral("signed by itself")));
    }

    void eachButtonGivesItsAnswer_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("cancel") << "Ca&ncel" << int(CertificateChoice::Cancel);
        QTest::newRow("once") << "&Connect This Time" << int(CertificateChoice::ConnectOnce);
        QTest::newRow("always") << "&Always Trust for Dune" << int(CertificateChoice::AlwaysTrust);
    }
    void eachButtonGivesItsAnswer() {
        QFETCH(QString, button);
        QFETCH(int, choice);
        CCertificateDlg dialog(nullptr, question());
        execAnd(dialog, [&] { findButton<QPushButton>(&dialog, button)->click(); });
        QCOMPARE(int(dialog.choice()), choice);
    }

    void aChangedCertificateIsNotTheFirstQuestion() {
        CCertificateDlg dialog(nullptr, changedQuestion());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("The server's certificate has changed"));
        // Both fingerprints before anything else of the certificate.
        auto* form = dialog.findChild<QFormLayout*>();
        QVERIFY(form);
        auto labelAt = [&](int row) {
            return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())
                ->text();
        };
        QCOMPARE(labelAt(0).remove(QLatin1Char('&')), QStringLiteral("SHA-256 fingerprint:"));
        QCOMPARE(labelAt(1).remove(QLatin1Char('&')), QStringLiteral("Trusted fingerprint:"));
        // No one-click trust: the box comes first, and Enter still cancels.
        QVERIFY(dialog.confirmBox());
        QVERIFY(!dialog.alwaysButton()->isEnabled());
        QVERIFY(dialog.cancelButton()->isDefault());
        dialog.confirmBox()->setChecked(true);
        QVERIFY(dialog.alwaysButton()->isEnabled());
        execAnd(dialog, [&] { dialog.alwaysButton()->click(); });
        QCOMPARE(dialog.choice(), CertificateChoice::AlwaysTrust);

        // The first question has no such box.
        CCertificateDlg first(nullptr, question());
        QVERIFY(!first.confirmBox());
        QVERIFY(first.alwaysButton()->isEnabled());
    }

    // An '&' in a world's name is a character of the name, not a second
    // underlined letter.
    void aWorldNameKeepsItsAmpersand() {
        CCertificateDlg dialog(nullptr, changedQuestion("R&D"));
        QCOMPARE(dialog.alwaysButton()->text(), QStringLiteral("&Always Trust for R&&D"));
    }

    // Tab goes round the question as it reads: down the dialog, and left to
    // right along the row of answers, every stop visibly focused. A box not
    // yet ticked leaves "Always Trust" out of the round.
    void tabRunsAsTheDialogReads_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("first question") << false << false;
        QTest::newRow("changed, box not ticked") << true << false;
        QTest::newRow("changed, box ticked") << true << true;
    }
    void tabRunsAsTheDialogReads() {
        QFETCH(bool, changed);
        QFETCH(bool, confirmed);
        CCertificateDlg dialog(nullptr, changed ? changedQuestion() : question());
        if (confirmed)
            dialog.confirmBox()->setChecked(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The dialog opens on the safe answer.
        QCOMPARE(QApplication::focusWidget(), dialog.cancelButton());

        QWidget* cancel = dialog.cancelButton();
        QList<QWidget*> round{cancel};
        std::map<QWidget*, QImage> focused;
        QStringList unseen;
        bool closed = false;
        // Round once, and one step past Cancel to see it without the focus.
        for (int step = 0; step < 20 && !closed; ++step) {
            QWidget* before = QApplication::focusWidget();
            QTest::keyClick(before, Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            QVERIFY(now && now != before);
            // The stop just left, drawn without the focus, must differ from
            // how it was drawn with it.
            if (focused.count(before) && before->grab().toImage() == focused[before])
                unseen << QString::fromLatin1(before->metaObject()->className()) +
                              QLatin1Char(' ') + before->accessibleName() +
                              before->property("text").toString();
            closed = before == cancel && step > 0;
            focused[now] = now->grab().toImage();
            if (now != cancel && !closed)
                round << now;
        }
        QVERIFY(closed);

        QList<QWidget*> expected{dialog.onceButton(), dialog.cancelButton()};
        if (!changed || confirmed)
            expected.prepend(dialog.alwaysButton());
        if (changed)
            expected.prepend(dialog.confirmBox());
        for (QWidget* w : expected)
            QVERIFY2(round.contains(w), w->metaObject()->className());
        // The fingerprints are stops too (the new one, and the trusted one
        // of a changed certificate): the player is asked to copy them.
        const int fingerprints = changed ? 2 : 1;
        QCOMPARE(round.size(), int(expected.size()) + fingerprints);

        // Read from the first stop after Cancel: each next stop is lower, or
        // on the same row and further right.
        const QList<QWidget*> reading = round.mid(1) + round.mid(0, 1);
        for (int i = 1; i < reading.size(); ++i) {
            const QPoint a = reading[i - 1]->mapTo(&dialog, QPoint(0, 0));
            const QPoint b = reading[i]->mapTo(&dialog, QPoint(0, 0));
            const bool sameRow = qAbs(a.y() - b.y()) < reading[i]->height() / 2;
            QVERIFY2(sameRow ? b.x() > a.x() : b.y() > a.y(),
                     qPrintable(QStringLiteral("stop %1 is out of order").arg(i)));
        }
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(" | "))));
    }

    void enterAndEscapeNeverConnect() {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            CCertificateDlg dialog(nullptr, question());
            execAnd(dialog, [&] { QTest::keyClick(&dialog, key); });
            QCOMPARE(dialog.choice(), CertificateChoice::Cancel);
        }
    }
};

TARN_WIDGET_TEST(CertificateDlgTest)
#include "CertificateDlgTest.moc"
