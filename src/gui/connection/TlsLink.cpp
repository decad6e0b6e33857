/*
 * Turns a TLS socket and its certificate into plain values for the rest of the connection code.
 * MakeTlsSocket builds a socket that asks for TLS 1.2 or later and verifies the peer.
 * CertificateFactsOf gathers the certificate's subject, issuer, dates, SHA-256 digest (passed to
 * FormatFingerprint), its names, and the library's errors mapped to CertificateProblem kinds.
 * TlsProtocolName names the negotiated protocol, and the helpers in the anonymous namespace render
 * names and times as UTF-8 strings. No state is kept between calls.
 */
#include "connection/TlsLink.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace {

// The length comes from the QByteArray, not from a terminating zero, so the std::string holds
// exactly the encoded bytes.
std::string Utf8(const QString& text) {
    const QByteArray b = text.toUtf8();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// "CN=mud.example.org, O=Example": the parts a player can recognise, most
// particular first.
std::string DistinguishedName(const QSslCertificate& c, bool issuer) {
    // The order of this table is the order of the output, CN first and country last; a field with
    // several values gives one "KEY=value" entry for each.
    const std::pair<QSslCertificate::SubjectInfo, const char*> parts[] = {
        {QSslCertificate::CommonName, "CN"},
        {QSslCertificate::Organization, "O"},
        {QSslCertificate::OrganizationalUnitName, "OU"},
        {QSslCertificate::LocalityName, "L"},
        {QSslCertificate::StateOrProvinceName, "ST"},
        {QSslCertificate::CountryName, "C"},
    };
    QStringList out;
    for (const auto& [info, label] : parts) {
        const QStringList values = issuer ? c.issuerInfo(info) : c.subjectInfo(info);
        for (const QString& v : values)
            out << QString::fromLatin1(label) + QLatin1Char('=') + v;
    }
    // When no field has a value, "(none)" is returned instead of an empty string.
    return out.isEmpty() ? std::string("(none)") : Utf8(out.join(QStringLiteral(", ")));
}

std::string When(const QDateTime& t) {
    if (!t.isValid())
        return "(unknown)";
    // The time is converted to UTC first, so the same certificate reads the same on every machine:
    // an instant given at +01:00 prints one hour earlier.
    return Utf8(t.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")));
}

} // namespace

QSslSocket* MakeTlsSocket(QObject* parent) {
    auto* socket = new QSslSocket(parent);
    QSslConfiguration conf = socket->sslConfiguration();
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    // With VerifyPeer, a failed check is reported through sslErrors, and the handshake stops
    // unless those errors are ignored.
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(conf);
    return socket;
}

// Several library errors fold into one kind, and any error not listed becomes Other, whose text
// CertificateFactsOf keeps separately.
CertificateProblem CertificateProblemOf(QSslError::SslError error) {
    switch (error) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return CertificateProblem::SelfSigned;
    case QSslError::CertificateExpired:
        return CertificateProblem::Expired;
    case QSslError::CertificateNotYetValid:
        return CertificateProblem::NotYetValid;
    case QSslError::HostNameMismatch:
        return CertificateProblem::WrongHost;
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return CertificateProblem::UnknownIssuer;
    case QSslError::CertificateRevoked:
        return CertificateProblem::Revoked;
    default:
        return CertificateProblem::Other;
    }
}

CertificateFacts CertificateFactsOf(const QSslCertificate& c, const QList<QSslError>& errors) {
    CertificateFacts f;
    f.subject = DistinguishedName(c, false);
    f.issuer = DistinguishedName(c, true);
    f.validFrom = When(c.effectiveDate());
    f.validUntil = When(c.expiryDate());
    const QByteArray digest = c.digest(QCryptographicHash::Sha256);
    f.sha256 = FormatFingerprint(
        std::string_view(digest.constData(), static_cast<std::size_t>(digest.size())));
    // Common names come first, then DNS and IP alternatives not already present: CN=a with
    // alternatives a and b gives the names a, b.
    for (const QString& name : c.subjectInfo(QSslCertificate::CommonName))
        f.names.push_back(Utf8(name));
    const auto alternatives = c.subjectAlternativeNames();
    for (auto it = alternatives.begin(); it != alternatives.end(); ++it) {
        if (it.key() != QSsl::DnsEntry && it.key() != QSsl::IpAddressEntry)
            continue;
        const std::string name = Utf8(it.value());
        if (std::find(f.names.begin(), f.names.end(), name) == f.names.end())
            f.names.push_back(name);
    }
    for (const QSslError& e : errors) {
        const CertificateProblem p = CertificateProblemOf(e.error());
        // One certificate may draw several errors of one kind (a self-signed
        // one is also of an unknown issuer); each kind is said once.
        if (p == CertificateProblem::UnknownIssuer &&
            std::find(f.problems.begin(), f.problems.end(), CertificateProblem::SelfSigned) !=
                f.problems.end())
            continue;
        // When UnknownIssuer came first, it is removed here, so either order of the two errors
        // leaves only SelfSigned.
        if (p == CertificateProblem::SelfSigned)
            std::erase(f.problems, CertificateProblem::UnknownIssuer);
        if (std::find(f.problems.begin(), f.problems.end(), p) == f.problems.end())
            f.problems.push_back(p);
        // Other is listed once in problems, but each Other error keeps its own text: two unlisted
        // errors give one Other and two strings.
        if (p == CertificateProblem::Other)
            f.otherProblems.push_back(Utf8(e.errorString()));
    }
    return f;
}

std::string TlsProtocolName(int protocol) {
    switch (static_cast<QSsl::SslProtocol>(protocol)) {
    case QSsl::TlsV1_2:
        return "TLS 1.2";
    case QSsl::TlsV1_3:
        return "TLS 1.3";
    // Any other protocol value, unknown ones included, is reported as plain "TLS".
    default:
        return "TLS";
    }
}
