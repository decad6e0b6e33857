#pragma once

#include "connection/TelnetOptionReader.h"
#include "gamedata/GameData.h"

#include <memory>
#include <string>
#include <string_view>

// MSDP (telnet option 69): variables as
//     IAC SB MSDP  VAR "name" VAL value  [VAR ...]  IAC SE
// where a value is text, a table (TABLE_OPEN, VAR/VAL pairs, TABLE_CLOSE) or
// an array (ARRAY_OPEN, VALs, ARRAY_CLOSE). Kept under "MSDP" in the tree.
namespace Msdp {
inline constexpr unsigned char Option = 69;
inline constexpr unsigned char Var = 1;
inline constexpr unsigned char Val = 2;
inline constexpr unsigned char TableOpen = 3;
inline constexpr unsigned char TableClose = 4;
inline constexpr unsigned char ArrayOpen = 5;
inline constexpr unsigned char ArrayClose = 6;
inline constexpr int kMaxDepth = 64;
} // namespace Msdp

struct MsdpParse {
    GameJson variables = GameJson::object(); // name -> text, object or array
    std::string problem;                     // empty when the data was well formed
};

// Reads one subnegotiation. A variable with several VALs holds an array of
// them. Text that is not UTF-8 is read as Windows-1252.
MsdpParse ParseMsdp(std::string_view payload);

// One subnegotiation asking for variables: VAR name VAL value for each pair.
std::string MsdpRequest(std::string_view name, const std::vector<std::string>& values);

class MsdpReader : public TelnetOptionReader {
public:
    explicit MsdpReader(std::shared_ptr<GameData> data) : m_data(std::move(data)) {}

    unsigned char Option() const override { return Msdp::Option; }
    Result Read(std::string_view payload) override;
    std::vector<std::string> Started() override;
    void Stopped() override;

private:
    std::shared_ptr<GameData> m_data;
    bool m_askedReportable = false;
};
