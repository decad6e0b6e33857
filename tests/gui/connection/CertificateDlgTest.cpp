#include "DialogTestHelpers.h"
#include "WidgetTest.h"

#include "connection/CertificateDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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

private slots:
    void showsTheFactsAndOffersThreeAnswers() {
        CCertificateDlg dialog(nullptr, question());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Secure Connection to Dune"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
        QCOMPARE(dialog.onceButton()->text(), QStringLiteral("Connect This Time"));
        QCOMPARE(dialog.alwaysButton()->text(), QStringLiteral("Always Trust for Dune"));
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
        QTest::newRow("cancel") << "Cancel" << int(CertificateChoice::Cancel);
        QTest::newRow("once") << "Connect This Time" << int(CertificateChoice::ConnectOnce);
        QTest::newRow("always") << "Always Trust for Dune" << int(CertificateChoice::AlwaysTrust);
    }
    void eachButtonGivesItsAnswer() {
        QFETCH(QString, button);
        QFETCH(int, choice);
        CCertificateDlg dialog(nullptr, question());
        execAnd(dialog, [&] { findButton<QPushButton>(&dialog, button)->click(); });
        QCOMPARE(int(dialog.choice()), choice);
    }

    void aChangedCertificateIsNotTheFirstQuestion() {
        CertificateFacts f;
        f.subject = f.issuer = "CN=localhost";
        f.sha256 = "AB:CD";
        f.problems = {CertificateProblem::SelfSigned};
        CCertificateDlg dialog(
            nullptr, AskAboutCertificate(f, CertificateVerdict::AskChanged, "Dune",
                                         "dune.example", 6790, "11:22"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("The server's certificate has changed"));
        // Both fingerprints before anything else of the certificate.
        auto* form = dialog.findChild<QFormLayout*>();
        QVERIFY(form);
        auto labelAt = [&](int row) {
            return qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())
                ->text();
        };
        QCOMPARE(labelAt(0), QStringLiteral("SHA-256 fingerprint:"));
        QCOMPARE(labelAt(1), QStringLiteral("Trusted fingerprint:"));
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
