#include "WidgetTest.h"
#include "ModalHelper.h"

#include "shell/FontChoice.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QtTest>

// The Font command's dialog as a user drives it: clicking families in the
// list must not turn a plain font oblique behind the user's back.
class FontChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void familiesKeepTheSlantTheUserHad();
};

namespace {

QStringList rows(const QListView* view) {
    QStringList out;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        out << view->model()->index(i, 0).data().toString();
    return out;
}

void clickRow(QListView* view, const QString& text) {
    const QModelIndex index = view->model()->index(int(rows(view).indexOf(text)), 0);
    QVERIFY2(index.isValid(), qPrintable(text));
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(index).center());
}

bool slanted(const QString& family, const QString& style) {
    return QFontDatabase::font(family, style, 12).italic(); // italic or oblique
}

bool hasPlainStyle(const QString& family) {
    for (const QString& style : QFontDatabase::styles(family))
        if (!slanted(family, style))
            return true;
    return false;
}

bool hasSlantedStyle(const QString& family) {
    for (const QString& style : QFontDatabase::styles(family))
        if (slanted(family, style))
            return true;
    return false;
}

} // namespace

void FontChoiceTest::familiesKeepTheSlantTheUserHad() {
    // This family lists its oblique style first, which the dialog falls back to.
    const QString start = QStringLiteral("DejaVu Sans Mono");
    if (!QFontDatabase::families().contains(start))
        QSKIP("DejaVu Sans Mono is not installed");
    // Without it (fonts-dejavu-extra) the family has no slant to fall back to
    // or for the user to pick, so only the plain half can be tried.
    const bool hasOblique = QFontDatabase::styles(start).contains(QStringLiteral("Oblique"));
    QFont initial(start);
    initial.setPixelSize(14);

    QStringList slanted; // families shown oblique or italic although plain was wanted
    bool initiallyPlain = false;
    int userSlant = -1; // 1: kept, 0: lost, -1: no other family to try
    QString families;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFontDialog*>(w);
        const auto views = w->findChildren<QListView*>();
        if (!dialog || views.size() < 2) {
            QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        QListView* familyList = views[0];
        QListView* styleList = views[1];
        initiallyPlain = !dialog->currentFont().italic();
        families = rows(familyList).join(QStringLiteral(", "));
        for (const QString& family : rows(familyList)) {
            clickRow(familyList, family);
            if (hasPlainStyle(family) && dialog->currentFont().italic())
                slanted << family + QStringLiteral(" ") + QFontDatabase::styleString(dialog->currentFont());
        }
        // A slant the user picks is kept in the next family that has one.
        if (hasOblique) {
            clickRow(familyList, start);
            clickRow(styleList, QStringLiteral("Oblique"));
            for (const QString& family : rows(familyList)) {
                if (family != start && hasPlainStyle(family) && hasSlantedStyle(family)) {
                    clickRow(familyList, family);
                    userSlant = dialog->currentFont().italic() ? 1 : 0;
                    break;
                }
            }
        }
        clickRow(familyList, start);
        QTest::keyClick(w, Qt::Key_Return);
    });
    bool ok = false;
    const QFont chosen = ChooseDisplayFont(nullptr, initial, &ok);
    VERIFY_SCRIPT(script);
    QVERIFY2(families.contains(start), qPrintable(families));
    QVERIFY(initiallyPlain);
    QVERIFY2(slanted.isEmpty(), qPrintable(slanted.join(QStringLiteral("; "))));
    QVERIFY(ok);
    QCOMPARE(chosen.family(), start);
    if (!hasOblique)
        QSKIP("DejaVu Sans Mono has no Oblique face here (fonts-dejavu-extra): "
              "a slant the user picks was not tried");
    QVERIFY(userSlant != 0);
    QVERIFY(chosen.italic());
}

TARN_WIDGET_TEST(FontChoiceTest)
#include "FontChoiceTest.moc"
