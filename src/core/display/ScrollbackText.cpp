#include "display/ScrollbackText.h"

#include "display/Escape.h"

#include <algorithm>

std::string ScrollbackText::LineFromStore(const OutputBuffer& buffer, int index) {
    std::string line = StripEscapes(buffer.Line(index));
    // A lone ESC is painted as a character cell; read aloud it is noise, and
    // a space keeps the columns where the grid has them.
    for (char& c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    if (index > 0 || buffer.IsNewestLineComplete())
        line += '\n';
    return line;
}

void ScrollbackText::Start(const OutputBuffer& buffer) {
    m_started = true;
    m_lines.clear();
    m_starts.clear();
    m_base = m_end = 0;
    m_caret = 0;
    const int count = buffer.LineCount();
    m_firstSerial = m_newestSerial + 1 - static_cast<Serial>(count);
    for (int i = count - 1; i >= 0; --i) {
        std::string line = LineFromStore(buffer, i);
        m_starts.push_back(m_end);
        m_end += static_cast<std::int64_t>(line.size());
        m_lines.push_back(std::move(line));
    }
}

ScrollbackText::Change ScrollbackText::Sync(const OutputBuffer& buffer) {
    Change change;
    const int count = buffer.LineCount();
    const Serial storeFirst = m_newestSerial + 1 - static_cast<Serial>(count);

    while (!m_lines.empty() && m_firstSerial < storeFirst) {
        change.removedAtStart += m_lines.front();
        m_lines.pop_front();
        m_starts.pop_front();
        ++m_firstSerial;
    }
    if (m_lines.empty()) {
        m_firstSerial = storeFirst;
        m_base = m_end;
    } else {
        m_base = m_starts.front();
    }

    const Serial next = m_firstSerial + m_lines.size();
    change.tailFrom = Length();
    change.firstSerial = next;

    // Only the newest line can have changed since it was mirrored, and only
    // while it had no line end.
    if (!m_lines.empty() && (m_lines.back().empty() || m_lines.back().back() != '\n')) {
        const Serial back = next - 1;
        std::string now = LineFromStore(buffer, static_cast<int>(m_newestSerial - back));
        std::string& old = m_lines.back();
        if (now != old) {
            const auto diff = std::mismatch(old.begin(), old.end(), now.begin(), now.end());
            const auto same = static_cast<std::size_t>(diff.first - old.begin());
            change.tailFrom = static_cast<int>(m_starts.back() - m_base) + static_cast<int>(same);
            change.removedTail = old.substr(same);
            change.inserted = now.substr(same);
            change.firstSerial = back;
            m_end += static_cast<std::int64_t>(now.size()) - static_cast<std::int64_t>(old.size());
            old = std::move(now);
        }
    }

    for (Serial s = next; s <= m_newestSerial; ++s) {
        std::string line = LineFromStore(buffer, static_cast<int>(m_newestSerial - s));
        change.inserted += line;
        m_starts.push_back(m_end);
        m_end += static_cast<std::int64_t>(line.size());
        m_lines.push_back(std::move(line));
    }

    SetCaret(m_caret - static_cast<int>(change.removedAtStart.size()));
    return change;
}

std::size_t ScrollbackText::IndexAt(int offset) const {
    const std::int64_t at = m_base + offset;
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), at);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - m_starts.begin()) - 1));
}

char ScrollbackText::At(int offset) const {
    if (offset < 0 || offset >= Length())
        return '\0';
    const std::size_t i = IndexAt(offset);
    return m_lines[i][static_cast<std::size_t>(m_base + offset - m_starts[i])];
}

std::string ScrollbackText::Text(int start, int end) const {
    start = std::clamp(start, 0, Length());
    end = std::clamp(end, start, Length());
    std::string out;
    if (start == end)
        return out;
    const auto total = static_cast<std::size_t>(end - start);
    out.reserve(total);
    for (std::size_t i = IndexAt(start); i < m_lines.size() && out.size() < total; ++i) {
        const std::int64_t lineStart = m_starts[i] - m_base;
        const std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(0, start - lineStart));
        const std::size_t want = total - out.size();
        out.append(m_lines[i], from, want);
    }
    return out;
}

