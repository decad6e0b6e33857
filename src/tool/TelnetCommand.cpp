/*
 * Reads one JSON object from standard input, runs each listed socket read through a TelnetLayer
 * set up from the input's capability flags and window size, and prints what came out as JSON. An
 * MSSP reader is always attached. The GMCP reader (RecordingGmcp, which logs each accepted
 * message) and the MSDP reader share one GameData tree and are attached unless gameData is false.
 * After each Feed the layer is drained with Pull until HasPending is false: prompt and status
 * events are collected per piece, queued gmcpSend messages go out once the GMCP option is on, and
 * the reply bytes are split into single commands. Bad input throws JsonError, which ends the run
 * with status 1 before anything is printed.
 */
#include "Commands.h"
#include "Json.h"

#include "connection/Mssp.h"
#include "connection/TelnetLayer.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"
#include "shell/CommandLine.h"

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

// Declared ahead so that kTelnet below can name it as its handler.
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
    "command received and sent, and faults found in MSSP, GMCP and MSDP data.\n"
    "GMCP and MSDP are agreed to unless \"gameData\":false. Once the server has\n"
    "sent any, \"gmcp\":[{\"name\":..., \"data\":...} for each message kept, in\n"
    "order] and \"gameData\":{the merged tree; MSDP variables under \"MSDP\"}.\n"
    "\"gmcpSend\":[\"Package.Message json\", ...] are sent, in order, as soon as\n"
    "the server has agreed to GMCP; their bytes are among \"replies\".\n\n"
    "Exit status: 0 done, 1 bad JSON, 2 wrong command line.\n",
    run};
// A static object whose constructor adds kTelnet to the command list main searches, so the command
// is known before main runs.
const CommandRegistrar registrar(kTelnet);

// Keeps each message the reader accepted, with its data, for the output.
class RecordingGmcp : public GmcpReader {
public:
    using GmcpReader::GmcpReader;
    // The base reader decides first. Only a payload it reports as changed is split into name and
    // JSON text and recorded, and an empty JSON part gives an entry with just a name.
    Result Read(std::string_view payload) override {
        Result r = GmcpReader::Read(payload);
        if (r.changed) {
            const auto m = SplitGmcp(payload);
            json entry = {{"name", m->name}};
            if (!m->json.empty())
                entry["data"] = json::parse(m->json);
            messages.push_back(std::move(entry));
        }
        return r;
    }
    // Grows in arrival order. run copies it into the gmcp output only when the game data tree is
    // not empty.
    json messages = json::array();
};

// An absent key reads as false. A key that is present but not a boolean, null included, is refused
// with JsonError rather than converted.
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
        // Each command starts at i with an IAC, and the byte after it chooses the shape. Example:
        // FF FB 01 takes three bytes, while FF FA 01 FF FF 02 FF F0 runs eight bytes, to the end
        // of its IAC SE.
        std::size_t end = i + 1;
        // 250 is SB in the telnet standard: a subnegotiation, whose length depends on its content.
        if (end < bytes.size() && static_cast<unsigned char>(bytes[end]) == 250) {
            // To the IAC SE, past doubled IACs inside.
            end += 1;
            // 255 followed by 240 is IAC SE. A 255 followed by anything else is stepped over two
            // bytes at once, so a doubled 255 255 in the data never ends the scan.
            while (end + 1 < bytes.size() && !(static_cast<unsigned char>(bytes[end]) == 255 &&
                                               static_cast<unsigned char>(bytes[end + 1]) == 240)) {
                end += static_cast<unsigned char>(bytes[end]) == 255 ? 2 : 1;
            }
            // end stops on the IAC of IAC SE, so adding 2 takes in the SE. min keeps a
            // subnegotiation cut off at the end from reaching past the string, so the last piece
            // is just what remains.
            end = std::min(bytes.size(), end + 2);
        } else {
            // Anything else is taken as IAC verb option: three bytes, or fewer if the string ends
            // sooner.
            end = std::min(bytes.size(), i + 3);
        }
        // Each command becomes one JSON string with a character for every byte.
        out.push_back(BytesToJson(bytes.substr(i, end - i)));
        i = end;
    }
}

