/*
 * Turns a typed command into the bytes sent to the server and an optional local echo, builds the
 * text that triggers see from a received block, and fires the world's trigger set on that text,
 * one trigger at a time.
 */
#include "display/WorldPipeline.h"

#include "display/Escape.h"
#include "display/OutputBuffer.h"
#include "persistence/MudDoc.h"
#include "shell/AppSettings.h"

namespace {
constexpr std::size_t kMaxText = 32766;
}

OutgoingText PrepareCommand(const std::string& command, const CWorld*, const CMudDoc*,
                            const AppSettings& settings) {
    OutgoingText out;
    // Each command gets one newline; with local echo on, the same bytes, newline included, are
    // shown locally.
    out.send = command + "\n";
    if (settings.m_localEcho != 0)
        out.show = out.send;
    return out;
}

std::string TriggerText(const OutputBuffer& buffer, std::string_view block) {
    std::string text;
    // Line(0) is taken as the newest line, and it counts only while unfinished, so a line split
    // across blocks is matched whole; its stripped text comes first and the block fills what
    // remains of kMaxText.
    if (!buffer.IsNewestLineComplete() && buffer.LineCount() > 0)
        text = StripEscapes(buffer.Line(0), 0, kMaxText);
    if (text.size() < kMaxText)
        text += StripEscapes(block, 0, kMaxText - text.size());
    return text;
}

std::vector<std::string> FireTriggers(const CMudDoc* doc, const CWorld* world,
                                      const std::string& text, FireContext& context) {
    std::vector<std::string> answers;
    // A missing document, world or trigger set gives no answers.
    if (!doc || !world)
        return answers;
    CTriggerArray* set = doc->FindTriggerSet(world->m_triggerSet);
    if (!set)
        return answers;
    for (int i = 0; i < set->GetCount(); ++i) {
        std::string answer = set->GetTrigger(i)->Fire(text.c_str(), context);
        if (!answer.empty())
            answers.push_back(std::move(answer));
    }
    return answers;
}
