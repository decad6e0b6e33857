#pragma once

#include "display/SoundSink.h"

#include <QObject>

#include <vector>

class QAudioOutput;
class QMediaPlayer;

// Plays server sounds with Qt Multimedia: one player for each sound that
// plays, at most a few at once; a new one beyond that ends the oldest.
class QtSoundSink : public QObject, public SoundSink {
    Q_OBJECT
public:
    explicit QtSoundSink(QObject* parent = nullptr);
    ~QtSoundSink() override;

    void Play(const QString& file, const MediaCommand& request) override;
    void Stop(const MediaCommand& request) override;

private:
    struct Playing {
        QMediaPlayer* player;
        QAudioOutput* output;
        MediaCommand request;
        QString file;
    };
    void drop(std::size_t index);
    std::vector<Playing> m_playing;
};
