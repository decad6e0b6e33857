#pragma once

#include <optional>
#include <string>
#include <string_view>

class CSetList;

// The texts of the export's introduction dialog; the GUI shows them as given.
struct PackIntroduction {
    std::string_view title = "Export TARN Trigger Pack";
    std::string_view text =
        "You are about to export a Trigger Pack with it's associated sound files. You will "
        "first select which trigger pack to export, then you will select a file to export to.";
    std::string_view prompt = "Hit OK to continue, or Cancel to abort";
    int helpTopic = 21; // the Help button opens this topic and leaves the dialog open
};

// What both pack file dialogs are opened with.
struct PackFileRequest {
    std::string_view defaultExtension = "TPK";
    std::string_view initialName = "*.tpk";
    std::string_view filter = "Tarn Trigger Pack (*.tpk) | *.tpk||";
};

// The dialogs the pack commands need. The GUI implements them with real
// modal dialogs; an empty optional or false means the user cancelled.
class PackDialogs {
public:
    virtual ~PackDialogs() = default;

    // OK, Cancel and Help; true for OK.
    virtual bool showIntroduction(const PackIntroduction& intro) = 0;
    // The set manager in its choosing mode over sets, with the set at
    // preselected chosen to begin with; the chosen set's name.
    virtual std::optional<std::string> chooseSet(std::string_view caption, const CSetList& sets,
                                                 int preselected) = 0;
    virtual std::optional<std::string> chooseSaveFile(const PackFileRequest& request) = 0;
    virtual std::optional<std::string> chooseOpenFile(const PackFileRequest& request) = 0;
    // "File already exists" with Append not offered; true for Overwrite.
    virtual bool confirmOverwrite(const std::string& path) = 0;
};
