/*
 * Keeps the world window's map. setUpMap creates the WorldMap, which sends its walking commands
 * through OnSendCommand and reports through the status line, and gives it the speedwalk prefix and
 * keys taken from the document's command settings. prepareMap opens the world's map file. mapData
 * feeds the map GMCP Room.Info messages and MSDP changes, and OnMap opens its window.
 */
#include "display/CMudView.h"

#include "base/AppSettings.h"
#include "connection/CMudSocket.h"
#include "connection/CommandPipeline.h"
#include "display/WorldHost.h"
#include "gamedata/Gmcp.h"
#include "gamedata/Msdp.h"
#include "map/MapStore.h"
#include "map/MapWindow.h"
#include "map/WorldMap.h"
#include "model/World.h"
#include "persistence/MudDoc.h"
#include "shell/SpeechService.h"

#include <cctype>

// The map of the world window: fed by the game's room messages, walked by
// commands through the outgoing pipeline.

namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Compares ASCII letters without regard to case, byte by byte, after checking that the lengths
    // match: "room.info" equals "Room.Info". The cast to unsigned char keeps tolower defined for
    // bytes above 127.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void CMudView::setUpMap() {
    m_worldMap = new WorldMap([this](const QString& command) { OnSendCommand(command); }, this);
    connect(m_worldMap, &WorldMap::status, this,
            [this](const QString& line) { ShowStatus(line.toStdString()); });
    m_worldMap->SetSpeedwalkSource([this] {
        WorldMap::Speedwalk walk;
        const CMudDoc* doc = m_host.document();
        // The walk stays empty when there is no document or world, when speedwalking is off, or
        // when its prefix is empty.
        if (!doc || !m_world)
            return walk;
        const CommandContext context = CommandContextFor(*doc, m_world.get(), false, false);
        if (context.settings.speedWalkEnabled && !context.settings.speedWalkPrefix.empty()) {
            walk.prefix = context.settings.speedWalkPrefix;
            walk.keys = UsableSpeedwalkKeys(context.speedWalks);
        }
        return walk;
    });
}

void CMudView::prepareMap() {
    // Each world has a map file beside the world list; a window without a
    // saved world list maps in memory.
    std::string path;
    const CMudDoc* doc = m_host.document();
    if (doc && m_world && !doc->GetPathName().empty())
        path = MapFilePath(doc->GetPathName(), m_world->m_name);
    m_worldMap->Open(path);
}

void CMudView::mapData(unsigned char option, const std::string& topic) {
    if (option == Gmcp::Option) {
        // For any other GMCP topic the room messages are left untaken.
        if (!sameName(topic, "Room.Info"))
            return;
        for (const GmcpMessage& message : m_socket->TakeRoomMessages())
            m_worldMap->GmcpMessage(message.name, message.json);
    } else if (option == Msdp::Option) {
        // Any MSDP change hands over the whole MSDP table, when there is one.
        if (const GameJson* msdp = m_socket->Data().Find("MSDP"))
            m_worldMap->MsdpChanged(*msdp);
    }
}

MapWindow* CMudView::mapWindow() const { return m_mapWindow.data(); }

void CMudView::OnMap() {
    if (!m_mapWindow) {
        // Created once; the title is set only here, so it keeps the world title it had at
        // creation. Map text is spoken only with a speech service and the screen reader setting
        // on.
        m_mapWindow = new MapWindow(
            *m_worldMap,
            [this](const QString& text) {
                SpeechService* speech = m_host.speech();
                if (speech && m_host.settings().m_screenReader != 0)
                    speech->Interrupt(text.toStdString());
            },
            this);
        m_mapWindow->setWindowFlag(Qt::Window);
        m_mapWindow->setWindowTitle(QStringLiteral("Map - ") + QString::fromStdString(GetWorldTitle()));
    }
    m_mapWindow->show();
    m_mapWindow->raise();
    m_mapWindow->activateWindow();
}
