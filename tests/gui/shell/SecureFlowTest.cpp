/*
 * Runs the whole secure-connection path against a local TLS test server through the real main
 * window, answering each modal window with ModalScript steps. Certificates are made once for the
 * whole case. Each test gets a fresh temporary directory with a start folder, a new RecordingUi
 * and a new application; cleanup shuts the application down and stops the server. The first test
 * adds the world through the world list and trusts its certificate, then restarts the server with
 * another certificate on the same port and refuses it. The second sets a trust directly and
 * forgets it. sideFileTrust reads the settings file written beside the world list.
 */
#include "FlowTestSupport.h"
#include "TlsTestServer.h"
#include "WidgetTest.h"

#include "connection/CMudSocket.h"
#include "display/CMudView.h"
#include "display/COutputWnd.h"
#include "editors/TrustedCertificateRow.h"
#include "persistence/MudDoc.h"
#include "shell/WorldBar.h"

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>

// A player adds a secure world in the world list, connects, trusts its
// self-signed certificate once, sees the lock, and is asked again when the
// certificate changes; what was trusted is saved beside the world list.
class SecureFlowTest : public QObject {
    Q_OBJECT

    QTemporaryDir certs;
    // Made anew in init, so each test starts from an empty start folder; the certificates, by
    // contrast, last for the whole case.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordingUi> ui;
    std::unique_ptr<CMudApp> app;
    // Each test starts it with a certificate name; cleanup stops it.
    TlsTestServer server;

    CMainFrame* frame() const { return app->frame(); }
    QString cert(const char* name) const { return certs.filePath(QString::fromLatin1(name)); }

