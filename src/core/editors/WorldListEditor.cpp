/*
 * Backs the world list dialog: selecting, adding, renaming, copying and deleting the document's
 * worlds, and editing the selected world's connection fields, password and set names. List lines
 * are the non-null worlds sorted by ListLess, so a line number counts in that sorted order, not in
 * m_doc.m_worlds. m_world is the selection and m_fields what the dialog shows; TakeFields takes
 * the typed text, and StoreFields copies m_fields into the selected world, which SelectionChanged,
 * Add, Rename, Copy and Finish call first. Passwords are kept in the keychain under KeyOf, so
 * StoreFields and Rename move an entry when name, host or port change.
 */
#include "editors/WorldListEditor.h"

#include "editors/EditorText.h"
#include "editors/NamePrompts.h"
#include "persistence/MudDoc.h"
#include "base/UserInterface.h"
#include "keychain/ConnectPassword.h"

#include <algorithm>

namespace {
const char* const kNameExists = "That world name already exists, choose another name.";
}

WorldListEditor::WorldListEditor(CMudDoc& doc, UserInterface& ui, NamePrompts& prompts,
                                 Keychain* keychain)
    : m_doc(doc), m_ui(ui), m_prompts(prompts), m_keychain(keychain) {
    clearFields();
}

std::vector<WorldListEditor::Line> WorldListEditor::Lines() const {
    std::vector<Line> lines;
    // Null worlds are left out, so the list can be shorter than m_worlds.
    for (const auto& world : m_doc.m_worlds)
        if (world)
            lines.push_back({world->m_name, world});
    // stable_sort keeps the document's order among names that ListLess counts as equal.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return ListLess(a.name, b.name); });
    return lines;
}

std::vector<std::string> WorldListEditor::ListNames() const {
    std::vector<std::string> names;
    for (auto& line : Lines())
        names.push_back(std::move(line.name));
    return names;
}

int WorldListEditor::SelectedLine() const {
    if (!m_world)
        return -1;
    const auto lines = Lines();
    // Found by pointer, not by name, in the sorted list; -1 when the selected world is no longer
    // listed.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].world == m_world)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<CWorld> WorldListEditor::SelectedWorld() const {
    if (!m_world)
        return nullptr;
    // m_world may still hold a world the document has removed; only one still in m_doc.m_worlds
    // counts as selected.
    for (const auto& world : m_doc.m_worlds)
        if (world == m_world)
            return world;
    return nullptr;
}

std::shared_ptr<CWorld> WorldListEditor::FindWorld(const std::string& name) const {
    for (const auto& world : m_doc.m_worlds)
        if (world && NamesEqual(world->m_name, name))
            return world;
    return nullptr;
}

// preferred wins when it is listed; otherwise storedIndex picks a line of the sorted list; with
// neither, the selection is left as it was.
void WorldListEditor::Open(int storedIndex, const CWorld* preferred) {
    const auto lines = Lines();
    for (const auto& line : lines) {
        if (preferred && line.world.get() == preferred) {
            select(line.world);
            return;
        }
    }
    if (storedIndex >= 0 && storedIndex < static_cast<int>(lines.size()))
        select(lines[static_cast<std::size_t>(storedIndex)].world);
}

void WorldListEditor::select(std::shared_ptr<CWorld> world) {
    // A typed password belongs to the world it was typed for.
    m_passwordTyped = false;
    m_typedPassword.clear();
    m_world = std::move(world);
    if (m_world)
        load(*m_world);
    else
        clearFields();
}

bool WorldListEditor::TakeFields(const std::string& host, const std::string& portText,
                                 const std::string& description, const std::string& connectText) {
    m_fields.host = host;
    // A box handed back as it was shown keeps its bytes, bare line feeds
    // written by another program included.
    if (description != m_fields.description)
        m_fields.description = ToStoredLineBreaks(description);
    if (connectText != m_fields.connectText)
        m_fields.connectText = ToStoredLineBreaks(connectText);
    // With no world selected the fields belong to nobody and are never
    // stored; the cleared port (0) is not worth a refusal then.
    if (!SelectedWorld())
        return true;
    std::string refusal;
    // ParsePort fills refusal when it gives no port; m_fields.port changes only on success, so a
    // refused port leaves the last accepted one.
    if (auto port = ParsePort(portText, refusal)) {
        m_fields.port = *port;
        return true;
    }
    m_ui.message(refusal);
    return false;
}

