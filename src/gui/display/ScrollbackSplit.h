#pragma once

#include <QWidget>

class COutputWnd;
class QSplitter;
struct AppSettings;
class UserInterface;

// The output area of a world window. Scrolled back, it splits: the window's
// own output above holds the history where the player reads, and a second
// view below (a third of the height, its divider movable) keeps showing
// the newest lines as they arrive. Scrolling to the bottom (or Join) makes
// it one again. With the split turned off in the options, scrolling back
// behaves as it always did: the text moves on under the reader.
class ScrollbackSplit : public QWidget {
    Q_OBJECT
public:
    ScrollbackSplit(COutputWnd& output, const AppSettings& settings, UserInterface& ui,
                    QWidget* parent = nullptr);

    bool IsSplit() const;
    // Back to one window showing the newest line.
    void Join();
    // The option changed: a split open now closes when it is turned off.
    void ApplySettings();
    COutputWnd& history() const { return m_output; }
    COutputWnd* live() const { return m_live; }
    // The height the output has when not split: what a server is told.
    int FullViewportHeight() const;
    // The part of the height the newest lines take while split, when the
    // player has moved the divider; 0 while it is where it starts.
    double LiveShare() const { return m_userSized ? m_liveShare : 0.0; }
    // Puts the divider where the player left it in an earlier run.
    void SetLiveShare(double share);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onOffsetChanged(int offset);
    void open();
    void close();

    COutputWnd& m_output;
    const AppSettings& m_settings;
    QSplitter* m_splitter = nullptr;
    COutputWnd* m_live = nullptr;
    bool m_userSized = false; // the player moved the divider: keep that share
    double m_liveShare = 1.0 / 3.0;
};
