#include "editors/WorldListEditor.h"

#include "editors/EditorText.h"
#include "editors/NamePrompts.h"
#include "persistence/MudDoc.h"
#include "base/UserInterface.h"

#include <algorithm>

namespace {
const char* const kNameExists = "That world name already exists, choose another name.";
}

WorldListEditor::WorldListEditor(CMudDoc& doc, UserInterface& ui, NamePrompts& prompts)
    : m_doc(doc), m_ui(ui), m_prompts(prompts) {
    clearFields();
}

std::vector<std::string> WorldListEditor::ListNames() const {
    std::vector<std::string> names;
    for (const auto& world : m_doc.m_worlds)
        if (world)
            names.push_back(world->m_name);
    return SortedForList(std::move(names));
}

int WorldListEditor::SelectedLine() const {
    if (!FindWorld(m_fields.selected))
        return -1;
    const auto names = ListNames();
    // The exact name first: two worlds whose names differ only in case are
    // two lines.
    auto it = std::find(names.begin(), names.end(), m_fields.selected);
    if (it == names.end())
        it = std::find_if(names.begin(), names.end(),
                          [&](const std::string& n) { return NamesEqual(n, m_fields.selected); });
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::shared_ptr<CWorld> WorldListEditor::FindWorld(const std::string& name) const {
    for (const auto& world : m_doc.m_worlds)
        if (world && NamesEqual(world->m_name, name))
            return world;
    return nullptr;
}

void WorldListEditor::Open(int storedIndex) {
    const auto names = ListNames();
    if (storedIndex >= 0 && storedIndex < static_cast<int>(names.size()))
        m_fields.selected = names[static_cast<std::size_t>(storedIndex)];
    if (auto world = FindWorld(m_fields.selected))
        load(*world);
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
    if (!FindWorld(m_fields.selected))
        return true;
    std::string refusal;
    if (auto port = ParsePort(portText, refusal)) {
        m_fields.port = *port;
        return true;
    }
    m_ui.message(refusal);
    return false;
}

void WorldListEditor::StoreFields() {
    if (auto world = FindWorld(m_fields.selected)) {
        world->m_host = m_fields.host;
        world->m_port = m_fields.port;
        world->m_connectText = m_fields.connectText;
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
    m_fields.connectText = world.m_connectText;
    m_fields.description = world.m_description;
    m_fields.triggerSet = world.m_triggerSet;
    m_fields.macroSet = world.m_macroSet;
    m_fields.aliasSet = world.m_aliasSet;
    m_fields.speedWalkSet = world.m_speedWalkSet;
    m_fields.secure = world.m_settings.tls;
    m_fields.gameData = world.m_settings.gameData;
    m_fields.serverSounds = world.m_settings.serverSounds;
}

void WorldListEditor::clearFields() {
    m_fields = Fields{};
    m_fields.triggerSet = m_fields.macroSet = m_fields.aliasSet = m_fields.speedWalkSet = "Default";
}

void WorldListEditor::SelectionChanged(const std::string& newName) {
    StoreFields();
    m_fields.selected = newName;
    if (auto world = FindWorld(newName))
        load(*world);
}

void WorldListEditor::SelectionCleared() {
    StoreFields();
    clearFields();
}

bool WorldListEditor::Add() {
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
    load(*world);
    return true;
}

bool WorldListEditor::Delete() {
    auto world = FindWorld(m_fields.selected);
    if (!world)
        return false;
    if (!m_ui.askOkCancel("Delete world " + m_fields.selected + " ?"))
        return false;
    // The document lets go of the record; a world window still connected to
    // it keeps it alive through its own reference.
    for (int i = 0; i < m_doc.GetWorldCount(); ++i) {
        if (m_doc.m_worlds[static_cast<std::size_t>(i)] == world) {
            m_doc.RemoveWorldAt(i);
            break;
        }
    }
    clearFields();
    return true;
}

bool WorldListEditor::Rename() {
    StoreFields();
    auto world = FindWorld(m_fields.selected);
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
    world->m_name = *name;
    load(*world);
    return true;
}

bool WorldListEditor::Copy() {
    StoreFields();
    auto world = FindWorld(m_fields.selected);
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
    auto copy = std::make_shared<CWorld>(*world);
    copy->m_name = *name;
    m_doc.AddWorld(copy);
    load(*copy);
    return true;
}

std::shared_ptr<CWorld> WorldListEditor::BeginChangeSet() {
    StoreFields();
    auto world = FindWorld(m_fields.selected);
    if (!world)
        m_ui.message("Select a world first.");
    return world;
}

void WorldListEditor::EndChangeSet(CWorld& world, SetKind kind, const std::string& selection) {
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
    auto world = FindWorld(m_fields.selected);
    if (world)
        StoreFields();
    return world;
}
