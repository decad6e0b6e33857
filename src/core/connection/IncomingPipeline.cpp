#include "connection/IncomingPipeline.h"

#include "connection/TextBuffer.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "model/Trigger.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <algorithm>

namespace {

// Servers send zero bytes (a telnet CR is followed by one). A zero in the
// trigger text would end it for every trigger, and a zero in the log would
// end the line there for any reader, so neither keeps them; the output
// drops them as control characters anyway.
void DropZeros(std::string& text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
}

} // namespace

std::string IncomingPipeline::TriggerText(std::string_view block) const {
    const EscapeGrammar grammar =
        GrammarFor(m_charset ? m_charset->Mode() : CharacterSet::SevenBit);
    std::string text(kTextBufferSize, '\0');
    std::size_t used = 0;
    const OutputSink& output = m_output.Output();
    if (!output.IsNewestLineComplete()) {
        const std::string newest = output.NewestLine();
        used = StripEscapes(text.data(), newest, 0, kMaxTextLength, grammar);
    }
    used += StripEscapes(text.data() + used, block, 0, kMaxTextLength - used, grammar);
    text.resize(used);
    DropZeros(text);
    return text;
}

std::string IncomingPipeline::LogText(std::string_view block) const {
    const CharacterSet charset = m_charset ? m_charset->Mode() : CharacterSet::SevenBit;
    std::string text(block.size() + 1, '\0');
    text.resize(StripEscapes(text.data(), block, 0, block.size(), GrammarFor(charset)));
    DropZeros(text);
    if (charset == CharacterSet::Automatic)
        return StoredTextToUtf8(text);
    return text;
}

std::string IncomingPipeline::ShowAndLog(std::string_view block) {
    block = CutToBuffer(block);
    // The newest line is read before the block continues it.
    std::string triggerText = TriggerText(block);
    m_output.Output().AddText(block);
    if (m_output.IsLogging())
        m_output.WriteLog(LogText(block));
    if (m_charset && m_charset->NoteReceived(block))
        m_output.ShowText(kLegacyServerStatus);
    return triggerText;
}

std::vector<std::string> IncomingPipeline::HandleBlock(std::string_view block,
                                                       const CTriggerArray* triggers,
                                                       FireContext& ctx) {
    const std::string triggerText = ShowAndLog(block);
    if (!triggers)
        return {};
    return m_triggers.Fire(*triggers, triggerText.c_str(), ctx);
}

std::vector<std::string> IncomingPipeline::HandleBlock(std::string_view block, const CMudDoc& doc,
                                                       const CWorld* world, FireContext& ctx) {
    const std::string triggerText = ShowAndLog(block);
    const CTriggerArray* triggers = world ? doc.FindTriggerSet(world->m_triggerSet) : nullptr;
    if (!triggers)
        return {};
    return m_triggers.Fire(*triggers, triggerText.c_str(), ctx);
}
