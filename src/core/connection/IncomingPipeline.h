#pragma once

#include "connection/LineShaper.h"
#include "model/WorldVariables.h"
#include "connection/TriggerRunner.h"

#include <string>
#include <string_view>
#include <vector>

class CMudDoc;
class SessionCharset;
class CTriggerArray;
class CWorld;
class TextOutput;
struct FireContext;

// The world window's handling of one received block: the trigger text, the
// output, the log and the triggers.
class IncomingPipeline {
public:
    // The variables that triggers which set one from their match write to
    // (none: such triggers set nothing).
    void SetVariables(WorldVariables* variables) { m_variables = variables; }
    explicit IncomingPipeline(TextOutput& output) : m_output(output) {}

    // The connection's character set; without one the text is read as the
    // original 7-bit client did. In Automatic mode the first block of 8-bit
    // text that is not UTF-8 turns commands to Windows-1252, with one
    // status line after the block.
    void SetCharset(SessionCharset* charset) { m_charset = charset; }

    // Whether lines that triggers gag still go into the log (the profile's
    // choice; on unless the player turns it off).
    void SetLogGagged(bool logGagged) { m_logGagged = logGagged; }

    // Shows the block, logs it without its escape sequences, and fires the
    // triggers (null: the world has no trigger set, or there is no world)
    // over the trigger text. Returns the commands the triggers answer, one
    // per match, in trigger order, to be posted back once this block is done.
    std::vector<std::string> HandleBlock(std::string_view block, const CTriggerArray* triggers,
                                         FireContext& ctx);
    // The same with the world window's current world (null when it has none)
    // and the document that holds the world's trigger set.
    std::vector<std::string> HandleBlock(std::string_view block, const CMudDoc& doc,
                                         const CWorld* world, FireContext& ctx);

    // What the triggers see for a block: the text, and how many bytes at its
    // front the trigger texts of earlier blocks already held.
    struct TriggerView {
        std::string text;
        std::size_t seen = 0;
    };
    // The trigger text of the next block: the server's incomplete line as
    // far as earlier trigger texts held it, then the block, both without
    // escape sequences and zero bytes. What the block leaves incomplete
    // becomes the front of the next one's.
    TriggerView TakeTriggerText(std::string_view block);
    // The server's line ended without a line end: it marked a prompt, or the
    // connection ended. The next block starts a new line for the triggers.
    void EndLine();
    // What the log gets for a block: the block without escape sequences,
    // in Automatic mode as shown, in UTF-8.
    std::string LogText(std::string_view block) const;

    // The longest front an incomplete line gives the next trigger text. A
    // server that never ends its lines would otherwise have every block read
    // its whole history again.
    static constexpr std::size_t kLineSoFarLimit = 4096;

private:
    CharacterSet Charset() const;
    // Shows and logs the block.
    void Show(std::string_view block);
    // Shows and logs the block with what the matches do to its lines.
    void ShowShaped(std::string_view block, const TriggerView& view);
    std::vector<std::string> Fire(const TriggerView& view, const CTriggerArray* triggers,
                                  FireContext& ctx);
    std::vector<std::string> Handle(std::string_view block, const CTriggerArray* triggers,
                                    FireContext& ctx);

    TextOutput& m_output;
    TriggerRunner m_triggers;
    SessionCharset* m_charset = nullptr;
    // The trigger text of the server's incomplete line, as the last block
    // left it; it was seen by that block's triggers.
    std::string m_lineSoFar;
    // A UTF-8 character whose end the last block's end cut off: it joins the
    // next block's text, so that no trigger text reads half a character.
    std::string m_cutCharacter;
    LineShaper m_shaper;
    std::vector<TriggerLineMatch> m_matches;
    WorldVariables* m_variables = nullptr;
    bool m_logGagged = true;
};
