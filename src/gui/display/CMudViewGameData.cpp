/*
 * Sets up and drives a world window's game data: the gauges bar, the inspector and the server's
 * sounds. GMCP and MSDP arrivals go through a single-shot timer, so a burst of them ends in one
 * refresh of the bar and the inspector. Media commands reach one ServerSounds object, whether the
 * socket hands them over or they are filtered out of sound lines in the text. setUpGameData must
 * run first, since it creates the bar, the sounds object and the map; prepareGameData readies them
 * before a connection and endGameData empties them after it.
 */
#include "display/CMudView.h"

#include "base/AppSettings.h"
#include "connection/CMudSocket.h"
#include "display/GameDataBar.h"
#include "display/GameDataInspector.h"
#include "display/QtSoundSink.h"
#include "display/ServerSounds.h"
#include "display/WorldHost.h"
#include "map/WorldMap.h"
#include "model/World.h"

#include <QDir>

// The game's data beside its text: the gauges bar, the inspector and the
// server's sounds of one world window.

namespace {
// The refresh runs at most once per 40 ms; data that arrives while the timer runs joins the
// pending refresh.
constexpr int kGameDataRefreshMs = 40;
} // namespace

void CMudView::setUpGameData() {
    m_gameBar = new GameDataBar(this);
    m_gameDataRefresh.setSingleShot(true);
    m_gameDataRefresh.setInterval(kGameDataRefreshMs);
    connect(&m_gameDataRefresh, &QTimer::timeout, this, &CMudView::refreshGameData);
    auto status = [this](const QString& line) { ShowStatus(line.toStdString()); };
    SoundSink* sink = m_host.soundSink();
    if (!sink) {
        // Used only when the host gives no sink; m_ownSink keeps it alive, since ServerSounds is
        // handed a reference to it.
        auto own = std::make_unique<QtSoundSink>(status);
        sink = own.get();
        m_ownSink = std::move(own);
    }
    m_sounds = new ServerSounds(*sink, status, this);
    // With no socket the origin is empty; otherwise it holds the peer's host and address.
    m_sounds->SetOrigin([this] {
        if (!m_socket)
            return ServerSounds::Origin{};
        return ServerSounds::Origin{m_socket->PeerHost(), m_socket->PeerAddress()};
    });
    setUpMap();
}

void CMudView::prepareGameData() {
    // Game data is asked for even when no world is set, but sounds need a world with server sounds
    // on and a sounds folder: a window without a world gets GMCP and MSDP and never sounds.
    m_socket->SetGameDataWanted(!m_world || m_world->m_settings.gameData);
    m_socket->SetSoundsWanted(m_world && m_world->m_settings.serverSounds &&
                              !m_host.soundsFolder().empty());
    // The sound-line filter starts afresh for this connection.
    m_msp = {};
    m_sounds->Reset();
    prepareMap();
    const std::string root = m_host.soundsFolder();
    // These are the same conditions as the sounds request above; when any of them fails, the
    // folder is emptied.
    if (!m_world || !m_world->m_settings.serverSounds || root.empty()) {
        m_sounds->SetFolder({});
        return;
    }
    // One folder for each world, named so that no world name can lead
    // outside the sounds folder.
    const std::string name = WorldMediaFolderName(m_world->m_name);
    m_sounds->SetFolder(QDir(QString::fromStdString(root))
                            .filePath(QStringLiteral("media/") + QString::fromStdString(name)));
}

void CMudView::onGameData() {
    // The timer is not restarted while it runs, so a steady stream still refreshes every 40 ms
    // instead of waiting for a pause.
    if (!m_gameDataRefresh.isActive())
        m_gameDataRefresh.start();
    for (const MediaCommand& command : m_socket->TakeMedia())
        m_sounds->Handle(command);
}

void CMudView::refreshGameData() {
    // With the bar turned off, incoming data never touches it.
    if (m_host.settings().m_gameDataBar != 0) {
        const bool was = m_gameBar->isVisibleTo(this);
        m_gameBar->Refresh(m_socket->Data());
        // Refresh may show or hide the bar; the window is laid out again only when that visibility
        // flipped.
        if (was != m_gameBar->isVisibleTo(this))
            layOut();
    }
    if (m_inspector)
        m_inspector->DataChanged();
}

void CMudView::endGameData() {
    // Stopped first, so no pending refresh runs after the data below is cleared.
    m_gameDataRefresh.stop();
    m_worldMap->StopWalking();
    m_worldMap->Save();
    m_socket->ClearGameData();
    m_sounds->Reset();
    MediaCommand all;
    all.kind = MediaCommand::Kind::Stop;
    // A Stop of type Any ends every sound that is still playing.
    all.type = MediaCommand::Type::Any;
    m_sounds->Handle(all);
    const bool was = m_gameBar->isVisibleTo(this);
    m_gameBar->Refresh(m_socket->Data());
    // Laid out whenever the bar was shown, since a refresh from the cleared data can change it.
    if (was)
        layOut();
    if (m_inspector)
        m_inspector->DataChanged();
}

std::string CMudView::takeSoundLines(std::string block) {
    // Only a server that said it sends sound triggers has its lines read
    // for them: for any other, a line that starts "!!SOUND(" is text.
    if (!m_socket->MspOn())
        return block;
    std::vector<MediaCommand> commands;
    // The text comes back without its sound lines; the commands found in it are handled in the
    // order they appeared.
    std::string text = m_msp.Filter(block, commands);
    for (const MediaCommand& command : commands)
        m_sounds->Handle(command);
    return text;
}

void CMudView::ApplyGameDataBar() {
    if (m_host.settings().m_gameDataBar != 0) {
        m_gameBar->Refresh(m_socket->Data());
        // The bar shows only when it has something to show.
        m_gameBar->setVisible(m_gameBar->HasContent());
    } else {
        m_gameBar->hide();
    }
    layOut();
}

void CMudView::OnGameData() {
    if (!m_inspector) {
        // Created once and kept; later calls only show and raise it. The second callback gives the
        // notice that stands in for the tree, checked in order: not connected, game data off,
        // nothing received.
        m_inspector = new GameDataInspector(
            [this]() -> const GameData& { return m_socket->Data(); },
            [this]() -> QString {
                // An empty tree would read as a game that sends nothing.
                if (!m_socket->IsConnected())
                    return QStringLiteral("Not connected. The game data shows here while this "
                                          "window is connected to a game.");
                if (m_world && !m_world->m_settings.gameData)
                    return QStringLiteral("Game data is off for this world. Tick \"Game data "
                                          "(GMCP, MSDP)\" for it under Edit, Worlds, and "
                                          "connect again.");
                if (m_socket->Data().Empty())
                    return QStringLiteral("The game has sent no game data yet.");
                return {};
            },
            this);
        // The flag makes the child a window of its own, while the view still owns it.
        m_inspector->setWindowFlag(Qt::Window);
    }
    m_inspector->show();
    m_inspector->raise();
    m_inspector->activateWindow();
}
