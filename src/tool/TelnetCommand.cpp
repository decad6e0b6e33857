#include "Commands.h"
#include "Json.h"

#include "connection/Mssp.h"
#include "connection/TelnetLayer.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

int run(const std::vector<std::string>& args);

const Command kTelnet = {
    "telnet", "run server bytes through the telnet layer",
    "usage: tarnctl telnet < input.json\n\n"
    "Input: {\"reads\":[..], \"columns\":80, \"rows\":24}: the bytes of each socket\n"
    "read, in order (bytes as the characters U+0000..U+00FF), and the output\n"
    "window's size for a server that asks. Optional booleans \"utf8\",\n"
    "\"colours256\", \"trueColour\" and \"screenReader\" set what the client\n"
    "claims to show.\n"
    "Prints {\"text\":[the text of each read, commands removed],\n"
    "\"replies\":[each command the client sends back, in order],\n"
    "\"prompts\":[{\"read\":i,\"at\":offset} for each prompt end],\n"
    "\"echoOff\":true while the server echoes (password mode),\n"
    "\"errors\":[status lines about damaged or dropped input]}, and, once the\n"
    "server has sent its MSSP data, \"mssp\":{name:[values], ...} as it last\n"
    "sent them. With \"showNegotiation\":true, \"errors\" also lists each\n"
    "command received and sent, and faults found in MSSP data.\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
const CommandRegistrar registrar(kTelnet);

bool BoolField(const json& in, const char* key) {
    if (!in.contains(key))
        return false;
    if (!in[key].is_boolean())
        throw JsonError(std::string(key) + " must be true or false");
    return in[key].get<bool>();
}

// The answers as single commands: IAC verb option, or IAC SB ... IAC SE.
void SplitReplies(const std::string& bytes, json& out) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t end = i + 1;
        if (end < bytes.size() && static_cast<unsigned char>(bytes[end]) == 250) {
            // To the IAC SE, past doubled IACs inside.
            end += 1;
            while (end + 1 < bytes.size() && !(static_cast<unsigned char>(bytes[end]) == 255 &&
                                               static_cast<unsigned char>(bytes[end + 1]) == 240)) {
                end += static_cast<unsigned char>(bytes[end]) == 255 ? 2 : 1;
            }
            end = std::min(bytes.size(), end + 2);
        } else {
            end = std::min(bytes.size(), i + 3);
        }
        out.push_back(BytesToJson(bytes.substr(i, end - i)));
        i = end;
    }
}

int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kTelnet, "unexpected arguments");
    json text = json::array(), replies = json::array(), prompts = json::array(),
         errors = json::array();
    bool echoOff = false;
    json msspOut;
    try {
        const json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        TerminalCaps caps;
        caps.utf8 = BoolField(in, "utf8");
        caps.colours256 = BoolField(in, "colours256");
        caps.trueColour = BoolField(in, "trueColour");
        caps.screenReader = BoolField(in, "screenReader");
        TelnetLayer layer(caps);
        layer.SetShowNegotiation(BoolField(in, "showNegotiation"));
        auto mssp = std::make_shared<MsspReader>();
        layer.AddReader(mssp);
        layer.SetWindowSize(static_cast<int>(IntField(in, "columns", 80)),
                            static_cast<int>(IntField(in, "rows", 24)));
        const json& reads = ArrayField(in, "reads");
        for (std::size_t r = 0; r < reads.size(); ++r) {
            layer.Feed(JsonToBytes(reads[r], "reads"));
            std::string data;
            while (layer.HasPending()) {
                TelnetPiece piece = layer.Pull(32717);
                data += piece.data;
                for (const TelnetEvent& e : piece.events) {
                    if (e.kind == TelnetEvent::Kind::Prompt)
                        prompts.push_back({{"read", r}, {"at", data.size()}});
                    if (e.kind == TelnetEvent::Kind::Status || e.kind == TelnetEvent::Kind::Broken)
                        errors.push_back(BytesToJson(e.text));
                }
                SplitReplies(layer.TakeReplies(), replies);
            }
            text.push_back(BytesToJson(data));
        }
        echoOff = layer.ServerEchoes();
        if (mssp->HasData()) {
            msspOut = json::object();
            for (const MsspVariable& v : mssp->Variables()) {
                json values = json::array();
                for (const std::string& value : v.values)
                    values.push_back(BytesToJson(value));
                msspOut[BytesToJson(v.name).get<std::string>()] = std::move(values);
            }
        }
    } catch (const JsonError& e) {
        std::fprintf(stderr, "tarnctl telnet: %s\n", e.what());
        return 1;
    }
    json out = {{"text", text},
                {"replies", replies},
                {"prompts", prompts},
                {"echoOff", echoOff},
                {"errors", errors}};
    if (!msspOut.is_null())
        out["mssp"] = std::move(msspOut);
    PrintJson(out);
    return 0;
}

} // namespace
