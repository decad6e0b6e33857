#pragma once

#include "display/SoundSink.h"

#include <QObject>

#include <functional>
#include <vector>

class QAudioOutput;
class QMediaPlayer;

// Plays server sounds with Qt Multimedia: one player for each sound that
// plays, at most a few at once; a new one beyond that ends the oldest.
// Where the system cannot play sounds at all, it says so once through
// `status` and from then on plays nothing.
class QtSoundSink : public QObject, public SoundSink {
    Q_OBJECT
public:
    // `backendProblem` answers why no player can be made (empty: one can).
    explicit QtSoundSink(std::function<void(const QString&)> status,
                         std::function<QString()> backendProblem = {},
                         QObject* parent = nullptr);
    ~QtSoundSink() override;

    void Play(const QString& file, const MediaCommand& request) override;
    void Stop(const MediaCommand& request) override;

    // Sounds were found unplayable here; nothing more is tried.
    bool Unplayable() const { return m_unplayable; }

private:
    struct Playing {
        QMediaPlayer* player;
        QAudioOutput* output;
        MediaCommand request;
        QString file;
    };
    void drop(std::size_t index);
    void dropPlayer(const QMediaPlayer* player);
    void giveUp(const QString& why);

    std::function<void(const QString&)> m_status;
    std::function<QString()> m_backendProblem;
    bool m_unplayable = false;
    std::vector<Playing> m_playing;
};