// Takes no command-line arguments; all input comes from stdin.
int run(const std::vector<std::string>& args) {
    if (!args.empty())
        return UsageError(kTelnet, "unexpected arguments");
    // Built outside the try so they still exist for the final print. A JsonError ends the run
    // before they are used.
    json text = json::array(), replies = json::array(), prompts = json::array(),
         errors = json::array();
    bool echoOff = false;
    // These stay null unless set below, and a null one leaves its key out of the output.
    json msspOut, gmcpOut, gameOut;
    try {
        const json in = ReadJsonFromStdin();
        if (!in.is_object())
            throw JsonError("input must be a JSON object");
        // The flags are all set before TelnetLayer is constructed from them.
        TerminalCaps caps;
        caps.utf8 = BoolField(in, "utf8");
        caps.colours256 = BoolField(in, "colours256");
        caps.trueColour = BoolField(in, "trueColour");
        caps.screenReader = BoolField(in, "screenReader");
        TelnetLayer layer(caps);
        layer.SetShowNegotiation(BoolField(in, "showNegotiation"));
        // Added whatever gameData says, so MSSP data is always parsed.
        auto mssp = std::make_shared<MsspReader>();
        layer.AddReader(mssp);
        auto data = std::make_shared<GameData>();
        std::shared_ptr<RecordingGmcp> gmcp;
        // An absent gameData means on; a present one must be a boolean. GMCP and MSDP both write
        // into the same GameData, so one tree holds what each protocol sent.
        if (!in.contains("gameData") || BoolField(in, "gameData")) {
            gmcp = std::make_shared<RecordingGmcp>(data, ProgramVersion());
            layer.AddReader(gmcp);
            layer.AddReader(std::make_shared<MsdpReader>(data));
        }
        // gmcpSend is checked in full before any read is fed, so a bad entry fails the run with
        // status 1 and no partial output.
        std::vector<std::string> toSend;
        if (in.contains("gmcpSend")) {
            const json& send = ArrayField(in, "gmcpSend");
            for (const json& m : send) {
                if (!m.is_string())
                    throw JsonError("gmcpSend must hold texts");
                toSend.push_back(m.get<std::string>());
            }
        }
        // Defaults to 80 by 24. The size is set before the first Feed, so it is already in place
        // when the first read is processed.
        layer.SetWindowSize(static_cast<int>(IntField(in, "columns", 80)),
                            static_cast<int>(IntField(in, "rows", 24)));
        const json& reads = ArrayField(in, "reads");
        for (std::size_t r = 0; r < reads.size(); ++r) {
            // Each read is fed whole and drained before the next, which ties every text, prompt
            // and reply to a read index.
            layer.Feed(JsonToBytes(reads[r], "reads"));
            // This shadows the GameData pointer named data above. Here it is the text gathered for
            // this read only.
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
                // Checked after every piece, so the messages go out as soon as the layer reports
                // the option on, even in the middle of a read. They are sent once and in order,
                // and then the queue is emptied.
                if (!toSend.empty() && layer.OptionOn(Gmcp::Option)) {
                    for (const std::string& m : toSend)
                        layer.SendSubnegotiation(Gmcp::Option, m);
                    toSend.clear();
                }
                // Taken after every piece, so negotiation answers and the gmcpSend subnegotiations
                // appear in the order the layer queued them.
                SplitReplies(layer.TakeReplies(), replies);
            }
            // One text entry per read, even when a read yields no text.
            text.push_back(BytesToJson(data));
        }
        // Reflects the state after the last read only.
        echoOff = layer.ServerEchoes();
        // With gameData false no reader holds the tree, so it stays empty and both the gmcp and
        // gameData keys are left out.
        if (!data->Empty()) {
            gmcpOut = gmcp ? gmcp->messages : json::array();
            gameOut = data->Tree();
        }
        // Still holds messages only if the GMCP option never came on during any read.
        if (!toSend.empty())
            errors.push_back("%%% The server never agreed to GMCP: gmcpSend was not sent.\n");
        // Names and values go through BytesToJson, so non-ASCII bytes keep their codes. A later
        // variable with the same name replaces an earlier one in the object.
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
        // Only JsonError is caught here. The message goes to stderr and nothing is printed to
        // stdout.
        std::fprintf(stderr, "tarnctl telnet: %s\n", e.what());
        return 1;
    }
    // ordered_json keeps insertion order, so the keys print in this order.
    json out = {{"text", text},
                {"replies", replies},
                {"prompts", prompts},
                {"echoOff", echoOff},
                {"errors", errors}};
    // mssp appears only after the server has sent MSSP data.
    if (!msspOut.is_null())
        out["mssp"] = std::move(msspOut);
    if (!gameOut.is_null()) {
        out["gmcp"] = std::move(gmcpOut);
        out["gameData"] = std::move(gameOut);
    }
    PrintJson(out);
    return 0;
}

} // namespace
