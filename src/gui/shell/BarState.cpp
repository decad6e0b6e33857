/*
 * Saves and restores the main window's bar layout and placement in the profile as base64 text. The
 * bar state is cut into numbered parts with a count, and loading joins the parts, decodes them
 * strictly and hands the bytes back to Qt. Placement uses a single key in its own section.
 */
#include "shell/BarState.h"

#include "shell/Profile.h"

#include <QByteArray>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

namespace {

constexpr const char* kSection = "Tarn32-Summary";
// Raised whenever the bars change in a way an old layout must not be
// applied to.
constexpr int kStateVersion = 1;
// Length of each stored part. Example: a state of 9000 base64 characters is written as State1
// (4000), State2 (4000), State3 (1000) and Parts = 3.
constexpr std::size_t kPartLength = 4000;

std::string PartKey(int n) {
    return "State" + std::to_string(n);
}

// The window's saved state covers docks and toolbars only; the status bar's
// visibility gets a key of its own.
constexpr const char* kStatusBarKey = "StatusBar";

QStatusBar* statusBarOf(const QMainWindow& window) {
    return window.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void SaveBarState(const QMainWindow& window, Profile& profile) {
    // The version number goes into the state, and restoreState with a different version rejects
    // it, so an old layout is not applied.
    const QByteArray encoded = window.saveState(kStateVersion).toBase64();
    const std::string text(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    int parts = 0;
    for (std::size_t at = 0; at < text.size(); at += kPartLength)
        profile.WriteProfileString(kSection, PartKey(++parts), text.substr(at, kPartLength));
    profile.WriteProfileInt(kSection, "Parts", parts);
    if (QStatusBar* bar = statusBarOf(window))
        profile.WriteProfileInt(kSection, kStatusBarKey, bar->isHidden() ? 0 : 1);
}

bool LoadBarState(QMainWindow& window, const Profile& profile) {
    if (QStatusBar* bar = statusBarOf(window))
        bar->setVisible(profile.GetProfileInt(kSection, kStatusBarKey, bar->isHidden() ? 0 : 1) != 0);
    const int parts = profile.GetProfileInt(kSection, "Parts", 0);
    // A missing count (0) or one above 64 is treated as no stored state.
    if (parts <= 0 || parts > 64)
        return false;
    std::string text;
    for (int n = 1; n <= parts; ++n)
        text += profile.GetProfileString(kSection, PartKey(n), "");
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    return window.restoreState(*decoded, kStateVersion);
}

namespace {
constexpr const char* kPlacementSection = "Main Window";
constexpr const char* kPlacementKey = "Geometry";
} // namespace

void SaveWindowPlacement(const QWidget& window, Profile& profile) {
    const QByteArray encoded = window.saveGeometry().toBase64();
    profile.WriteProfileString(kPlacementSection, kPlacementKey,
                               std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

bool LoadWindowPlacement(QWidget& window, const Profile& profile) {
    const std::string text = profile.GetProfileString(kPlacementSection, kPlacementKey, "");
    // No stored placement means nothing is applied and false is returned.
    if (text.empty())
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    return decoded && window.restoreGeometry(*decoded);
}
