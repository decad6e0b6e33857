/*
 * Checks that with the screen reader setting on, a link under the output caret is announced
 * through the accessible Description and opened by Enter. FakeOpener records the URLs it is asked
 * to open and launches nothing. A local sink counts DescriptionChanged events into the member
 * descriptions through g_descriptions. init sets that pointer after the view is up and the count
 * is reset, and cleanup clears it before the view is destroyed.
 */
#include "WidgetTest.h"
#include "WorldTestSupport.h"

#include "display/CInputEdit.h"
#include "display/COutputWnd.h"
#include "display/LinkOpener.h"
#include "display/OutputAccessible.h"
#include "display/OutputLinks.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QTest>

namespace {

class FakeOpener : public LinkOpener {
public:
    bool open(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

int* g_descriptions = nullptr;

void CaptureDescriptions(QAccessibleEvent* e) {
    if (g_descriptions && e->type() == QAccessible::DescriptionChanged)
        ++*g_descriptions;
}

} // namespace

// Enter on a link with the output caret, and what the screen reader hears.
class OutputLinkCaretTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHost> host;
    std::unique_ptr<CMudView> view;
    FakeOpener opener;
    int descriptions = 0;

private slots:
    void initTestCase() { SetOutputEventSink(CaptureDescriptions); }
    void cleanupTestCase() { SetOutputEventSink(nullptr); }
    void init() {
        host = std::make_unique<TestHost>();
        host->s.m_screenReader = 1;
        view = std::make_unique<CMudView>(*host);
        // The fake opener is set before the view is shown, so every opening in the test goes to
        // it.
        view->output()->links().setOpener(&opener);
        view->resize(640, 400);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        view->input()->setFocus();
        QTRY_VERIFY(view->input()->hasFocus());
        descriptions = 0;
        g_descriptions = &descriptions;
    }
    void cleanup() {
        g_descriptions = nullptr;
        view.reset();
        host.reset();
    }

    void enterOnALinkOpensItAndTheReaderHearsTheAddress() {
        COutputWnd* out = view->output();
        // The newest line begins with the address, so the caret's starting position at the start
        // of that line is already on the link.
        out->AddText("Nothing here.\r\nhttp://a.example/p and more");
        out->FlushScreen();
        QTest::keyClick(view->input(), Qt::Key_F6);
        QVERIFY(out->hasFocus());
        // The caret starts on the newest line, on the link.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(out);
        QCOMPARE(iface->text(QAccessible::Description), QString("link http://a.example/p"));
        // Landing on the link raises exactly one description change.
        QCOMPARE(descriptions, 1);
        QTest::keyClick(out, Qt::Key_Return);
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("http://a.example/p")});
        // Off the link, Enter opens nothing and the reader hears no link.
        QTest::keyClick(out, Qt::Key_End);
        QVERIFY(!iface->text(QAccessible::Description).startsWith("link"));
        QTest::keyClick(out, Qt::Key_Return);
        QCOMPARE(opener.opened.size(), 1);
        // Nothing reached the command line or the server.
        QVERIFY(view->input()->text().isEmpty());
    }
};

TARN_WIDGET_TEST(OutputLinkCaretTest)
#include "OutputLinkCaretTest.moc"
