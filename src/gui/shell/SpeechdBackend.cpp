#include "shell/SpeechBackend.h"

#include <QStandardPaths>
#include <QString>

#include <cstdlib>
#include <mutex>

#include <libspeechd.h>

namespace {

// speech-dispatcher's client library reports the end of messages on a
// thread of its own, through plain function pointers: the one open
// connection is found here.
class SpeechdBackend;
std::mutex g_lock;
SpeechdBackend* g_current = nullptr;

class SpeechdBackend : public SpeechBackend {
public:
    ~SpeechdBackend() override { Close(); }

    std::string Open(std::function<void(int)> finished) override {
        Close();
        char* error = nullptr;
        // No spawning here: the library would wait for the server to come up
        // while the window does nothing. The service starts it instead.
        SPDConnection* connection = spd_open2("tarn32", "game", nullptr, SPD_MODE_THREADED,
                                              nullptr, 0, &error);
        if (!connection) {
            std::string why = error ? error : "no connection";
            std::free(error);
            return why;
        }
        std::free(error);
        {
            const std::lock_guard<std::mutex> lock(g_lock);
            m_finished = std::move(finished);
            g_current = this;
        }
        connection->callback_end = &SpeechdBackend::Report;
        connection->callback_cancel = &SpeechdBackend::Report;
        spd_set_notification_on(connection, SPD_END);
        spd_set_notification_on(connection, SPD_CANCEL);
        m_connection = connection;
        return {};
    }

    void Close() override {
        if (!m_connection)
            return;
        // Closing ends the library's thread; reports that raced with it
        // find no connection.
        spd_close(m_connection);
        m_connection = nullptr;
        const std::lock_guard<std::mutex> lock(g_lock);
        if (g_current == this)
            g_current = nullptr;
        m_finished = nullptr;
    }

    int Say(const std::string& text) override {
        if (!m_connection)
            return -1;
        // The server drops the whole connection over a text that is not
        // UTF-8; whatever went wrong before, it gets replacement characters.
        const QByteArray valid =
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
        return spd_say(m_connection, SPD_MESSAGE, valid.constData());
    }

    void Cancel() override {
        if (m_connection)
            spd_cancel(m_connection);
    }

    void SetRate(int rate) override {
        if (m_connection)
            spd_set_voice_rate(m_connection, rate);
    }

    void SetVolume(int volume) override {
        if (m_connection)
            spd_set_volume(m_connection, volume);
    }

    QStringList SpawnCommand() const override {
        // A server named in the environment belongs to whoever named it.
        if (std::getenv("SPEECHD_ADDRESS"))
            return {};
        const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
        if (program.isEmpty())
            return {};
        return {program, QStringLiteral("--spawn")};
    }

private:
    static void Report(size_t id, size_t, SPDNotificationType) {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (g_current && g_current->m_finished)
            g_current->m_finished(static_cast<int>(id));
    }

    SPDConnection* m_connection = nullptr;
    std::function<void(int)> m_finished;
};

} // namespace

std::unique_ptr<SpeechBackend> MakeSpeechdBackend() { return std::make_unique<SpeechdBackend>(); }
