#pragma once

#include "connection/Certificate.h"
#include "connection/LogFile.h"
#include "connection/TelnetLayer.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "display/SaveScrollback.h"
#include "gamedata/MspLines.h"
#include "shell/WorldFileCommands.h"
#include "shell/WorldWindowLayout.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CInputEdit;
class FindBar;
class ScrollbackSplit;
class IncomingPipeline;
class TextOutput;
class CMudSocket;
class COutputWnd;
class GameDataBar;
class GameDataInspector;
class ServerSounds;
class SoundSink;
class CStatusLineWnd;
class CWorld;
class OutputCaret;
class QHostInfo;
class WorldHost;
class WorldReader;
class WorldTimers;
class WorldMap;
class MapWindow;

// One world window: the output on top, a divider line, the input line at
// the bottom, and the connection to one world at a time.
class CMudView : public QWidget {
    Q_OBJECT
public:
    explicit CMudView(WorldHost& host, QWidget* parent = nullptr);
    ~CMudView() override;

    // Starts a connection to a world of the document (dropping any link the
    // window has). `secure` asks for TLS this time even when the world's own
    // setting does not (the command line's --tls or telnets://); a world
    // set to TLS is always connected with it, and never falls back to plain.
    void ConnectTo(CWorld* world, bool secure = false);
    // The link is up and encrypted.
    bool IsSecure() const;
    // The lines of World -> Server Information for this window's link.
    std::vector<std::string> ServerInfoLines() const;
    // The Disconnect command.
    void OnDisconnect();
    // The Pause command: toggles reading.
    void OnPause();
    // The Logging command: switches logging off, or asks for a file and
    // switches it on.
    void OnLogging();
    // The Paste File command: sends a text file piece by piece, echoing it.
    void OnPasteFile();
    bool IsLogging() const { return m_log.IsLogging(); }
    // Writes buffered log text to the file now.
    void FlushLog();
    // The file choosers of the two commands (the desktop's by default).
    void setFileDialogs(WorldFileDialogs dialogs) { m_fileDialogs = std::move(dialogs); }

    // Appends local output (echo, reports) to the output and the log.
    void ShowText(std::string text);
    // Appends one of the window's own status lines ("%%% ...") on a row of
    // its own, to the output and the log.
    void ShowStatus(std::string text);
    // The world's name while connected, otherwise "Not Connected".
    std::string GetWorldTitle() const;
    // Pauses or resumes reading; returns the paused state before.
    bool SetPause(bool on);
    bool IsPaused() const;

    CWorld* currentWorld() const { return m_world.get(); }
    int activity() const { return m_activity; }
    // The frame tells the view when it becomes or stops being the active one.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Font and colour changes of the application.
    void OnFontChanged();
    void OnColorsChanged();
    // The scroll-back options changed (lines kept, split on scrolling back).
    void OnScrollbackSettingsChanged();
    // Edit -> Find: the find bar opens, or takes the keyboard again.
    void OnFind();
    // File -> Save Scroll-back.
    void OnSaveScrollback();
    void setScrollbackChooser(ScrollbackFileChooser choose) { m_saveChooser = std::move(choose); }
    FindBar* findBar() const { return m_findBar; }
    // What the window keeps of its layout between runs, and putting it back.
    WorldWindowLayout Layout() const;
    void ApplyLayout(const WorldWindowLayout& layout);
    ScrollbackSplit* split() const { return m_split; }

    COutputWnd* output() const { return m_output; }
    CInputEdit* input() const { return m_input; }
    CMudSocket* socket() const { return m_socket; }
    WorldReader* reader() const { return m_reader; }
    OutputCaret* caret() const { return m_caret; }
    GameDataBar* gameDataBar() const { return m_gameBar; }
    // The inspector of the game's data, once View -> Game Data opened it.
    GameDataInspector* gameDataInspector() const { return m_inspector; }
    ServerSounds* serverSounds() const { return m_sounds; }
    // View -> Game Data: opens (or raises) the inspector of this window.
    void OnGameData();
    // View -> Game Data Bar changed: the bar follows the setting.
    void ApplyGameDataBar();
    // The world's timer set, or which set it uses, changed: the timers
    // follow it (those unchanged keep their time).
    void ReloadTimers();
    // Options -> Timers changed: the timers pause or go on.
    void ApplyTimersSetting();
    WorldTimers* timers() const { return m_timers; }
    // View -> Map: opens (or raises) the map window of this world window.
    void OnMap();
    WorldMap* worldMap() const { return m_worldMap; }
    MapWindow* mapWindow() const;

public slots:
    // One command line to run through the outgoing pipeline; always reached
    // queued, so it is handled after the message that produced it.
    void OnSendCommand(const QString& command);
    // The user chose another character set: reading and sending follow it.
    void OnCharacterSetChanged();
    // A command kept as bytes (a macro, a trigger's answer) as the text the
    // input line would have given: Latin-1 in 7-bit, else UTF-8 where the
    // bytes are valid UTF-8 and Windows-1252 where not.
    QString CommandFromBytes(const std::string& bytes) const;
    const SessionCharset& charset() const { return m_charset; }

