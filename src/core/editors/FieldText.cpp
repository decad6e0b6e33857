#include "editors/FieldText.h"

#include "display/CharacterCoding.h"
#include "editors/EditorText.h"

namespace {

// The character a Windows-1252 byte of a field stands for. The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) and the control
// characters stand for the character of the same number, so that every byte
// of a field shows as something and survives an edit of another part.
char32_t FieldChar(unsigned char byte) {
    const char32_t c = Windows1252Char(byte);
    return c != 0 ? c : byte;
}

} // namespace

bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string ShownText(std::string_view stored) {
    if (IsUtf8(stored))
        return std::string(stored);
    std::string out;
    out.reserve(stored.size() * 2);
    for (char c : stored)
        AppendUtf8(out, FieldChar(static_cast<unsigned char>(c)));
    return out;
}

std::string StoredText(std::string_view stored, std::string_view shownBefore,
                       std::string_view shownNow) {
    return std::string(shownNow == shownBefore ? stored : shownNow);
}

std::string StoredText(std::string_view stored, std::string_view shownNow) {
    return StoredText(stored, ShownText(stored), shownNow);
}

std::string ShownBoxText(std::string_view stored) {
    return ToEditLineBreaks(ShownText(stored));
}

std::string StoredBoxText(std::string_view stored, std::string_view shownBefore,
                          std::string_view shownNow) {
    if (shownNow == shownBefore)
        return std::string(stored);
    return ToStoredLineBreaks(shownNow);
}