void WorldListEditor::StoreFields() {
    if (auto world = SelectedWorld()) {
        // Taken before any field is copied, so a changed host or port can be compared with the key
        // the password is stored under.
        const KeychainKey before = KeyOf(*world);
        world->m_host = m_fields.host;
        world->m_port = m_fields.port;
        world->m_connectText = StoredConnectText(m_fields.connectText, world->m_connectText);
        // The password belongs to the world at its address: it follows the
        // world there.
        if (const KeychainKey after = KeyOf(*world);
            m_keychain && after != before && NamesPassword(world->m_connectText))
            tellKeychainFailure("follow the world to its new address",
                                m_keychain->Rename(before, after));
        // Set by TakePassword; an empty typed password takes the world's entry out of the keychain
        // instead of storing an empty one.
        if (m_passwordTyped) {
            m_passwordTyped = false;
            const KeychainResult kept =
                !m_keychain ? KeychainResult::NoKeychain
                : m_typedPassword.empty() ? m_keychain->Remove(KeyOf(*world))
                                          : m_keychain->Store(KeyOf(*world), m_typedPassword.view());
            m_typedPassword.clear();
            // Taking out a password that was never there is no failure.
            if (kept != KeychainResult::Ok && kept != KeychainResult::NotFound)
                m_ui.message("The password could not be kept in the keychain: " +
                             KeychainResultText(kept) +
                             ". It will be asked for when connecting, and is never written "
                             "to a file.");
        }
        world->m_description = m_fields.description;
        // A ticked or cleared box is the player's decision, which also
        // settles a setting the settings file could not tell.
        if (m_fields.secure != world->m_settings.tls)
            world->m_settings.DecideTls(m_fields.secure);
        // A certificate vouches for the server it came from, not for
        // whatever the world points at now.
        world->m_settings.ForgetTrustUnlessFor(world->m_host, world->m_port);
        world->m_settings.gameData = m_fields.gameData;
        world->m_settings.serverSounds = m_fields.serverSounds;
    }
}

void WorldListEditor::load(const CWorld& world) {
    m_fields.selected = world.m_name;
    m_fields.host = world.m_host;
    m_fields.port = world.m_port;
    // The connect text is shown masked; StoredConnectText turns the shown text back into the text
    // to store.
    m_fields.connectText = MaskPassword(world.m_connectText);
    m_fields.description = world.m_description;
    m_fields.triggerSet = world.m_triggerSet;
    m_fields.macroSet = world.m_macroSet;
    m_fields.aliasSet = world.m_aliasSet;
    m_fields.speedWalkSet = world.m_speedWalkSet;
    // The timer set name is read from m_settings, unlike the other four set names.
    m_fields.timerSet = world.m_settings.timerSet;
    m_fields.secure = world.m_settings.tls;
    m_fields.gameData = world.m_settings.gameData;
    m_fields.serverSounds = world.m_settings.serverSounds;
}

void WorldListEditor::clearFields() {
    // All five set names start as "Default", the set name SetManager never renames.
    m_fields = Fields{};
    m_fields.triggerSet = m_fields.macroSet = m_fields.aliasSet = m_fields.speedWalkSet =
        m_fields.timerSet = "Default";
}

void WorldListEditor::SelectionChanged(int line) {
    // The world being left gets its fields stored before the new world's fields replace them; line
    // indexes the sorted list from Lines.
    StoreFields();
    const auto lines = Lines();
    if (line >= 0 && line < static_cast<int>(lines.size()))
        select(lines[static_cast<std::size_t>(line)].world);
    else
        select(nullptr);
}

void WorldListEditor::SelectionCleared() {
    StoreFields();
    select(nullptr);
}

bool WorldListEditor::Add() {
    // Stores first, so fields typed for the world selected until now survive the switch to the new
    // one.
    StoreFields();
    auto name = m_prompts.askName("Enter a Name for the new world");
    if (!name || name->empty())
        return false;
    if (FindWorld(*name)) {
        m_ui.message(kNameExists);
        return false;
    }
    auto world = std::make_shared<CWorld>();
    world->m_name = *name;
    m_doc.AddWorld(world);
    select(world);
    return true;
}

bool WorldListEditor::Delete() {
    // No StoreFields here: changes typed for the world being deleted go with it.
    auto world = SelectedWorld();
    if (!world)
        return false;
    if (!m_ui.askOkCancel("Delete world " + world->m_name + " ?"))
        return false;
    // The password is forgotten while the world still has the name, host and port its key is made
    // of.
    if (m_keychain && NamesPassword(world->m_connectText))
        tellKeychainFailure("forget the world's password", m_keychain->Remove(KeyOf(*world)));
    // The document lets go of the record; a world window still connected to
    // it keeps it alive through its own reference.
    for (int i = 0; i < m_doc.GetWorldCount(); ++i) {
        if (m_doc.m_worlds[static_cast<std::size_t>(i)] == world) {
            m_doc.RemoveWorldAt(i);
            break;
        }
    }
    select(nullptr);
    return true;
}

bool WorldListEditor::Rename() {
    StoreFields();
    auto world = SelectedWorld();
    if (!world) {
        m_ui.message("Select a world to rename, first.");
        return false;
    }
    auto name = m_prompts.askRename(world->m_name);
    if (!name || name->empty())
        return false;
    if (FindWorld(*name)) {
        m_ui.message(kNameExists);
        return false;
    }
    // StoreFields ran first, so this key already has the host and port just stored, and only the
    // name differs afterwards.
    const KeychainKey before = KeyOf(*world);
    world->m_name = *name;
    if (m_keychain && NamesPassword(world->m_connectText))
        tellKeychainFailure("keep the password under the new name",
                            m_keychain->Rename(before, KeyOf(*world)));
    load(*world);
    return true;
}

