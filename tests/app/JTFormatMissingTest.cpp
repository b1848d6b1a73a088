// Without "format.fcfg" the picker says so once and every look-up is null.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include "JTConvertWidget.h"
#include "JTFormat.h"
#include "JTTestSupport.h"

class JTFormatMissingTest : public QObject {
    Q_OBJECT
private slots:
    void missingCatalogueShowsTheErrorAndLooksUpNothing();
};

// setCatalogueFolder points the picker at an empty folder before instance() first creates it, so
// construction finds no "format.fcfg". The message-box answer is registered before instance()
// because the error is shown while the picker is being built. The box's title and text are
// captured. After that, every look-up returns null and the category tree stays empty.
void JTFormatMissingTest::missingCatalogueShowsTheErrorAndLooksUpNothing()
{
    const QString empty = JTTestSupport::scratch() + QStringLiteral("/no-catalogue");
    QDir().mkpath(empty);
    JTFormat::setCatalogueFolder(empty);
    QString title, text;
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    JTFormat* picker = JTFormat::instance();
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Can't find format config file, please reinstall the application."));
    QVERIFY(!picker->isLoaded());
    QVERIFY(picker->findFormat({0}, 0) == nullptr);
    QVERIFY(picker->defaultFormat() == nullptr);
    QVERIFY(picker->ripDefaultFormat() == nullptr);
    QCOMPARE(picker->findChild<QTreeWidget*>(QStringLiteral("categoryList"))->topLevelItemCount(), 0);

    // The list still works: it has no global preset, and files get none.
    JTConvertWidget list;
    // A list built without a catalogue still constructs, and its global preset is null.
    QVERIFY(list.globalFormat() == nullptr);
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("format-missing");
    QApplication app(argc, argv);
    JTFormatMissingTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTFormatMissingTest.moc"
