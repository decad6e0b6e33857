#include "WidgetTest.h"

#include "display/GameDataBar.h"
#include "gamedata/GameSummary.h"

#include <QApplication>
#include <QLayout>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionProgressBar>
#include <QTest>

#include <memory>

namespace {

// Why the gauge's text does not fit inside its box as the style draws it;
// empty when it does.
QString OutsideItsBox(const QProgressBar* gauge, const QStyle* look) {
    QStyleOptionProgressBar opt;
    opt.initFrom(gauge);
    opt.minimum = gauge->minimum();
    opt.maximum = gauge->maximum();
    opt.progress = gauge->value();
    opt.text = gauge->text();
    opt.textAlignment = gauge->alignment();
    opt.textVisible = true;
    opt.state |= QStyle::State_Horizontal;
    const QRect box = look->subElementRect(QStyle::SE_ProgressBarGroove, &opt, gauge);
    const QRect label = look->subElementRect(QStyle::SE_ProgressBarLabel, &opt, gauge);
    const int advance = gauge->fontMetrics().horizontalAdvance(opt.text);
    if (box.contains(label) && advance <= label.width() && label.width() > 0)
        return {};
    return QStringLiteral("\"%1\": %2 px of text in a label %3 px wide at %4; box %5 px wide at %6")
        .arg(opt.text)
        .arg(advance)
        .arg(label.width())
        .arg(label.x())
        .arg(box.width())
        .arg(box.x());
}

} // namespace

// The gauges' text stays inside their boxes, in the styles a player may
// run the client with, however long the game's labels and numbers are and
// however narrow the window.
class GameDataBarTest : public QObject {
    Q_OBJECT

private slots:
    void gaugeTextStaysInsideItsBox_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("vitals");
        QTest::addColumn<QString>("kept"); // what the shown text keeps
        QTest::addColumn<bool>("shortened");
        QTest::addColumn<QString>("whole"); // what a screen reader hears
        const QString vitals = QStringLiteral(R"({"hp":305,"maxhp":400})");
        const QString longLabel = QStringLiteral(
            R"({"experiencetothenextlevelofthisclass":123456789,)"
            R"("maxexperiencetothenextlevelofthisclass":987654321})");
        const QString huge =
            QStringLiteral(R"({"hp":9223372036854775807,"maxhp":9223372036854775807})");
        for (const QString& style : QStyleFactory::keys()) {
            const QByteArray s = style.toUtf8();
            QTest::addRow("%s: health", s.constData())
                << style << vitals << "Health 305 of 400" << false << "Health 305 of 400";
            // The label gives way to the numbers.
            QTest::addRow("%s: long label", s.constData())
                << style << longLabel << "Ex" << true
                << "Experiencetothenextlevelofthisclass 123456789 of 987654321";
            QTest::addRow("%s: huge numbers", s.constData())
                << style << huge << "Health 9223372036854775807 of" << true
                << "Health 9223372036854775807 of 9223372036854775807";
        }
    }
    void gaugeTextStaysInsideItsBox() {
        QFETCH(QString, style);
        QFETCH(QString, vitals);
        QFETCH(QString, kept);
        QFETCH(bool, shortened);
        QFETCH(QString, whole);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QVERIFY(look);
        GameData data;
        data.Merge("Char.Vitals", GameJson::parse(vitals.toStdString()));
        GameDataBar bar;
        bar.Refresh(data);
        const QList<QProgressBar*> gauges = bar.gaugeWidgets();
        QCOMPARE(gauges.size(), 1);
        QProgressBar* gauge = gauges[0];
        gauge->setStyle(look.get());
        // At the width it asks for.
        QVERIFY(gauge->sizeHint().width() <= gauge->maximumWidth());
        gauge->resize(gauge->sizeHint());
        QVERIFY2(gauge->text().contains(kept), qPrintable(gauge->text()));
        QCOMPARE(gauge->text().contains(QChar(0x2026)), shortened);
        if (shortened && kept == QLatin1String("Ex"))
            QVERIFY2(gauge->text().endsWith(QStringLiteral(" 123456789 of 987654321")),
                     qPrintable(gauge->text()));
        const QString outside = OutsideItsBox(gauge, look.get());
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        // Whatever was cut is still read whole by a screen reader.
        QCOMPARE(gauge->accessibleDescription(), whole);
    }

    // A window too narrow for every gauge squeezes them; their text then
    // gives way rather than running over the edges.
    void squeezedGaugesShortenTheirText() {
        GameData data;
        data.Merge("Char.Vitals", GameJson::parse(R"({"hp":305,"maxhp":400,"mp":1200,"maxmp":1500,)"
                                                  R"("mv":88,"maxmv":120,"xp":4100,"maxxp":9000})"));
        for (const QString& style : QStyleFactory::keys()) {
            const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
            // Placed by its window, as the world window places it, and so
            // not kept at its own minimum width.
            QWidget window;
            auto* bar = new GameDataBar(&window);
            bar->Refresh(data);
            QCOMPARE(bar->gaugeWidgets().size(), 4);
            for (QProgressBar* gauge : bar->gaugeWidgets())
                gauge->setStyle(look.get());
            window.resize(240, 40);
            window.show();
            bar->setGeometry(0, 0, 240, bar->sizeHint().height());
            bar->layout()->activate();
            int shortened = 0;
            int right = 0;
            for (QProgressBar* gauge : bar->gaugeWidgets()) {
                QVERIFY2(gauge->width() < gauge->sizeHint().width(), qPrintable(style));
                // Side by side within the bar, never over one another.
                const QRect at = gauge->geometry();
                QVERIFY2(at.left() >= right && at.right() < bar->width(),
                         qPrintable(QStringLiteral("%1: a gauge at %2..%3 after one ending at %4")
                                        .arg(style).arg(at.left()).arg(at.right()).arg(right)));
                right = at.right() + 1;
                const QString outside = OutsideItsBox(gauge, look.get());
                QVERIFY2(outside.isEmpty(), qPrintable(style + QStringLiteral(": ") + outside));
                shortened += gauge->text().contains(QChar(0x2026)) ? 1 : 0;
            }
            QCOMPARE(shortened, 4);
        }
    }
};

TARN_WIDGET_TEST(GameDataBarTest)
#include "GameDataBarTest.moc"
