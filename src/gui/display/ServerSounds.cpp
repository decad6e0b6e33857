#include "display/ServerSounds.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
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
// One download, however slowly the bytes trickle in.
constexpr int kMaxFetchMs = 120000;

} // namespace

ServerSounds::ServerSounds(SoundSink& sink, std::function<void(const QString&)> status,
                           QObject* parent)
    : QObject(parent), m_sink(sink), m_status(std::move(status)),
      m_network(new QNetworkAccessManager(this)) {
    // A redirect is followed only to the same scheme and host: a game's
    // address may not send the client on to any other machine.
    m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

ServerSounds::~ServerSounds() { Reset(); }

void ServerSounds::SetFolder(const QString& folder) { m_folder = folder; }

void ServerSounds::Reset() {
    m_defaultUrl.clear();
    auto replies = std::move(m_replies);
    m_replies.clear();
    for (auto& [reply, fetch] : replies) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool ServerSounds::makeRoom(qint64 needed) {
    if (needed > kMaxFolder)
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
    if (total + needed <= kMaxFolder)
        return true;
    // The files played longest ago go first: each play marks its file.
    std::sort(files.begin(), files.end(),
              [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : files) {
        if (total + needed <= kMaxFolder)
            break;
        if (QFile::remove(k.path))
            total -= k.size;
    }
    return total + needed <= kMaxFolder;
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
    for (const auto& [reply, f] : m_replies)
        if (f.file == file) {
            // Already on its way; the latest wish to play it counts.
            m_replies[reply].play = m_replies[reply].play || play;
            return;
        }
    if (m_replies.size() >= kMaxFetches)
        return;
    const QUrl address(url);
    QNetworkRequest request{address};
    request.setTransferTimeout(30000);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply* reply = m_network->get(request);
    m_replies[reply] = {command, file, play, {}};
    connect(reply, &QNetworkReply::redirected, this, [reply, address](const QUrl& to) {
        if (to.scheme() == address.scheme() &&
            to.host().compare(address.host(), Qt::CaseInsensitive) == 0 &&
            to.port(to.scheme() == QLatin1String("https") ? 443 : 80) ==
                address.port(address.scheme() == QLatin1String("https") ? 443 : 80))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    auto* limit = new QTimer(reply);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit->start(kMaxFetchMs);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        auto it = m_replies.find(reply);
        if (it == m_replies.end())
            return;
        it->second.data += reply->readAll();
        if (it->second.data.size() > kMaxFile)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
}

void ServerSounds::finished(QNetworkReply* reply) {
    reply->deleteLater();
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    Fetch f = std::move(it->second);
    m_replies.erase(it);
    f.data += reply->readAll();
    const QString name = QFileInfo(f.file).fileName();
    auto fail = [&](const QString& why) {
        m_status(QStringLiteral("%%% The sound \"%1\" could not be fetched (%2).\n").arg(name, why));
    };
    const QUrl finalUrl = reply->url();
    if (finalUrl.scheme() != QLatin1String("http") && finalUrl.scheme() != QLatin1String("https")) {
        fail(QStringLiteral("not an http address"));
        return;
    }
    if (f.data.size() > kMaxFile) {
        fail(QStringLiteral("larger than 20 MB"));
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
        fail(QStringLiteral("the world's sounds would take more than 200 MB"));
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
