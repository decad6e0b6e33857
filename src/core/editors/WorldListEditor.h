#pragma once

#include "editors/SetKind.h"
#include "keychain/Keychain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMudDoc;
class CWorld;
class Keychain;
class NamePrompts;
class UserInterface;

// What the world list dialog does with the document's worlds. The dialog shows
// the fields, hands the typed values to TakeFields before each action, and
// shows the fields and the list again afterwards. Every change reaches the
// document's records at once.
class WorldListEditor {
public:
    struct Fields {
        // As shown: the password's placeholder masked.
        std::string connectText;
        std::string host;
        std::uint16_t port = 0;
        std::string selected;
        std::string description;
        std::string triggerSet;
        std::string macroSet;
        std::string aliasSet;
        std::string speedWalkSet;
        // Shown only: it changes through the set manager, like the others.
        std::string timerSet;
        // "Secure connection (TLS)": the world's setting, stored with the
        // other fields.
        bool secure = false;
        // "Game data (GMCP, MSDP)" and "Let the server play sounds".
        bool gameData = true;
        bool serverSounds = true;
    };

    // One line of the list and the record it stands for. Old world lists may
    // hold two worlds of one name, so a line is known by its record, never
    // by its text.
    struct Line {
        std::string name;
        std::shared_ptr<CWorld> world;
    };

    // Without a keychain, passwords are neither read nor kept: they are
    // asked for when connecting.
    WorldListEditor(CMudDoc& doc, UserInterface& ui, NamePrompts& prompts,
                    Keychain* keychain = nullptr);

    // The lines in the order the list shows them: by name, worlds of one
    // name in the document's order.
    std::vector<Line> Lines() const;
    std::vector<std::string> ListNames() const;
    // The list line of the selected world, or -1 when none is selected.
    int SelectedLine() const;
    // The world the fields belong to, or null; a world deleted meanwhile is
    // no longer selected.
    std::shared_ptr<CWorld> SelectedWorld() const;
    // The first world of that name (any case), for the taken-name checks.
    std::shared_ptr<CWorld> FindWorld(const std::string& name) const;

    // Selects `preferred` when the document holds it (the world of the window
    // the dialog was asked from), else the line of the stored index, when
    // there is such a line.
    void Open(int storedIndex, const CWorld* preferred = nullptr);

    // Takes the values typed into the fields. A port that is not a whole
    // number from 1 to 65535 is refused with its message and the previous port
    // is kept; the other fields are taken all the same. False on refusal.
    // While no world is selected nothing is refused: the fields are cleared
    // and belong to no world. A multi-line text equal to the field's bytes is
    // kept as it is; any other gets carriage return and line feed pairs.
    bool TakeFields(const std::string& host, const std::string& portText,
                    const std::string& description, const std::string& connectText);
    // Writes host, port, connect text, description and the world's switches
    // into the selected world.
    void StoreFields();

    // Stores the fields into the world selected before, then shows the world of
    // that line of Lines().
    void SelectionChanged(int line);
    // The list's selection was cleared: the fields are stored into the world
    // they showed and then belong to none, so no later action takes that
    // world.
    void SelectionCleared();
    // Each returns true when the list of worlds or a name changed.
    bool Add();
    bool Delete();
    bool Rename();
    // A new world with everything of the selected one (fields, sets and the
    // settings kept beside the world list) under a name the user gives.
    bool Copy();

    // The connect text field shows the password's place as the mask, like
    // every other place that shows the text. What goes back into the world
    // for what the field holds now (`shown`), given what the world held.
    static std::string StoredConnectText(const std::string& shown, const std::string& stored);
    // The keychain entry of a world.
    static KeychainKey KeyOf(const CWorld& world);
    // The selected world's password, for the "Password" field. Only a world
    // whose connect text names its password asks the keychain (which may
    // have to be unlocked for it).
    KeychainResult ReadPassword(SecretText& password) const;
    // The "Password" field was changed: the selected world's password is
    // kept in the keychain (or taken out of it when empty) as the fields are
    // stored, under the world's key as it is then.
    void TakePassword(std::string_view typed);
    // Moves a word of the connect text (-1: the last) to the keychain, leaving
    // the placeholder in its place; the fields are stored first. False with a
    // message when it cannot be done; the connect text is then unchanged.
    bool MoveWordToKeychain(int word);

    // Stores the fields and returns the world whose set of that kind is to be
    // chosen, or null after telling the user to select a world first.
    std::shared_ptr<CWorld> BeginChangeSet();
    // The set manager closed with this selection. A selection that names no
    // set of the kind (nothing was selected when it closed) leaves the world's
    // set name as it is, so that a world never names a set that is not there.
    void EndChangeSet(CWorld& world, SetKind kind, const std::string& selection);

    // What Connect and Exit share: remembers the list line (-1 when the list
    // has lines but none is selected), stores the fields and returns the
    // selected world, or null.
    std::shared_ptr<CWorld> Finish(int listLine, int& storedIndex);

    Fields m_fields;

private:
    // Selects the world and shows its fields.
    void select(std::shared_ptr<CWorld> world);
    void load(const CWorld& world);
    void clearFields();
    // A failed keychain step is told to the player; a world with no entry,
    // or no keychain to have one in, has nothing to keep in step.
    void tellKeychainFailure(const std::string& what, KeychainResult result);

    CMudDoc& m_doc;
    UserInterface& m_ui;
    NamePrompts& m_prompts;
    Keychain* m_keychain;
    std::shared_ptr<CWorld> m_world;
    // A password typed into the field and not yet kept.
    bool m_passwordTyped = false;
    SecretText m_typedPassword;
};
