#include "WidgetTest.h"

#include "display/MediaBackend.h"
#include "display/QtSoundSink.h"

#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QtTest>

// Server sounds through Qt Multimedia. On a system whose media back end
// cannot make a player, no player may be made at all (the back end would
// crash making it), and the user hears why once, not with every sound the
// game sends. Where one can be made, a file it cannot decode costs only that
// sound.
class QtSoundSinkTest : public QObject {
    Q_OBJECT
private slots:
    void unplayableSystemIsToldOnceAndPlaysNothing();
    void undecodableFileIsDroppedAndTheNextPlays();
};

namespace {

// Two seconds of 8-bit mono silence: still playing when looked at.
QByteArray Silence() {
    const quint32 rate = 8000, frames = 2 * rate;
    QByteArray out;
    auto u32 = [&](quint32 v) { for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    out.append("RIFF");
    u32(36 + frames);
    out.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.append("data");
    u32(frames);
    out.append(QByteArray(int(frames), char(0x80)));
    return out;
}

} // namespace

void QtSoundSinkTest::unplayableSystemIsToldOnceAndPlaysNothing() {
    QStringList said;
    int asked = 0;
    QtSoundSink sink([&](const QString& line) { said << line; },
                     [&] {
                         ++asked;
                         return QStringLiteral("GStreamer lacks videoconvert");
                     });
    MediaCommand sound;
    sound.kind = MediaCommand::Kind::Play;
    sound.name = "ping.wav";
    MediaCommand music = sound;
    music.type = MediaCommand::Type::Music;
    music.key = "theme";

    sink.Play(QStringLiteral("/nowhere/ping.wav"), sound);
    sink.Play(QStringLiteral("/nowhere/ping.wav"), sound);
    sink.Play(QStringLiteral("/nowhere/theme.ogg"), music);
    MediaCommand all;
    all.kind = MediaCommand::Kind::Stop;
    all.type = MediaCommand::Type::Any;
    sink.Stop(all);

    QCOMPARE(said, QStringList{QStringLiteral(
                       "%%% Sounds cannot be played on this system: GStreamer lacks videoconvert.\n")});
    QVERIFY(sink.Unplayable());
    QCOMPARE(asked, 1);
    QVERIFY(sink.findChildren<QMediaPlayer*>().isEmpty());
}

void QtSoundSinkTest::undecodableFileIsDroppedAndTheNextPlays() {
    if (const QString why = MediaBackendProblem(); !why.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no media back end here: ") + why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.wav"));
    const QString good = dir.filePath(QStringLiteral("good.wav"));
    for (const auto& [path, bytes] : {std::pair{broken, QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)},
                                      std::pair{good, Silence()}}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QStringList said;
    QtSoundSink sink([&](const QString& line) { said << line; });
    MediaCommand sound;
    sound.kind = MediaCommand::Kind::Play;

    sink.Play(broken, sound);
    QTRY_VERIFY_WITH_TIMEOUT(sink.findChildren<QMediaPlayer*>().isEmpty(), 5000);

    sink.Play(good, sound);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto players = sink.findChildren<QMediaPlayer*>();
            return players.size() == 1 &&
                   players[0]->playbackState() == QMediaPlayer::PlayingState;
        }(),
        5000);
    QVERIFY2(said.isEmpty(), qPrintable(said.join(QString())));
    QVERIFY(!sink.Unplayable());
}

TARN_WIDGET_TEST(QtSoundSinkTest)
#include "QtSoundSinkTest.moc"
