#pragma once

#include "display/SgrState.h"
#include "model/TriggerExtras.h"

#include <string>
#include <string_view>
#include <vector>

// Applies what triggers do to their lines (gag, highlight, substitute) to
// the server's text on its way to the store and the log.
//
// Text is shown as it comes, so a line may be shown in pieces before its
// end arrives. Each block is shaped with every match its trigger text holds,
// the matches in the line's earlier part included; a line whose earlier
// part is already on screen is shown again whole (the store's open row is
// replaced) when that part still stands alone on the newest row, and
// otherwise only its new part takes the effects. The log gets what the
// server sent, without the gagged lines when those are not to be logged.
class LineShaper {
public:
    // A block shown as it was sent: the server's colours and the open line
    // are followed all the same, for a later block to shape.
    void Pass(std::string_view block, bool full);
    // Whether the next block has to be shaped even without effects of its
    // own: a gagged line left something behind (the second half of its
    // line end, its colours).
    bool Pending() const { return m_dropPartner != 0 || m_pendingColours; }

    struct Shaped {
        std::string show;
        std::string log;
        // The newest row holds the open line's earlier part: clear it, then
        // show (the text holds that part again).
        bool replaceOpenRow = false;
    };
    // Shapes a block. `triggerText` is the block's trigger text (its end
    // `cut` bytes short of the block's own, for a character cut off at the
    // block's end); matches have offsets into it. `openRow` is the store's
    // newest row when it is incomplete, null otherwise. The text for the
    // log is made only while `logging`.
    Shaped Shape(std::string_view block, std::string_view triggerText, std::size_t cut,
                 const std::vector<TriggerLineMatch>& matches, const std::string* openRow,
                 bool full, bool logging, bool logGagged);

    // The server's line ended without a line end (a prompt mark, the
    // connection's end).
    void EndLine();

    // Longest open line followed; a longer one takes effects on new parts
    // only.
    static constexpr std::size_t kOpenLineLimit = 8192;

private:
    struct OpenLine {
        std::string raw;   // as sent, escape sequences included
        std::string plain; // as the triggers read it
        std::string shown; // as given to the store
        SgrState start;    // the server's colours where it began
        bool lost = false; // its front is no longer held
    };
    void StartLine(const SgrState& colours);
    bool RowHoldsLine(const std::string* openRow, bool full) const;

    SgrState m_colours;
    OpenLine m_line;
    // A gagged line's end was a lone CR or LF at a block's end: its partner
    // at the next block's start is part of it.
    char m_dropPartner = 0;
    // A gagged line changed the server's colours out of sight.
    bool m_pendingColours = false;
};
