#pragma once

#include <QUrl>

#include <string>

// Hands a link to the desktop's browser. Behind an interface so that a test
// can see what would have opened without starting a browser.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Opens a web address already checked by WebUrl; false when the desktop
    // could not.
    virtual bool open(const QUrl& url) = 0;
};

// QDesktopServices: the browser the desktop has chosen.
class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override;
};

// The address as a URL the browser may be given: only http and https with a
// host, checked once more by Qt's own reading. Anything else gives an
// invalid URL, and nothing opens.
QUrl WebUrl(const std::string& address);
