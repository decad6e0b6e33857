#pragma once

#include "display/SoundSink.h"
#include "gamedata/MediaCommand.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <set>

class QHostInfo;
class QNetworkAccessManager;
class QNetworkReply;

// The sounds a server asks a world window to play (Client.Media, MSP):
// files come from the world's media folder, and what is missing there is
// fetched over http or https first. Every name is cleaned to a path inside
// the folder, its own folders kept; only audio files are kept, each at most 20 MB and
// the folder at most 200 MB (the files played longest ago make room).
// A server may point the client only at public addresses or at its own
// host: never at another machine of the player's own network or at the
// player's machine, whose services trust whoever is that close.
class ServerSounds : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFile = 20LL * 1024 * 1024;
    static constexpr qint64 kMaxFolder = 200LL * 1024 * 1024;

    ServerSounds(SoundSink& sink, std::function<void(const QString&)> status,
                 QObject* parent = nullptr);
    ~ServerSounds() override;

    // The game's host as it was connected to, and the address it reached.
    struct Origin {
        QString host;
        QHostAddress address;
    };
    void SetOrigin(std::function<Origin()> origin) { m_origin = std::move(origin); }

    // How much one world's folder may hold and how long one download may
    // take, however slowly its bytes trickle in.
    struct Limits {
        qint64 folderBytes = kMaxFolder;
        std::chrono::milliseconds fetchTime{120000};
    };
    void SetLimits(const Limits& limits) { m_limits = limits; }

    // Looks a host name up and answers once, on the thread of `context`.
    // The system's resolver unless set: a test answers for names that no
    // resolver knows, to see where the fetch really goes.
    using Answer = std::function<void(const QHostInfo&)>;
    using Lookup = std::function<void(const QString& host, QObject* context, Answer answer)>;
    void SetLookup(Lookup lookup) { m_lookup = std::move(lookup); }

    // The folder of the world's files; empty: requests are ignored.
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }
    // A new connection: its default url is forgotten and fetches under way
    // are dropped.
    void Reset();
    void Handle(const MediaCommand& command);

    // Fetches under way, their host's look-up included.
    int Pending() const { return static_cast<int>(m_replies.size() + m_lookups.size()); }

private:
    struct Fetch {
        MediaCommand command;
        QString file;
        bool play;
        QByteArray data;
        // Why the client itself ended the download, when it did.
        QString cut;
        // Plain http pinned to an address: the name it stands for, which a
        // redirect may name again.
        QString pinnedName;
        int redirects = 0;
        // Set by the first request; redirects share it.
        QDeadlineTimer deadline{QDeadlineTimer::Forever};
    };
    void fetch(const MediaCommand& command, const QString& url, const QString& file, bool play);
    void lookedUp(int id, const QUrl& address, const QHostInfo& info);
    void get(Fetch fetch, const QUrl& address, const QByteArray& hostHeader);
    void finished(QNetworkReply* reply);
    // Ends a download for a reason of the client's own, said when it ends.
    void cut(QNetworkReply* reply, const QString& why);
    // Follows a redirect of a pinned download to `to` on the pinned address.
    void follow(QNetworkReply* reply, const QUrl& to, const QByteArray& hostHeader);
    void failed(const QString& file, const QString& why);
    // Frees room for `needed` more bytes by removing the files played longest
    // ago; false when even an empty folder would not hold them.
    bool makeRoom(qint64 needed);
    void markUsed(const QString& file);

    SoundSink& m_sink;
    std::function<void(const QString&)> m_status;
    QString m_folder;
    std::string m_defaultUrl;
    QNetworkAccessManager* m_network = nullptr;
    std::function<Origin()> m_origin;
    Limits m_limits;
    Lookup m_lookup;
    std::map<QNetworkReply*, Fetch> m_replies;
    // Fetches whose host is being looked up, by look-up; a Reset forgets
    // them, so a late answer finds nothing to do.
    std::map<int, Fetch> m_lookups;
    int m_nextLookup = 0;
    // Hosts already refused on this connection: one line says so.
    std::set<QString> m_refused;
};
