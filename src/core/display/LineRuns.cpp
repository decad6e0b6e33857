#include "display/LineRuns.h"

#include "display/CharacterCoding.h"
#include "display/Escape.h"

LineRuns::LineRuns(std::string_view line, ColourState& state, const UserColours& colours,
                   CharacterSet charset)
    : m_line(line), m_state(state), m_colours(colours), m_charset(charset) {
    m_state.full = charset != CharacterSet::SevenBit;
}

bool LineRuns::Next(TextRun& run) {
    const EscapeGrammar grammar = GrammarFor(m_charset);
    // Sequences before the run change the colours it paints in.
    for (;;) {
        std::size_t n = EscapeLength(m_line.substr(m_pos), grammar);
        if (n != 1 && n != 0) {
            std::string_view sequence = m_line.substr(m_pos, n);
            if (sequence.back() == 'm')
                m_state.Apply(sequence, m_colours);
            m_pos += n;
            continue;
        }
        if (n == 0)
            return false;
        // 7-bit shows no byte from 0x80 up, also in lines stored while
        // another character set was chosen: they take no column, as they
        // would have if the line had come in now.
        if (m_charset == CharacterSet::SevenBit && static_cast<unsigned char>(m_line[m_pos]) >= 0x80) {
            ++m_pos;
            continue;
        }
        break;
    }
    const std::size_t start = m_pos;
    int columns = 0;
    if (m_charset == CharacterSet::SevenBit) {
        while (EscapeLength(m_line.substr(m_pos)) == 1 &&
               static_cast<unsigned char>(m_line[m_pos]) < 0x80)
            ++m_pos;
        columns = static_cast<int>(m_pos - start);
    } else {
        while (m_pos < m_line.size() && EscapeLength(m_line.substr(m_pos), grammar) == 1) {
            if (static_cast<unsigned char>(m_line[m_pos]) < 0x80) {
                ++m_pos;
                ++columns;
            } else {
                const DisplayChar c = ReadDisplayChar(m_line.substr(m_pos), m_charset);
                m_pos += c.length;
                columns += c.width;
            }
        }
    }
    run.text = m_line.substr(start, m_pos - start);
    run.column = m_column;
    run.columns = columns;
    run.foreground = m_state.PaintText();
    run.background = m_state.PaintBackground();
    run.underline = m_state.underline;
    m_column += columns;
    return true;
}