    // True while the server echoes: typed text is masked and kept out of
    // the window, the log and the history.
    bool IsInputHidden() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void applyInputColours();
    void onHostResolved(const QHostInfo& info, unsigned lookup);
    void onSocketConnected(int error);
    // The world's connect text, its password filled in for the server only.
    void sendConnectText();
    void onSocketClosed(int error);
    void onSocketData(std::string block);
    void onTelnetEvents(const std::vector<TelnetEvent>& events);
    void setInputHidden(bool hidden);
    // Sends a line typed while the server echoes: as typed, unseen.
    void sendSecret(const QString& line);
    void tellWindowSize();
    // Columns and rows of the output, as a telnet server is told them.
    std::pair<int, int> windowSize() const;
    void markActivity();
    void postCommand(const std::string& command);
    // Bytes typed or pasted by the user, in the bytes to send and show.
    std::string encodeOutgoing(std::string_view text) const;
    void retryConnect();
    // Ends an attempt that never connected (a failed look-up, a world gone
    // from the list): the window is idle again, but nothing reports it as
    // disconnected.
    void abandonAttempt();
    void titleChanged();
    // Secure links and what the server says about itself
    // (CMudViewSecure.cpp).
    void applySecurity();
    void onCertificateRejected(const CertificateFacts& facts, CertificateVerdict verdict);
    void showSecureState();
    // A world whose TLS setting could not be read: true when the player
    // agrees to connect it in clear.
    bool askToConnectInClear();
    // Trust and TLS decisions reach the settings file when they are made.
    void saveWorldSettingsNow();
    void onOptionData(unsigned char option, const std::string& topic);
    // The game's data and sounds (CMudViewGameData.cpp).
    void setUpGameData();
    void prepareGameData();
    void onGameData();
    void endGameData();
    // The block without the server's sound trigger lines, which are played.
    std::string takeSoundLines(std::string block);
    // Sends one line of a due timer as if typed.
    void sendTimerLine(const std::string& line);

    WorldHost& m_host;
    COutputWnd* m_output = nullptr;
    ScrollbackSplit* m_split = nullptr; // holds m_output, and the newest lines when split
    FindBar* m_findBar = nullptr;
    ScrollbackFileChooser m_saveChooser = DesktopScrollbackChooser();
    CStatusLineWnd* m_status = nullptr;
    CInputEdit* m_input = nullptr;
    CMudSocket* m_socket = nullptr;
    // The window heard and read with the keyboard (speech, review keys, F6,
    // the output's caret).
    WorldReader* m_reader = nullptr;
    OutputCaret* m_caret = nullptr;
    GameDataBar* m_gameBar = nullptr;
    GameDataInspector* m_inspector = nullptr;
    WorldMap* m_worldMap = nullptr;
    QPointer<MapWindow> m_mapWindow;
    // The map follows the game's room messages (CMudViewMap.cpp).
    void setUpMap();
    void prepareMap();
    void mapData(unsigned char option, const std::string& topic);
    std::unique_ptr<SoundSink> m_ownSink;
    ServerSounds* m_sounds = nullptr;
    MspLineFilter m_msp;
    // The bar and the inspector follow the data at most this often: a game
    // may send a message with every line.
    QTimer m_gameDataRefresh;
    void refreshGameData();
    // The text pipelines: every shown text goes through m_text (log, then
    // output); received blocks through m_incoming (output, log, triggers).
    std::unique_ptr<TextOutput> m_text;
    std::unique_ptr<IncomingPipeline> m_incoming;
    SessionCharset m_charset;

    // The world of the current series of attempts, held for the whole
    // series: it is never looked up again by its name.
    std::shared_ptr<CWorld> m_world;
    // Where the current attempt goes: the address connected to (after a
    // look-up, the address found) and the world's host it came from.
    std::string m_hostText;
    std::string m_attemptHost;
    std::string m_worldName;
    std::uint16_t m_port = 0;
    // Each look-up gets a number; an answer for an earlier one is stale.
    unsigned m_lookup = 0;
    int m_failedAttempts = 0;
    bool m_attemptOnly = false; // the socket closing now never connected
    QTimer m_retryTimer;
    // TLS asked for on top of the world's setting, and the certificate the
    // player accepted once, for this series of attempts.
    bool m_secureRequested = false;
    // The series started secure: every attempt of it is.
    bool m_seriesSecure = false;
    std::string m_approvedOnce;
    // A new series of attempts (ConnectTo) or its end (Disconnect) makes a
    // late answer about a certificate stale.
    unsigned m_series = 0;

    // What the text pipelines write to while logging is on.
    class LogTap : public LogSink {
    public:
        explicit LogTap(CMudView& view) : m_view(view) {}
        void WriteLog(std::string_view text) override;

    private:
        CMudView& m_view;
    };

    WorldLog m_log;
    LogTap m_logTap{*this};
    WorldFileDialogs m_fileDialogs = WorldFileDialogs::Desktop();
    // Buffered log text reaches the file within a second.
    QTimer m_logFlush;

    WorldTimers* m_timers = nullptr;
    // Variables without a value that a status line has named already.
    std::vector<std::string> m_toldVariables;

    bool m_active = false;
    int m_activity = -1;
    // A prompt ended (telnet GA or EOR): the next text starts a new line.
    bool m_freshLine = false;
    int m_lineHeight = 16; // the output's, as of the last layout
};
