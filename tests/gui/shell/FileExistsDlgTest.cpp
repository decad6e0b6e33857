/*
 * Tests the dialog shown when a file already exists. It checks which labels are visible, read top
 * to bottom, with and without the append choice; the value exec returns for each button; and
 * mnemonicAsRichText, which turns an '&' mnemonic into an underline. Rich-text labels are reduced
 * to plain text before comparing.
 */
#include "WidgetTest.h"
#include "DialogTestHelpers.h"

#include "shell/FileExistsDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {

// Rendering the label's HTML through QTextDocument strips tags such as <u> and turns entities back
// into characters.
QString plainText(const QLabel* label) {
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

// Labels are sorted by y so the order is the on-screen one, and hidden labels are skipped, which
// is how the append sentence drops out when append is not allowed.
QStringList shownTexts(const QWidget* dialog) {
    QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
    QStringList texts;
    for (QLabel* label : labels)
        if (label->isVisible())
            texts << (label->textFormat() == Qt::RichText ? plainText(label) : label->text());
    return texts;
}

} // namespace

class FileExistsDlgTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheTextsInOrder();
    void buttonsEndWithTheirResults_data();
    void buttonsEndWithTheirResults();
    void withoutAppendOnlyOverwriteAndCancelRemain();
    void mnemonicsShowAsUnderlines_data();
    void mnemonicsShowAsUnderlines();
};

void FileExistsDlgTest::showsTheTextsInOrder() {
    CFileExistsDlg dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("File already exists"));
    // The angle brackets must appear literally, which fails if the name is read as markup.
    dlg.m_fileName = QStringLiteral("/home/me/logs/<today>.log");
    dlg.show();
    QCOMPARE(
        shownTexts(&dlg),
        (QStringList{
            "The Following file already exists:",
            "/home/me/logs/<today>.log", // shown as it is, never as markup
            "You can either Overwrite the file, erasing any contents it may have had, ",
            "or Append to the file, keeping whatever is there, and adding on to the end of it, ",
            "or cancel the operation.",
        }));
    QPushButton* overwrite = findButton<QPushButton>(&dlg, "&Overwrite");
    QVERIFY(overwrite && overwrite->isDefault());
    QVERIFY(dlg.appendButton()->isVisible());
    QVERIFY(findButton(&dlg, "&Cancel"));
}

void FileExistsDlgTest::buttonsEndWithTheirResults_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Overwrite") << "&Overwrite" << 1;
    // Each button ends exec with its own code, and Cancel ends with QDialog::Rejected.
    QTest::newRow("Append") << "&Append" << 2112;
    QTest::newRow("Cancel") << "&Cancel" << int(QDialog::Rejected);
}

void FileExistsDlgTest::buttonsEndWithTheirResults() {
    QFETCH(QString, button);
    QFETCH(int, result);
    CFileExistsDlg dlg;
    dlg.m_fileName = QStringLiteral("x.log");
    // The button is clicked inside execAnd, and the value execAnd returns is compared with the
    // row's result.
    QCOMPARE(execAnd(dlg, [&] { findButton(&dlg, button)->click(); }), result);
}

void FileExistsDlgTest::withoutAppendOnlyOverwriteAndCancelRemain() {
    CFileExistsDlg dlg;
    dlg.m_fileName = QStringLiteral("pack.tpk");
    // Without append, both the Append button and its sentence must be gone.
    dlg.m_allowAppend = false;
    int result = execAnd(dlg, [&] {
        QVERIFY(!dlg.appendButton()->isVisible());
        QVERIFY(dlg.m_appendSentence.isEmpty());
        QCOMPARE(shownTexts(&dlg),
                 (QStringList{
                     "The Following file already exists:",
                     "pack.tpk",
                     "You can either Overwrite the file, erasing any contents it may have had, ",
                     "or cancel the operation.",
                 }));
        // Enter takes the default button.
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    // Enter gave Overwrite, which shows that Overwrite stays the default button even without
    // append.
    QCOMPARE(result, int(CFileExistsDlg::Overwrite));
}

// A single '&' underlines the next character, "&&" becomes one escaped ampersand, and a lone
// trailing '&' stays as a literal ampersand. Markup characters are escaped even inside the
// underline, so "&<b>" gives "<u>&lt;</u>b&gt;".
void FileExistsDlgTest::mnemonicsShowAsUnderlines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("one mnemonic") << "or &Append"
                                  << "or <u>A</u>ppend";
    QTest::newRow("doubled ampersand") << "a && b"
                                       << "a &amp; b";
    QTest::newRow("markup is escaped") << "&<b>"
                                       << "<u>&lt;</u>b&gt;";
    QTest::newRow("trailing ampersand") << "end&"
                                        << "end&amp;";
    QTest::newRow("empty") << ""
                           << "";
}

void FileExistsDlgTest::mnemonicsShowAsUnderlines() {
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(mnemonicAsRichText(text), html);
}

TARN_WIDGET_TEST(FileExistsDlgTest)
#include "FileExistsDlgTest.moc"