std::string ScrollbackText::LineText(Serial serial) const {
    if (!HasLine(serial))
        return {};
    std::string text = m_lines[serial - m_firstSerial];
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TextRange ScrollbackText::LineRange(Serial serial) const {
    if (!HasLine(serial))
        return {Length(), Length()};
    const std::size_t i = serial - m_firstSerial;
    const int start = static_cast<int>(m_starts[i] - m_base);
    return {start, start + static_cast<int>(m_lines[i].size())};
}

ScrollbackText::Serial ScrollbackText::SerialAt(int offset) const {
    if (m_lines.empty() || offset < 0)
        return m_firstSerial;
    if (offset >= Length()) {
        const std::string& last = m_lines.back();
        const bool ended = !last.empty() && last.back() == '\n';
        return m_firstSerial + m_lines.size() - (ended ? 0 : 1);
    }
    return m_firstSerial + IndexAt(offset);
}

TextRange ScrollbackText::LineAt(int offset) const {
    return LineRange(SerialAt(std::max(offset, 0)));
}

TextRange ScrollbackText::CharacterAt(int offset) const {
    offset = std::max(offset, 0);
    if (offset >= Length())
        return {Length(), Length()};
    return {offset, offset + 1};
}

bool ScrollbackText::IsWordCharacter(int offset) const {
    auto plain = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               c == '_' || u >= 0x80;
    };
    const char c = At(offset);
    if (plain(c))
        return true;
    // "don't" is one word; a quote beside a space is not part of one.
    return c == '\'' && offset > 0 && plain(At(offset - 1)) && plain(At(offset + 1));
}

bool ScrollbackText::IsWordStart(int offset) const {
    return IsWordCharacter(offset) && (offset == 0 || !IsWordCharacter(offset - 1));
}

TextRange ScrollbackText::WordAt(int offset) const {
    offset = std::max(offset, 0);
    if (offset >= Length())
        return {Length(), Length()};
    int start = offset;
    while (start > 0 && !IsWordStart(start))
        --start;
    int end = offset + 1;
    while (end < Length() && !IsWordStart(end))
        ++end;
    return {start, end};
}

int ScrollbackText::OffsetOf(TextPoint point) const {
    const std::int64_t serial =
        static_cast<std::int64_t>(m_newestSerial) - static_cast<std::int64_t>(point.line);
    if (m_lines.empty() || serial < static_cast<std::int64_t>(m_firstSerial))
        return 0;
    if (!HasLine(static_cast<Serial>(serial)))
        return Length();
    const TextRange range = LineRange(static_cast<Serial>(serial));
    const std::string& line = m_lines[static_cast<Serial>(serial) - m_firstSerial];
    const int textLength =
        static_cast<int>(line.size()) - (!line.empty() && line.back() == '\n' ? 1 : 0);
    return range.start + std::clamp(point.column, 0, textLength);
}

TextPoint ScrollbackText::PointOf(int offset) const {
    offset = std::clamp(offset, 0, Length());
    const Serial serial = SerialAt(offset);
    const TextRange range = LineRange(serial);
    return {offset - range.start,
            static_cast<int>(static_cast<std::int64_t>(m_newestSerial) -
                             static_cast<std::int64_t>(serial))};
}

TextRange ScrollbackText::SelectionRange(const TextSelection& selection) const {
    if (selection.IsEmpty())
        return {};
    const TextPoint upper = selection.Upper(), lower = selection.Lower();
    // On one line the upper end is the greater column, so it closes the
    // range; across lines the upper end is the top one, where reading starts.
    int start = 0, end = 0;
    if (upper.line == lower.line) {
        start = OffsetOf(lower);
        end = OffsetOf(upper);
    } else {
        start = OffsetOf(upper);
        end = OffsetOf(lower);
    }
    return {start, std::max(start, end)};
}

void ScrollbackText::SetCaret(int offset) {
    m_caret = std::clamp(offset, 0, Length());
}
