/*
 * Checks the About dialog, the splash window and the application icons by reading what they show.
 * The About dialog is opened on a temporary directory, and its memory and free-disk figures are
 * matched against comma-grouped patterns. The mount point it names must contain that directory,
 * and a missing directory gives Unavailable instead. The splash button's size and edge colours are
 * measured in a grab of it. Every toolbar icon is rendered at 16 and 24 pixels and its opaque
 * pixels are counted.
 */
#include "WidgetTest.h"
#include "DialogTestHelpers.h"

#include "shell/AboutDlg.h"
#include "shell/SystemInfo.h"
#include "shell/SplashWnd.h"
#include "shell/TarnIcons.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

class AboutSplashTest : public QObject {
    Q_OBJECT
private slots:
    void aboutShowsTheFiguresInTheirFormats();
    void aboutSaysUnavailableForAMissingDirectory();
    void splashShowsTheIconEnlarged();
    void iconsExistAndRender();
};

void AboutSplashTest::aboutShowsTheFiguresInTheirFormats() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CAboutDlg dlg(nullptr, dir.path());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("About Tarn32"));
    // Both figures grouped alike.
    QVERIFY2(dlg.memoryText().contains(QRegularExpression("^[1-9][0-9]{0,2}(,[0-9]{3})* KB$")),
             qPrintable(dlg.memoryText()));
    // The disk figure may be 0. The third group is the mount point: / or a path starting with /
    // that does not end in a colon, as in 1,024 KB Free on /tmp.
    QRegularExpression disk("^([0-9]{1,3}(,[0-9]{3})*) KB Free on (/|/.*[^:])$");
    QRegularExpressionMatch match = disk.match(dlg.diskSpaceText());
    QVERIFY2(match.hasMatch(), qPrintable(dlg.diskSpaceText()));
    // The mount point named holds the directory asked about.
    QString mount = match.captured(3);
    QString canonical = QDir(dir.path()).canonicalPath();
    // Appending / stops a partial name from passing: a mount /tmp holds /tmp/abc, but /tm does
    // not.
    QVERIFY2(mount == "/" || canonical.startsWith(mount + "/"), qPrintable(mount));

    QStringList labels;
    for (QLabel* label : dlg.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"Disk Space Free:", "Free Memory:"})
        QVERIFY2(labels.contains(text), text);
    // The system it runs on, not the platforms of old.
    const QString system = QString::fromStdString(
        SystemLine(DistributionName(ReadOsRelease()), qVersion()));
    QVERIFY2(labels.contains(system), qPrintable(labels.join(" | ")));
    QVERIFY(system.endsWith(QStringLiteral(", Qt ") + QLatin1String(qVersion())));
    QVERIFY(!labels.join(' ').contains(QStringLiteral("Win")));
    QPushButton* ok = findButton<QPushButton>(&dlg, "&OK");
    QVERIFY(ok && ok->isDefault());
    // execAnd runs the dialog modally and does the click while it is open; OK must close it as
    // Accepted.
    QCOMPARE(execAnd(dlg, [&] { ok->click(); }), int(QDialog::Accepted));
}

void AboutSplashTest::aboutSaysUnavailableForAMissingDirectory() {
    CAboutDlg dlg(nullptr, QStringLiteral("/no/such/place/for/tarn32"));
    QCOMPARE(dlg.diskSpaceText(), QStringLiteral("Unavailable"));
}

void AboutSplashTest::splashShowsTheIconEnlarged() {
    CSplashWnd splash;
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    CBigIconButton* icon = splash.iconButton();
    QVERIFY(!icon->isEnabled());
    int standard = icon->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, icon);
    // The button is twice the style's large icon size plus 8 pixels each way: a large size of 32
    // gives 72 by 72.
    QCOMPARE(icon->size(), QSize(2 * standard + 8, 2 * standard + 8));

    // Black outline at the top left, dark grey shadow at the bottom right,
    // and the icon's dark night sky drawn large inside the frame.
    QImage image = icon->grab().toImage();
    const int w = image.width();
    const int h = image.height();
    QCOMPARE(image.pixelColor(0, h / 2), QColor(Qt::black));
    QCOMPARE(image.pixelColor(w - 2, h / 2), QColor(Qt::darkGray));
    QCOMPARE(image.pixelColor(w / 2, h - 2), QColor(Qt::darkGray));
    // Maps the point (36, 8) of a 48-unit grid into the inner area, which starts 2 pixels in and
    // is w - 8 wide: at 72 pixels that is (50, 12).
    QColor sky = image.pixelColor(2 + (w - 8) * 36 / 48, 2 + (h - 8) * 8 / 48);
    QVERIFY2(sky.lightness() < 100, qPrintable(sky.name()));
}

void AboutSplashTest::iconsExistAndRender() {
    QVERIFY(!appIcon().isNull());
    // There are exactly 14 toolbar icon names, and each must load.
    QCOMPARE(toolbarIconNames().size(), 14);
    for (const QString& name : toolbarIconNames()) {
        QIcon icon = toolbarIcon(name);
        QVERIFY2(!icon.isNull(), qPrintable(name));
        for (int size : {16, 24}) {
            QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Something is drawn, and not everywhere.
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    opaque += image.pixelColor(x, y).alpha() > 128;
            // More than an eighth of the pixels, and fewer than all, must be opaque: at 16 pixels
            // that is between 33 and 255 of the 256.
            QVERIFY2(opaque > size * size / 8 && opaque < size * size, qPrintable(name));
        }
    }
    // An unknown name gives a null icon rather than a fallback.
    QVERIFY(toolbarIcon(QStringLiteral("no-such-icon")).isNull());
}

TARN_WIDGET_TEST(AboutSplashTest)
#include "AboutSplashTest.moc"
