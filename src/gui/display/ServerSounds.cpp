#include "display/ServerSounds.h"

#include "connection/AddressKind.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// At most this many fetches run for one window; further requests wait for
// the server to ask again.
constexpr std::size_t kMaxFetches = 8;
constexpr int kMaxRedirects = 5;

AddressKind KindOf(const QHostAddress& address) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v4 >> 24),
                                       static_cast<std::uint8_t>(v4 >> 16),
                                       static_cast<std::uint8_t>(v4 >> 8),
                                       static_cast<std::uint8_t>(v4)};
        return ClassifyAddress(std::span<const std::uint8_t>(bytes));
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = address.toIPv6Address();
        return ClassifyAddress(std::span<const std::uint8_t>(v6.c, 16));
    }
    return AddressKind::Invalid;
}

int DefaultPort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// A bound as the player reads it: whole megabytes where it is one.
QString Size(qint64 bytes) {
    constexpr qint64 mb = 1024 * 1024;
    return bytes % mb == 0 ? QStringLiteral("%1 MB").arg(bytes / mb)
                           : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

ServerSounds::ServerSounds(SoundSink& sink, std::function<void(const QString&)> status,
                           QObject* parent)
    : QObject(parent), m_sink(sink), m_status(std::move(status)),
      m_network(new QNetworkAccessManager(this)),
      m_lookup([](const QString& host, QObject* context, Answer answer) {
          QHostInfo::lookupHost(host, context, std::move(answer));
      }) {
    // A redirect is followed only to the same scheme and host: a game's
    // address may not send the client on to any other machine.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

ServerSounds::~ServerSounds() { Reset(); }

void ServerSounds::SetFolder(const QString& folder) { m_folder = folder; }

void ServerSounds::Reset() {
    m_defaultUrl.clear();
    m_lookups.clear();
    m_refused.clear();
    auto replies = std::move(m_replies);
    m_replies.clear();
    for (auto& [reply, fetch] : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool ServerSounds::makeRoom(qint64 needed) {
    const qint64 bound = m_limits.folderBytes;
    if (needed > bound)
        return false;
    struct Kept {
        QString path;
        QDateTime used;
        qint64 size;
    };
    std::vector<Kept> files;
    qint64 total = 0;
    QDirIterator it(m_folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        files.push_back({info.filePath(), info.lastModified(), info.size()});
        total += info.size();
    }
    if (total + needed <= bound)
        return true;
    // The files played longest ago go first: each play marks its file.
    std::sort(files.begin(), files.end(),
              [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : files) {
        if (total + needed <= bound)
            break;
        if (QFile::remove(k.path))
            total -= k.size;
    }
    return total + needed <= bound;
}

void ServerSounds::markUsed(const QString& file) {
    QFile f(file);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

void ServerSounds::Handle(const MediaCommand& command) {
    if (m_folder.isEmpty())
        return;
    switch (command.kind) {
    case MediaCommand::Kind::Default: m_defaultUrl = command.url; return;
    case MediaCommand::Kind::Stop: m_sink.Stop(command); return;
    case MediaCommand::Kind::Load:
    case MediaCommand::Kind::Play: break;
    }
    // Names may hold folders ("combat/hit.wav", "magic/hit.wav" are two
    // files): the cache mirrors them, cleaned, below the world's folder.
    const std::string safe = SafeMediaPath(command.name);
    if (safe.empty() || !IsAudioFileName(safe)) {
        m_status(QStringLiteral("%%% The server asked to play \"%1\", which is not a sound file; "
                                "it was ignored.\n")
                     .arg(FromUtf8(command.name).left(120)));
        return;
    }
    const QString file = QDir(m_folder).filePath(FromUtf8(safe));
    const bool play = command.kind == MediaCommand::Kind::Play;
    if (QFileInfo::exists(file)) {
        if (play) {
            markUsed(file);
            m_sink.Play(file, command);
        }
        return;
    }
    MediaCommand named = command;
    named.name = safe;
    const std::string url = MediaUrl(named, m_defaultUrl);
    if (url.empty())
        return; // nowhere to fetch it from: the server meant a file the player has
    fetch(command, FromUtf8(url), file, play);
}

void ServerSounds::fetch(const MediaCommand& command, const QString& url, const QString& file,
                         bool play) {
    for (auto& [reply, f] : m_replies)
        if (f.file == file) {
            // Already on its way; the latest wish to play it counts.
            f.play = f.play || play;
            return;
        }
    for (auto& [id, f] : m_lookups)
        if (f.file == file) {
            f.play = f.play || play;
            return;
        }
    if (m_replies.size() + m_lookups.size() >= kMaxFetches)
        return;
    const QUrl address(url);
    // Where the host name leads is known only once it is looked up: the
    // fetch waits for that, so that nothing is sent before the address is
    // judged.
    const int id = ++m_nextLookup;
    m_lookups[id] = {command, file, play, {}};
    m_lookup(address.host(), this,
             [this, id, address](const QHostInfo& info) { lookedUp(id, address, info); });
}

void ServerSounds::failed(const QString& file, const QString& why) {
    m_status(QStringLiteral("%%% The sound \"%1\" could not be fetched (%2).\n")
                 .arg(QFileInfo(file).fileName(), why));
}

void ServerSounds::lookedUp(int id, const QUrl& address, const QHostInfo& info) {
    auto it = m_lookups.find(id);
    if (it == m_lookups.end())
        return; // a new connection since
    Fetch f = std::move(it->second);
    m_lookups.erase(it);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        failed(f.file, info.errorString());
        return;
    }
    const Origin origin = m_origin ? m_origin() : Origin{};
    const QString host = address.host(QUrl::EncodeUnicode);
    // The game's own host, by the name it was reached by or by its address,
    // may serve its sounds wherever it is.
    const bool ownHost = !origin.host.isEmpty() && host.compare(origin.host, Qt::CaseInsensitive) == 0;
    for (const QHostAddress& a : info.addresses()) {
        const bool ownAddress =
            !origin.address.isNull() && a.isEqual(origin.address, QHostAddress::ConvertV4MappedToIPv4);
        if (ownHost || ownAddress || IsPublicAddress(KindOf(a)))
            continue;
        if (m_refused.insert(host.toLower()).second)
            m_status(QStringLiteral("%%% The server asked for sounds from %1, which is this "
                                    "computer or its local network and not the game's own host; "
                                    "they are not fetched.\n")
                         .arg(host.left(120)));
        return;
    }
    // Over plain http the connection goes to the address just judged, not
    // to whatever a second look-up of the name would say; the name still
    // goes in the request. Over https a different machine could not show a
    // certificate for the name, so the name is kept for the check.
    QUrl target = address;
    QByteArray hostHeader;
    if (address.scheme() == QLatin1String("http") && QHostAddress(host).isNull()) {
        QHostAddress pinned = info.addresses().constFirst();
        if (ownHost && !origin.address.isNull())
            pinned = origin.address;
        target.setHost(pinned.toString());
        f.pinnedName = host;
        hostHeader = address.host(QUrl::FullyEncoded).toUtf8();
        if (address.port() != -1)
            hostHeader += ':' + QByteArray::number(address.port());
    }
    get(std::move(f), target, hostHeader);
}

void ServerSounds::get(Fetch fetch, const QUrl& address, const QByteArray& hostHeader) {
    QNetworkRequest request{address};
    if (!hostHeader.isEmpty())
        request.setRawHeader("Host", hostHeader);
    request.setTransferTimeout(30000);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    if (fetch.deadline.isForever())
        fetch.deadline.setRemainingTime(m_limits.fetchTime);
    const QString pinnedName = fetch.pinnedName;
    const auto remaining = fetch.deadline.remainingTimeAsDuration();
    QNetworkReply* reply = m_network->get(request);
    m_replies[reply] = std::move(fetch);
    // A redirect stays on the address that was judged: same scheme, host
    // (the pinned address where there is one) and port. One that names the
    // pinned address's host name again is followed by hand, to the same
    // address: the library would look the name up afresh.
    connect(reply, &QNetworkReply::redirected, this,
            [this, reply, address, hostHeader, pinnedName](const QUrl& to) {
                if (to.scheme() != address.scheme() || DefaultPort(to) != DefaultPort(address)) {
                    cut(reply, QStringLiteral("the server sent it on to another address"));
                } else if (to.host().compare(address.host(), Qt::CaseInsensitive) == 0) {
                    emit reply->redirectAllowed();
                } else if (!pinnedName.isEmpty() &&
                           to.host(QUrl::EncodeUnicode).compare(pinnedName, Qt::CaseInsensitive) == 0) {
                    QUrl again = to;
                    again.setHost(address.host());
                    follow(reply, again, hostHeader);
                } else {
                    cut(reply, QStringLiteral("the server sent it on to another address"));
                }
            });
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_limits.fetchTime);
    connect(limit, &QTimer::timeout, this, [this, reply, seconds] {
        cut(reply, QStringLiteral("it took longer than %1 s").arg(std::max<qint64>(1, seconds.count())));
    });
    limit->start(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(remaining),
                          std::chrono::milliseconds(0)));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        auto it = m_replies.find(reply);
        if (it == m_replies.end())
            return;
        it->second.data += reply->readAll();
        if (it->second.data.size() > kMaxFile)
            cut(reply, QStringLiteral("larger than %1").arg(Size(kMaxFile)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void ServerSounds::cut(QNetworkReply* reply, const QString& why) {
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    it->second.cut = why;
    reply->abort();
}

void ServerSounds::follow(QNetworkReply* reply, const QUrl& to, const QByteArray& hostHeader) {
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    if (++it->second.redirects > kMaxRedirects) {
        cut(reply, QStringLiteral("too many redirects"));
        return;
    }
    Fetch fetch = std::move(it->second);
    m_replies.erase(it);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    get(std::move(fetch), to, hostHeader);
}

void ServerSounds::finished(QNetworkReply* reply) {
    reply->deleteLater();
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    Fetch f = std::move(it->second);
    m_replies.erase(it);
    if (reply->isOpen()) // not once aborted
        f.data += reply->readAll();
    auto fail = [&](const QString& why) { failed(f.file, why); };
    const QUrl finalUrl = reply->url();
    if (finalUrl.scheme() != QLatin1String("http") && finalUrl.scheme() != QLatin1String("https")) {
        fail(QStringLiteral("not an http address"));
        return;
    }
    if (!f.cut.isEmpty()) {
        fail(f.cut);
        return;
    }
    if (f.data.size() > kMaxFile) {
        fail(QStringLiteral("larger than %1").arg(Size(kMaxFile)));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    if (!AudioBytesMatchName(f.file.toStdString(),
                             std::string_view(f.data.constData(),
                                              static_cast<std::size_t>(f.data.size())))) {
        fail(QStringLiteral("it is not the kind of sound its name says"));
        return;
    }
    if (!makeRoom(f.data.size())) {
        fail(QStringLiteral("the world's sounds would take more than %1").arg(Size(m_limits.folderBytes)));
        return;
    }
    const QString folder = QFileInfo(f.file).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("the folder %1 could not be made").arg(folder));
        return;
    }
    QSaveFile out(f.file);
    if (!out.open(QIODevice::WriteOnly) || out.write(f.data) != f.data.size() || !out.commit()) {
        fail(out.errorString());
        return;
    }
    if (f.play)
        m_sink.Play(f.file, f.command);
}
