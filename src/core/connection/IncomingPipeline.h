#pragma once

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
    explicit IncomingPipeline(TextOutput& output) : m_output(output) {}

    // The connection's character set; without one the text is read as the
    // original 7-bit client did. In Automatic mode the first block of 8-bit
    // text that is not UTF-8 turns commands to Windows-1252, with one
    // status line after the block.
    void SetCharset(SessionCharset* charset) { m_charset = charset; }

    // Shows the block, logs it without its escape sequences, and fires the
    // triggers (null: the world has no trigger set, or there is no world)
    // over the trigger text. Returns the non-empty answers in trigger order,
    // to be posted back as commands once this block is done.
    std::vector<std::string> HandleBlock(std::string_view block, const CTriggerArray* triggers,
                                         FireContext& ctx);
    // The same with the world window's current world (null when it has none)
    // and the document that holds the world's trigger set.
    std::vector<std::string> HandleBlock(std::string_view block, const CMudDoc& doc,
                                         const CWorld* world, FireContext& ctx);

    // What the triggers see for a block, taken before the block is shown:
    // the incomplete newest line (if any) and the block, both without escape
    // sequences, as far as they fit one text buffer.
    std::string TriggerText(std::string_view block) const;
    // What the log gets for a block: the block without escape sequences,
    // in Automatic mode as shown, in UTF-8.
    std::string LogText(std::string_view block) const;

private:
    // Shows and logs the block; returns its trigger text.
    std::string ShowAndLog(std::string_view block);

    TextOutput& m_output;
    TriggerRunner m_triggers;
    SessionCharset* m_charset = nullptr;
};
