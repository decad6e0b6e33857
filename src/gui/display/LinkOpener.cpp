#include "display/LinkOpener.h"

#include "display/LineLinks.h"

#include <QDesktopServices>

bool DesktopLinkOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QUrl WebUrl(const std::string& address) {
    if (!IsWebAddress(address))
        return {};
    // Tolerant: text in the game may hold characters an address should
    // have escaped ({, |, non-ASCII paths); Qt escapes them.
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                   QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return {};
    return url;
}
