#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

// The built-in help: a window with a browser over the program's own help
// pages, opened at the topic a dialog's Help button asks for.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // Topic numbers the program asks for.
    enum Topic {
        Contents = 0,
        WorldList = 4,
        Triggers = 5,
        Aliases = 9,
        Macros = 10,
        CommandStacking = 15,
        Speedwalk = 16,
        NewFormat = 20,
        TriggerPacks = 21,
        // The dialogs without a Help button of their own; F1 opens these.
        CharacterSet = 30,
        ScreenWrap,
        Colors,
        SoundSettings,
        Font,
        Scrollback,
        Speech,
        ServerInfo,
        GameData,
        Certificate,
        About,
        Files,
    };

    // Escape, Ctrl+W and the Close button close it.
    explicit HelpViewer(QWidget* parent = nullptr);

    // The page of a topic; an unknown topic opens the contents.
    static QUrl topicUrl(int topic);

    void showTopic(int topic);
    QTextBrowser* browser() const { return m_browser; }

    // Where the help window goes when it opens: centred on the window it was
    // asked from (`over`, frame included), then moved, and shrunk if need
    // be, so that the window with its frame lies inside the screen's
    // available area. `size` and the result are the window's inside; `frame`
    // is what the window manager adds around it.
    static QRect Placement(QSize size, QMargins frame, const QRect& over, const QRect& available);

    // A modal dialog blocks input to every window but its own, so help asked
    // for from one would be out of reach until it closed. The viewer rides
    // on that dialog while it is up and stands alone again when it goes.
    void standBeside(QWidget* modal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextBrowser* m_browser;
};

// Opens the one help window of the program at a topic, creating it on first
// use and bringing it to the front afterwards. Suits
// QtUserInterface::setHelpHandler.
HelpViewer* showHelp(int topic);
