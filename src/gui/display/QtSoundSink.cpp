/*
 * Plays each sound with its own QMediaPlayer and QAudioOutput, held in m_playing oldest first.
 * Play first lets matching music go on or replaces a sound with the same key. It then ends the
 * oldest when kMaxPlaying are already playing, and makes, records and starts the new pair. Stop
 * ends every entry that matches. Entries leave the list only through drop, on a stop, an error, a
 * replacement or destruction. The first back-end failure sets m_unplayable and reports through
 * m_status, after which Play does nothing.
 */
#include "display/QtSoundSink.h"

#include "display/MediaBackend.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace {
constexpr std::size_t kMaxPlaying = 8;

// Empty fields and Type::Any match anything. A name matches either the playing file's base name or
// the name it was asked for by, so a stop naming "hit.wav" ends ".../combat/hit.wav".
bool Matches(const MediaCommand& stop, const MediaCommand& playing, const QString& file) {
    if (stop.type != MediaCommand::Type::Any && stop.type != playing.type)
        return false;
    if (!stop.name.empty() && QFileInfo(file).fileName() != QString::fromStdString(stop.name) &&
        playing.name != stop.name)
        return false;
    if (!stop.key.empty() && stop.key != playing.key)
        return false;
    if (!stop.tag.empty() && stop.tag != playing.tag)
        return false;
    return true;
}
} // namespace

QtSoundSink::QtSoundSink(std::function<void(const QString&)> status,
                         std::function<QString()> backendProblem, QObject* parent)
    : QObject(parent), m_status(std::move(status)),
      m_backendProblem(backendProblem ? std::move(backendProblem) : MediaBackendProblem) {}

QtSoundSink::~QtSoundSink() {
    // Dropping from the end means each erase moves no other entries.
    while (!m_playing.empty())
        drop(m_playing.size() - 1);
}

void QtSoundSink::drop(std::size_t index) {
    // The entry is copied and erased before stop(). A stop() that emits StoppedState then reaches
    // dropPlayer, which finds nothing, and the entry is not dropped twice.
    Playing p = m_playing[index];
    m_playing.erase(m_playing.begin() + static_cast<std::ptrdiff_t>(index));
    p.player->stop();
    // deleteLater, because drop runs from the player's own signal handlers below, and the player
    // must outlive its emission.
    p.player->deleteLater();
    p.output->deleteLater();
}

void QtSoundSink::dropPlayer(const QMediaPlayer* player) {
    for (std::size_t i = 0; i < m_playing.size(); ++i)
        if (m_playing[i].player == player) {
            drop(i);
            return;
        }
}

void QtSoundSink::giveUp(const QString& why) {
    m_unplayable = true;
    qWarning("Sounds cannot be played: %s", qPrintable(why));
    if (m_status)
        m_status(QStringLiteral("%%% Sounds cannot be played on this system: %1.\n").arg(why));
}

void QtSoundSink::Play(const QString& file, const MediaCommand& request) {
    if (m_unplayable)
        return;
    if (const QString why = m_backendProblem(); !why.isEmpty()) {
        giveUp(why);
        return;
    }
    for (std::size_t i = 0; i < m_playing.size(); ++i) {
        Playing& p = m_playing[i];
        // Music that is asked for again while it plays goes on.
        if (request.type == MediaCommand::Type::Music && request.continueSame && p.file == file &&
            p.player->playbackState() == QMediaPlayer::PlayingState)
            return;
        // A key names one sound at a time: the new one replaces the old.
        if (!request.key.empty() && p.request.key == request.key) {
            // The erase shifts the later entries, so the loop cannot go on with i.
            drop(i);
            break;
        }
    }
    if (m_playing.size() >= kMaxPlaying)
        drop(0);
    auto* player = new QMediaPlayer(this);
    // A back end that could not make its part of the player leaves it
    // without one; every later call on it would only fail again.
    if (player->error() != QMediaPlayer::NoError) {
        const QString why = player->errorString();
        // A plain delete is enough: nothing is connected to the player yet.
        delete player;
        giveUp(why.isEmpty() ? QStringLiteral("the media back end could not make a player") : why);
        return;
    }
    auto* output = new QAudioOutput(this);
    player->setAudioOutput(output);
    // Volume 0–100 maps to 0.0–1.0; for example, 50 gives 0.5.
    output->setVolume(static_cast<float>(request.volume) / 100.0f);
    // A negative loop count means play forever.
    player->setLoops(request.loops < 0 ? QMediaPlayer::Infinite : request.loops);
    // The entry is recorded before the signals are connected and the source is set, so an error
    // raised by setSource finds it and drops it.
    m_playing.push_back({player, output, request, file});
    connect(player, &QMediaPlayer::playbackStateChanged, this,
            [this, player](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::StoppedState)
                    dropPlayer(player);
            });
    // A file the back end cannot read or decode costs only that sound. The
    // error may come while the source is still being set.
    connect(player, &QMediaPlayer::errorOccurred, this,
            [this, player](QMediaPlayer::Error error) {
                if (error != QMediaPlayer::NoError)
                    dropPlayer(player);
            });
    player->setSource(QUrl::fromLocalFile(file));
    // Here the error handler has already dropped the entry and queued the player for deletion.
    if (player->error() != QMediaPlayer::NoError)
        return;
    if (request.startMs > 0)
        player->setPosition(request.startMs);
    player->play();
}

void QtSoundSink::Stop(const MediaCommand& request) {
    // Walking backwards lets drop erase entries without skipping the one that slides into place.
    for (std::size_t i = m_playing.size(); i-- > 0;)
        if (Matches(request, m_playing[i].request, m_playing[i].file))
            drop(i);
}
