#pragma once

#include "TestBytes.h"

#include <array>
#include <cstdint>
#include <string>

// A version-9 world list written byte by byte in the file's layout, as an
// older client left it: one world and a rule of each kind, every text in
// Windows-1252 with 8-bit characters, the code page's undefined bytes
// included. Each field can be changed to build the file expected after an
// edit.
struct EightBitWorldList {
    std::string name = Bytes{"Caf", 0xE9, " ", 0x80, " Mud"};
    std::string host = Bytes{"m", 0xFC, "d.example"};
    std::uint16_t port = 4000;
    // A bare line feed, as another program may have written it.
    std::string connectText = Bytes{"say h", 0xE9, "llo ", 0x85, "\nbow"};
    std::string description =
        Bytes{0x93, "Old", 0x94, " ", 0x81, 0x8D, 0x8F, 0x90, 0x9D, "\r\n", 0xA9, " 1996"};
    std::string triggerSet = Bytes{"D", 0xE9, "fense"};
    std::string pattern = Bytes{"na", 0xEF, "ve *"};
    std::string response = Bytes{"say ", 0xAB, "ok", 0xBB};
    std::string sound = Bytes{"cloche ", 0x96, ".wav"};
    std::string aliasName = Bytes{0xE9, "at"};
    std::string aliasText = Bytes{"eat ", 0x9C, "uf\r\nburp"};
    std::array<std::string, 10> macros = {std::string(Bytes{"cast ", 0xAB, "feu", 0xBB})};
    std::string walkText = Bytes{"north ", 0x97, " fast"};

    // Strings here are all shorter than 255 bytes: a length byte, then them.
    static std::string str(const std::string& s) {
        return static_cast<char>(s.size()) + s;
    }

    std::string bytes() const {
        // Object indices: CWorld class 1, world 2; CTriggerArray 3, sets 4
        // and 5; CTrigger 6, trigger 7; CMacroArray 8, set 9; CMacro 10,
        // macros 11-20; CAliasArray 21, set 22; CAlias 23, alias 24;
        // CSpeedWalkArray 25, set 26; CSpeedWalk 27, entry 28.
        std::string b = Bytes{0x09, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0x04, 0x00, 0x06, 0x00, "CWorld"};
        b += str(name) + str(host);
        b += static_cast<char>(port & 0xFF);
        b += static_cast<char>(port >> 8);
        b += str(connectText) + str(description) + str(triggerSet) + str("Default") +
             str("Default") + str("Default");
        b += Bytes{0x00, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0D, 0x00, "CTriggerArray"};
        b += str("Default") + std::string(Bytes{0x00, 0x00});
        b += std::string(Bytes{0x03, 0x80}) + str(triggerSet);
        b += Bytes{0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x08, 0x00, "CTrigger"};
        b += str(pattern) + str(response) + str(sound);
        b += Bytes{0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, "CMacroArray"};
        b += str("Default") + std::string(Bytes{0x0A, 0x00});
        b += Bytes{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CMacro"};
        b += str("F1") + str(macros[0]);
        for (int i = 2; i <= 10; ++i)
            b += std::string(Bytes{0x0A, 0x80}) + str("F" + std::to_string(i)) +
                 str(macros[static_cast<std::size_t>(i - 1)]);
        b += Bytes{0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, "CAliasArray"};
        b += str("Default") + std::string(Bytes{0x01, 0x00});
        b += Bytes{0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, "CAlias"};
        b += str(aliasName) + str(aliasText);
        b += std::string(Bytes{0x00, 0x00}) + str("/w");
        b += std::string(Bytes{0x00, 0x00, 0x03, 0x00}) + str(";");
        b += Bytes{0x00, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00, "CSpeedWalkArray"};
        b += str("Default") + std::string(Bytes{0x01, 0x00});
        b += Bytes{0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, "CSpeedWalk"};
        b += str("N") + str(walkText);
        return b;
    }
};
