#pragma once

// A TLS game server for the widget tests (tls_server.py beside this file):
// certificates made at test time with the openssl command, and a server on
// 127.0.0.1 that answers every connection with one of them.

#include "connection/Certificate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>
#include <string>

class TlsTestServer {
public:
    static QString script() {
        return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() +
               QStringLiteral("/tls_server.py");
    }

    // Makes the test authority and the certificates (good, expired,
    // wronghost, self, self2) in the folder; false when that failed.
    static bool makeCertificates(const QString& folder) {
        QProcess make;
        make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        make.start(QStringLiteral("python3"), {script(), QStringLiteral("certs"), folder});
        return make.waitForFinished(120000) && make.exitStatus() == QProcess::NormalExit &&
               make.exitCode() == 0;
    }

    // The test's authority is handed to the client through the toolkit's
    // default configuration, in this process only: the program itself has
    // no way to add one.
    static void trustAuthority(const QString& caPem) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(QSslCertificate::fromPath(caPem));
        QSslConfiguration::setDefaultConfiguration(conf);
    }

    static std::string fingerprint(const QString& pem) {
        const auto list = QSslCertificate::fromPath(pem);
        if (list.isEmpty())
            return {};
        const QByteArray d = list.first().digest(QCryptographicHash::Sha256);
        return FormatFingerprint(
            std::string_view(d.constData(), static_cast<std::size_t>(d.size())));
    }

    ~TlsTestServer() { stop(); }

    // Serves with NAME.pem and NAME.key of the folder; false when the
    // server did not come up.
    bool start(const QString& folder, const QString& name, const QStringList& extra = {}) {
        stop();
        m_logs = std::make_unique<QTemporaryDir>();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString base = folder + QLatin1Char('/') + name;
        m_process->start(QStringLiteral("python3"),
                         QStringList{script(), QStringLiteral("serve"), base + ".pem",
                                     base + ".key", m_logs->path()} +
                             extra);
        if (!m_process->waitForStarted(10000))
            return false;
        for (int i = 0; i < 150 && !m_process->canReadLine(); ++i)
            m_process->waitForReadyRead(200);
        m_port = static_cast<quint16>(m_process->readLine().trimmed().toUInt());
        return m_port != 0;
    }
    void stop() {
        if (m_process) {
            m_process->kill();
            m_process->waitForFinished(5000);
            m_process.reset();
        }
    }
    quint16 port() const { return m_port; }
    // What the client sent on its n-th connection (from 1), decrypted.
    QByteArray received(int connection) const {
        QFile f(m_logs->filePath(QStringLiteral("conn-%1.bin").arg(connection)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_logs;
    quint16 m_port = 0;
};