bool WorldListEditor::Copy() {
    StoreFields();
    auto world = SelectedWorld();
    if (!world) {
        m_ui.message("Select a world to copy, first.");
        return false;
    }
    auto name = m_prompts.askName("Enter a Name for the copy of " + world->m_name);
    if (!name || name->empty())
        return false;
    if (FindWorld(*name)) {
        m_ui.message(kNameExists);
        return false;
    }
    // The copy keeps every field of the world, connect text included; only its name, and so its
    // keychain key, differs.
    auto copy = std::make_shared<CWorld>(*world);
    copy->m_name = *name;
    // Another character on the same game usually has a password of its own.
    if (m_keychain && NamesPassword(world->m_connectText) &&
        m_ui.askOkCancel("Copy the password of " + world->m_name + " to " + *name + " too?"))
        tellKeychainFailure("copy the password", m_keychain->Copy(KeyOf(*world), KeyOf(*copy)));
    m_doc.AddWorld(copy);
    select(copy);
    return true;
}

// Starts a change of one set name: stores the fields and returns the world whose set is to be
// chosen, or null after the message.
std::shared_ptr<CWorld> WorldListEditor::BeginChangeSet() {
    StoreFields();
    auto world = SelectedWorld();
    if (!world)
        m_ui.message("Select a world first.");
    return world;
}

void WorldListEditor::EndChangeSet(CWorld& world, SetKind kind, const std::string& selection) {
    // A selection naming no set of that kind in the document leaves the world's set as it was;
    // load then shows the world's current set names.
    if (DocSets(m_doc, kind).FindByName(selection))
        WorldSetName(world, kind) = selection;
    load(world);
}

std::shared_ptr<CWorld> WorldListEditor::Finish(int listLine, int& storedIndex) {
    // A selection the user cleared is remembered too (as -1, which selects
    // nothing), so the list opens as it was left; an empty list has no line
    // to speak of and leaves the remembered one alone.
    if (listLine >= 0 || !m_doc.m_worlds.empty())
        storedIndex = std::max(listLine, -1);
    auto world = SelectedWorld();
    // Fields are stored only with a selection; the selected world, or null, is returned.
    if (world)
        StoreFields();
    return world;
}

std::string WorldListEditor::StoredConnectText(const std::string& shown,
                                              const std::string& stored) {
    // The field still shows the stored text masked, so nothing was typed there and the stored
    // text, password included, is kept.
    if (shown == MaskPassword(stored))
        return stored;
    // The field showed the mask where the password goes; a mask typed into
    // a text that names no password is only text.
    return NamesPassword(stored) ? UnmaskPassword(shown) : shown;
}

KeychainKey WorldListEditor::KeyOf(const CWorld& world) {
    // Name, host and port together form the key, so changing any of them needs the keychain rename
    // done by StoreFields and Rename.
    return {world.m_name, world.m_host, world.m_port};
}

KeychainResult WorldListEditor::ReadPassword(SecretText& password) const {
    const auto world = SelectedWorld();
    // A connect text naming no password has nothing in the keychain to read, so NotFound comes
    // back without asking the keychain.
    if (!world || !NamesPassword(world->m_connectText))
        return KeychainResult::NotFound;
    if (!m_keychain)
        return KeychainResult::NoKeychain;
    return m_keychain->Read(KeyOf(*world), password);
}

void WorldListEditor::TakePassword(std::string_view typed) {
    // Kept only until StoreFields writes it or select discards it on a change of world.
    m_typedPassword = SecretText(typed);
    m_passwordTyped = true;
}

bool WorldListEditor::MoveWordToKeychain(int word) {
    // Stores first, so word is counted in the connect text as last typed.
    StoreFields();
    const auto world = SelectedWorld();
    if (!world)
        return false;
    // The free function works on the text only; the world is changed only after the keychain has
    // accepted the word.
    MoveOutcome outcome = ::MoveWordToKeychain(world->m_connectText, word);
    if (!outcome.moved) {
        m_ui.message(MoveRefusalText(outcome.refusal));
        return false;
    }
    // The word leaves the connect text only once the keychain holds it.
    const KeychainResult stored = m_keychain
                                      ? m_keychain->Store(KeyOf(*world), outcome.moved->password.view())
                                      : KeychainResult::NoKeychain;
    if (stored != KeychainResult::Ok) {
        m_ui.message("The word stays in the connect text: " + KeychainResultText(stored) + ".");
        return false;
    }
    // Both old texts held the password, so each is wiped before being replaced.
    WipeString(world->m_connectText);
    world->m_connectText = outcome.moved->connectText;
    WipeString(m_fields.connectText);
    m_fields.connectText = MaskPassword(world->m_connectText);
    return true;
}

void WorldListEditor::tellKeychainFailure(const std::string& what, KeychainResult result) {
    // Ok, NotFound (no entry to act on) and NoKeychain are not told; any other result is shown
    // with what was being attempted.
    if (result == KeychainResult::Ok || result == KeychainResult::NotFound ||
        result == KeychainResult::NoKeychain)
        return;
    m_ui.message("The keychain could not " + what + ": " + KeychainResultText(result) + ".");
}
