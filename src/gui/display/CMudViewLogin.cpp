// The world window's side of logging in: the connect text goes out with the
// world's password filled in, and only ever shows (and so reaches the log,
// the scroll-back and the screen reader) with the password masked.
#include "display/CMudView.h"

#include "base/AppSettings.h"
#include "connection/CMudSocket.h"
#include "display/COutputWnd.h"
#include "display/WorldHost.h"
#include "editors/WorldListEditor.h"
#include "keychain/ConnectPassword.h"
#include "model/World.h"

#include <QPointer>

namespace {

class HostAsker : public PasswordAsker {
public:
    HostAsker(WorldHost& host, QWidget* parent) : m_host(host), m_parent(parent) {}
    std::optional<Answer> askPassword(const std::string& world, bool canRemember) override {
        return m_host.askPassword(m_parent, world, canRemember);
    }

private:
    WorldHost& m_host;
    QWidget* m_parent;
};

} // namespace

void CMudView::sendConnectText() {
    // The window's world may change while a keychain prompt or the password
    // question runs: the text and the password are those of this world.
    const std::shared_ptr<CWorld> world = m_world;
    const std::string connectText = world->m_connectText;
    SecretText password;
    if (NamesPassword(connectText)) {
        QPointer<CMudView> alive(this);
        std::vector<std::string> lines;
        HostAsker asker(m_host, this);
        auto given = PasswordForConnect(m_host.keychain(), WorldListEditor::KeyOf(*world), asker,
                                        m_host.keychainNotices(), lines);
        if (!alive)
            return;
        for (std::string& line : lines)
            ShowStatus(std::move(line));
        if (!given)
            return;
        password = std::move(*given);
        // The connection may have ended, or gone to another world, while the
        // player was asked.
        if (m_world != world || !m_socket->IsConnected())
            return;
    }
    const ConnectTextOut out = PrepareConnectText(connectText, password.view());
    password.clear();
    SecretText line;
    line.reserve(out.sent.size() + 1);
    line.append(out.sent.view());
    line.append("\n");
    std::string bytes = encodeOutgoing(line.view());
    m_socket->SendFormat(bytes);
    WipeString(bytes);
    if (m_host.settings().m_localEcho != 0) {
        m_output->SetLocalEcho(true);
        ShowText(encodeOutgoing(out.shown + "\n"));
        m_output->SetLocalEcho(false);
    }
}
