#include "WidgetTest.h"

#include "display/QtSoundSink.h"

#include <QMediaPlayer>
#include <QtTest>

// Server sounds on a system whose media back end cannot make a player: no
// player may be made at all (the back end would crash making it), and the
// user hears why once, not with every sound the game sends.
class QtSoundSinkTest : public QObject {
    Q_OBJECT
private slots:
    void unplayableSystemIsToldOnceAndPlaysNothing();
};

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

TARN_WIDGET_TEST(QtSoundSinkTest)
#include "QtSoundSinkTest.moc"
