#include "display/LineRuns.h"

#include "display/Escape.h"

bool LineRuns::Next(TextRun& run) {
    // Sequences before the run change the colours it paints in.
    for (;;) {
        std::size_t n = EscapeLength(m_line.substr(m_pos));
        if (n != 1 && n != 0) {
            std::string_view sequence = m_line.substr(m_pos, n);
            if (sequence.back() == 'm')
                m_state.Apply(sequence, m_colours);
            m_pos += n;
            continue;
        }
        if (n == 0)
            return false;
        break;
    }
    std::size_t start = m_pos;
    while (EscapeLength(m_line.substr(m_pos)) == 1)
        ++m_pos;
    run.text = m_line.substr(start, m_pos - start);
    run.column = m_column;
    run.foreground = m_state.text;
    run.background = m_state.background;
    m_column += static_cast<int>(run.text.size());
    return true;
}
