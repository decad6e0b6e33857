#pragma once

#include "gamedata/MediaCommand.h"

#include <QString>

// Where a server's sounds are played: Qt Multimedia in the program, a
// recording stand-in in tests.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    // Plays a file of the media folder as the request says (volume, loops,
    // key, tag, type).
    virtual void Play(const QString& file, const MediaCommand& request) = 0;
    // Stops what the request names (name, key, tag, type; nothing named: all).
    virtual void Stop(const MediaCommand& request) = 0;
};
