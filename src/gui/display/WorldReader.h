#pragma once

#include "display/LineAnnouncer.h"
#include "display/LineReview.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class CMudView;
class WorldHost;

// A world window heard rather than seen, with the screen reader setting on:
// speaks its new lines as they are shown (the window in the background only
// by choice, with the world's name before them), and answers the keys a
// blind player reviews with: Alt+1 to Alt+9 say the 1st to 9th newest line
// (twice within a second copies it), Alt+0 the prompt, and F6 moves between
// the command line and the output. Without the setting these keys do what
// they always did.
class WorldReader : public QObject {
    Q_OBJECT
public:
    WorldReader(CMudView& view, WorldHost& host);

    // The server marked the newest line as its prompt (telnet GA or EOR).
    void PromptMarked() { m_promptMarked = true; }
    // Key `n` (0 to 9) of the review keys.
    void Review(int n);
    // Between the command line and the output.
    void ToggleFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFrame(const std::vector<LineAnnouncer::Piece>& pieces);
    bool on() const;

    CMudView& m_view;
    WorldHost& m_host;
    LineReview m_review;
    QElapsedTimer m_clock;
    bool m_promptMarked = false;
};