    // File > Connect, the world "Dune"; then the certificate question, if
    // `answer` names one of its buttons. Returns the question's text.
    QString connectDune(const QString& answer) {
        // The first step types Dune into the line and clicks Connect. The second step, added only
        // when an answer is given, clicks that button on the certificate question.
        ModalScript script;
        script.then(ModalScript::fromWords(QStringLiteral("line:Dune;click:Connect")));
        if (!answer.isEmpty())
            script.then(ModalScript::click(answer));
        runCommand(frame(), Command::Connect);
        // Wrapped in a lambda because the QTest macros return from the function they are in when a
        // check fails, which would not compile in a function that returns QString.
        [&] { VERIFY_SCRIPT(script); }();
        // The second window seen is the question; QList::value gives an empty string when there
        // was no second window.
        return script.seen.value(1);
    }

private slots:
    void initTestCase() { QVERIFY(TlsTestServer::makeCertificates(certs.path())); }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(dir->path()).mkpath("start"));
        ui = std::make_unique<RecordingUi>();
        app = MakeTestApp(*dir, *ui);
        // Start-up raises one modal window, which is dismissed with Enter; the script must have
        // seen it before the test goes on.
        ModalScript notice;
        notice.then(ModalScript::enter());
        QVERIFY(app->InitInstance());
        VERIFY_SCRIPT(notice);
        QVERIFY(QTest::qWaitForWindowExposed(frame()));
    }
    void cleanup() {
        if (app && frame())
            app->Shutdown();
        app.reset();
        ui.reset();
        server.stop();
    }

    void aSelfSignedWorldIsTrustedOnceAndAChangeIsCaught() {
        QVERIFY(server.start(certs.path(), QStringLiteral("self")));
        const QString port = QString::number(server.port());
        {
            ModalScript edit;
            // The world list step clicks Add, sets the host and port, and turns on the one check
            // box, which must be the TLS switch and still be off. It then clicks Exit, and the
            // next window is given the name Dune.
            edit.then(step([&](QWidget* w) {
                    clickButton(w, "Add");
                    auto* host = fieldOf<QLineEdit>(w, "Host Name:");
                    auto* portBox = fieldOf<QLineEdit>(w, "Port:");
                    auto* secure = w->findChild<QCheckBox*>();
                    QVERIFY(host && portBox && secure);
                    QCOMPARE(secure->text(), QStringLiteral("Secure &connection (TLS)"));
                    QVERIFY(!secure->isChecked());
                    host->clear();
                    QTest::keyClicks(host, "127.0.0.1");
                    portBox->clear();
                    QTest::keyClicks(portBox, port);
                    secure->click();
                    clickButton(w, "Exit");
                }))
                .then(ModalScript::type("Dune"));
            runCommand(frame(), Command::WorldList);
            VERIFY_SCRIPT(edit);
        }

        // The first question is answered by trusting for good, and its text must say that the
        // certificate is signed by itself.
        const QString question = connectDune(QStringLiteral("Always Trust for Dune"));
        QVERIFY2(question.contains(QStringLiteral("signed by itself")), qPrintable(question));
        CMudView* view = frame()->activeView();
        // The TLS handshake finishes after the question is answered, so the test waits up to 20
        // seconds for the lock.
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        // The trust is on disk at once, not only at the end of the run.
        const std::string selfPrint = TlsTestServer::fingerprint(cert("self.pem"));
        QCOMPARE(sideFileTrust("Dune"), selfPrint);
        QTRY_VERIFY_WITH_TIMEOUT(frame()->worldBar()->IsSecureEntry(0), 5000);
        QListWidgetItem* entry = frame()->worldBar()->list()->item(0);
        // The entry's text starts with a space; the secure state shows in its accessible text.
        QCOMPARE(entry->text(), QStringLiteral(" Dune"));
        QVERIFY(entry->data(Qt::AccessibleTextRole).toString().startsWith("Dune, secure"));

        // World > Server Information names the secure link.
        {
            ModalScript info;
            info.then(step([](QWidget* w) {
                auto* list = w->findChild<QListWidget*>();
                QVERIFY(list);
                QVERIFY(list->item(0)->text().startsWith("Connection: secure, TLS 1."));
                QCOMPARE(list->accessibleName(), QStringLiteral("Server information"));
                clickButton(w, "Close");
            }));
            runCommand(frame(), Command::ServerInfo);
            VERIFY_SCRIPT(info);
        }

        // Trusted: the next connection asks nothing.
        runCommand(frame(), Command::Disconnect);
        // Disconnecting clears the lock in the world bar straight away.
        QVERIFY(!frame()->worldBar()->IsSecureEntry(0));
        // With no answer the script has only the connect step; the trust saved above should leave
        // nothing to ask.
        connectDune({});
        QTRY_VERIFY_WITH_TIMEOUT(view->IsSecure(), 20000);
        runCommand(frame(), Command::Disconnect);

        // The game's certificate changes, at the same address: asked, and
        // refused.
        const QString samePort = QStringLiteral("--port=") + QString::number(server.port());
        // The server is restarted on the port it already had, with another certificate, so the
        // world still matches and what is caught is the changed certificate, not a new address.
        QVERIFY(server.start(certs.path(), QStringLiteral("self2"), {samePort}));
        CWorld* dune = app->document()->FindWorld("Dune", 0);
        QVERIFY(dune);
        // Checks that the world points at the restarted server, so the question below is about the
        // changed certificate.
        QCOMPARE(int(dune->m_port), int(server.port()));
        // (The dialog sets fingerprints in rows; the text is read without
        // the breaks.)
        const QString changed = connectDune(QStringLiteral("Cancel")).remove(QLatin1Char('\n'));
        QVERIFY2(changed.contains(QStringLiteral("is not the one you chose to trust")),
                 qPrintable(changed));
        // The question names both the trusted fingerprint and the new one.
        QVERIFY(
            changed.contains(QString::fromStdString(TlsTestServer::fingerprint(cert("self.pem")))));
        QVERIFY(changed.contains(
            QString::fromStdString(TlsTestServer::fingerprint(cert("self2.pem")))));
        // Cancel leaves the view with no world and the socket closed, and a line in the output
        // says why.
        QTRY_VERIFY_WITH_TIMEOUT(!view->currentWorld(), 5000);
        QVERIFY(!view->socket()->IsConnected());
        // Scans every line of the output buffer for the text.
        const auto said = [view](const char* text) {
            const OutputBuffer& b = view->output()->buffer();
            for (int i = 0; i < b.LineCount(); ++i)
                if (std::string(b.Line(i)).find(text) != std::string::npos)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(said("the server's certificate had changed"), 5000);

        // File > Exit: the trust is saved beside the world list.
        runCommand(frame(), Command::Exit);
        // The frame may already be gone after Exit, so a null frame counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!frame() || !frame()->isVisible(), 5000);
        // The saved world list keeps TLS on and the first fingerprint, because the changed
        // certificate was refused; the settings file beside it exists as well.
        const QJsonObject saved = dumpWorldList(dir->filePath("start/WorldLis.mud"));
        const QJsonObject settings = named(saved["worlds"], "Dune")["settings"].toObject();
        QCOMPARE(settings["tls"].toBool(), true);
        QCOMPARE(settings["trustedCertificate"].toString().toStdString(),
                 TlsTestServer::fingerprint(cert("self.pem")));
        QVERIFY(QFile::exists(dir->filePath("start/WorldLis.mud.json")));
    }

    // The world list dialog shows the trusted fingerprint; Forget takes it
    // back and writes the settings file at once.
    void theWorldListShowsAndForgetsTheTrust() {
        CMudDoc* doc = app->document();
        auto dune = std::make_shared<CWorld>();
        dune->m_name = "Dune";
        dune->m_host = "127.0.0.1";
        dune->m_port = 4001;
        dune->m_settings.tls = true;
        dune->m_settings.Trust("AB:CD:EF", "127.0.0.1", 4001);
        doc->AddWorld(dune);
        // Writes the settings file now, so the Forget below can be seen to change it on disk.
        QVERIFY(doc->SaveSettingsNow());
        QCOMPARE(sideFileTrust("Dune"), std::string("AB:CD:EF"));

        ModalScript edit;
        edit.then(step([&](QWidget* w) {
            auto* list = w->findChild<QListWidget*>();
            QVERIFY(list);
            list->setCurrentRow(0);
            auto* row = w->findChild<TrustedCertificateRow*>();
            QVERIFY(row);
            QCOMPARE(row->fingerprint()->text(), QStringLiteral("AB:CD:EF"));
            QVERIFY(row->forgetButton()->isEnabled());
            row->forgetButton()->click();
            // After Forget the row reads none, the button is disabled, and the settings file holds
            // an empty fingerprint.
            QCOMPARE(row->fingerprint()->text(), QStringLiteral("none"));
            QVERIFY(!row->forgetButton()->isEnabled());
            // Written while the dialog is still open.
            QCOMPARE(sideFileTrust("Dune"), std::string());
            clickButton(w, "Exit");
        }));
        runCommand(frame(), Command::WorldList);
        VERIFY_SCRIPT(edit);
        QVERIFY(dune->m_settings.trustedCertificate.empty());
    }

private:
    // The trusted certificate of a world in the settings file on disk.
    std::string sideFileTrust(const char* world) const {
        // Returns "(no file)" or "(no entry)" when the file or the world is missing, so these
        // cases differ from an empty string, which means no trust.
        QFile file(dir->filePath("start/WorldLis.mud.json"));
        if (!file.open(QIODevice::ReadOnly))
            return "(no file)";
        const QJsonArray worlds = QJsonDocument::fromJson(file.readAll())["worlds"].toArray();
        for (const QJsonValue& w : worlds)
            if (w["name"].toString() == QLatin1String(world))
                return w["trustedCertificate"].toString().toStdString();
        return "(no entry)";
    }
};

TARN_WIDGET_TEST(SecureFlowTest)
#include "SecureFlowTest.moc"
