#pragma once

#include "display/SoundSink.h"
#include "gamedata/MediaCommand.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QNetworkAccessManager;
class QNetworkReply;

// The sounds a server asks a world window to play (Client.Media, MSP):
// files come from the world's media folder, and what is missing there is
// fetched over http or https first. Every name is cleaned to a path inside
// the folder, its own folders kept; only audio files are kept, each at most 20 MB and
// the folder at most 200 MB (the files played longest ago make room).
class ServerSounds : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFile = 20LL * 1024 * 1024;
    static constexpr qint64 kMaxFolder = 200LL * 1024 * 1024;

    ServerSounds(SoundSink& sink, std::function<void(const QString&)> status,
                 QObject* parent = nullptr);
    ~ServerSounds() override;

    // The folder of the world's files; empty: requests are ignored.
    void SetFolder(const QString& folder);
    const QString& Folder() const { return m_folder; }
    // A new connection: its default url is forgotten and fetches under way
    // are dropped.
    void Reset();
    void Handle(const MediaCommand& command);

    // Fetches under way.
    int Pending() const { return static_cast<int>(m_replies.size()); }

private:
    void fetch(const MediaCommand& command, const QString& url, const QString& file, bool play);
    void finished(QNetworkReply* reply);
    // Frees room for `needed` more bytes by removing the files played longest
    // ago; false when even an empty folder would not hold them.
    bool makeRoom(qint64 needed);
    void markUsed(const QString& file);

    SoundSink& m_sink;
    std::function<void(const QString&)> m_status;
    QString m_folder;
    std::string m_defaultUrl;
    QNetworkAccessManager* m_network = nullptr;
    struct Fetch {
        MediaCommand command;
        QString file;
        bool play;
        QByteArray data;
    };
    std::map<QNetworkReply*, Fetch> m_replies;
};
