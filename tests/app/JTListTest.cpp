// Whole folders added to the list with their tree mirrored in the outputs,
// and the list kept on disk so that the next start shows it again.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "ASFormatDescription.h"
#include "ASTimebase.h"
#include "ASVideoEditorContext.h"
#include "ASVideoSettingsCut.h"
#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTConvertWidget.h"
#include "JTFormat.h"
#include "JTGridWidget.h"
#include "JTMedia.h"
#include "JTPresetCatalogue.h"
#include "JTTestSupport.h"
#include "JTUtility.h"

namespace {

// A media is unfinished while the queue still holds a job for it or its state is Converting or
// Waiting, and a single such media makes the whole list not done.
bool allDone(const JTConvertWidget& list)
{
    for (JTMedia* media : list.medias()) {
        if (list.queue()->jobOf(media) || media->state() == JTMediaStateConverting
            || media->state() == JTMediaStateWaiting)
            return false;
    }
    return true;
}

// Returns every file under the folder as a path relative to it, hidden entries included, so a
// stray output in a dotted folder would also show. The result is sorted, so comparisons do not
// depend on directory order.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDir root(folder);
    const QStringList entries = root.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : entries) {
        const QString path = root.filePath(name);
        // Results from a subfolder are prefixed with its name, giving paths such as a/b c/file.
        if (QFileInfo(path).isDir()) {
            for (const QString& inner : filesBelow(path))
                found << name + QLatin1Char('/') + inner;
        } else {
            found << name;
        }
    }
    found.sort();
    return found;
}

// Builds a shown 1200×700 page; the caller owns it through the unique pointer.
std::unique_ptr<JTConvertWidget> shownPage()
{
    auto page = std::make_unique<JTConvertWidget>();
    page->resize(1200, 700);
    page->show();
    return page;
}

} // namespace

class JTListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void folderAddsItsMediaAndTheOutputsMirrorItsTree();
    void listComesBackAfterTheProgramWasKilled();
    void damagedListIsSetAside();
};

void JTListTest::init()
{
    // Each test starts with an empty output folder, so filesBelow sees only that test's outputs.
    JTUtility::setConvertedPath(QString());
    QDir(JTUtility::convertedPath()).removeRecursively();
}

void JTListTest::folderAddsItsMediaAndTheOutputsMirrorItsTree()
{
    const QString clip = JTTestSupport::media(QStringLiteral("list-one.mp4"), 1, QStringLiteral("green"));
    const QString in = JTTestSupport::scratch() + QStringLiteral("/in");
    QDir(in).removeRecursively();
    // The tree holds awkward names: a space in a folder name, a non-ASCII folder, a hidden folder
    // and a disc-like folder holding VIDEO_TS.
    for (const char* folder : {"a/b c", "été", ".hidden", "disc/VIDEO_TS"})
        QDir().mkpath(in + QLatin1Char('/') + QString::fromUtf8(folder));
    QFile::copy(clip, in + QStringLiteral("/top.mp4"));
    QFile::copy(clip, in + QStringLiteral("/a/b c/deep: one.mp4"));
    QFile::copy(clip, in + QStringLiteral("/été/clip.mkv"));
    // Beside the three clips that must be listed sit files that must not be: one in the hidden
    // folder, one with a .partial- part in its name, and notes.mp4, which has a video extension
    // but holds text.
    QFile::copy(clip, in + QStringLiteral("/.hidden/skipped.mp4"));
    QFile::copy(clip, in + QStringLiteral("/top.mp4.partial-ABCDEF.mp4"));
    QFile notes(in + QStringLiteral("/notes.mp4"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a video");
    notes.close();

    auto page = shownPage();
    QSignalSpy dvds(page.get(), &JTConvertWidget::addDVDSignal);
    // The whole input folder is added in one call, and loading finishes later, so the test waits
    // on isLoading.
    page->addVideos({in});
    QVERIFY(JTTestSupport::waitUntil([&] { return !page->isLoading(); }, 120000));
    QStringList listed;
    for (JTMedia* media : page->medias())
        listed << media->path().mid(in.size() + 1);
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("a/b c/deep: one.mp4"), QStringLiteral("top.mp4"),
                                  QStringLiteral("été/clip.mkv")}));
    // The disc folder is reported once through addDVDSignal, with its own path, instead of being
    // listed as media.
    QCOMPARE(dvds.size(), 1);
    QCOMPARE(QFileInfo(dvds.first().first().toString()).fileName(), QStringLiteral("disc"));

    page->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*page); }, 180000));
    for (JTMedia* media : page->medias())
        QCOMPARE(media->state(), JTMediaStateCompleted);
    // Outputs mirror the input tree, keep the full source name with .mp4 added, and lose the
    // colon, so deep: one.mp4 becomes deep one.mp4.mp4.
    QCOMPARE(filesBelow(JTUtility::convertedPath()),
             (QStringList{QStringLiteral("a/b c/deep one.mp4.mp4"), QStringLiteral("top.mp4.mp4"),
                          QStringLiteral("été/clip.mkv.mp4")}));
}

// The list is written as it changes; after a kill, what it held comes back:
// files, presets, edits; the conversion under way comes back Ready and its
// temporary file goes.
void JTListTest::listComesBackAfterTheProgramWasKilled()
{
    const QString listFile = JTTestSupport::scratch() + QStringLiteral("/converter-list.json");
    QFile::remove(listFile);
    const QString short1 = JTTestSupport::media(QStringLiteral("list-one.mp4"), 1, QStringLiteral("green"));
    const QString long1 = JTTestSupport::media(QStringLiteral("list-thirty.mp4"), 30, QStringLiteral("red"));
    QString problem;
    // The preset is looked up by its key, and problem receives the reason when none is found.
    ASFormatDescription* mkv = JTFormat::instance()->presets().find(QStringLiteral("mkv-video"), &problem);
    QVERIFY(mkv);

    QByteArray snapshot;
    QString temporary;
    {
        auto page = shownPage();
        page->keepListIn(listFile);
        page->addVideos({short1, long1});
        QVERIFY(JTTestSupport::waitUntil([&] { return !page->isLoading(); }, 60000));
        JTMedia* first = page->medias()[0];
        first->setFormat(mkv);
        // A cut ending at half of ASTimebase must still be the first item's cut end after the
        // reload.
        first->setCut(0, ASTimebase / 2);
        // Encoded, not copied: a copy of the clip would be done in a blink.
        JTMedia* second = page->medias()[1];
        second->formatDescription()->setReencodeAlways(true);
        page->queue()->convertAll();
        // Held paused, so that the tiny clip is still under way when the
        // list is next written.
        QVERIFY(JTTestSupport::waitUntil([&] { return second->state() == JTMediaStateConverting; }, 60000));
        page->queue()->pause(second);
        // Until the file says the long one converts under a temporary name.
        QVERIFY(JTTestSupport::waitUntil([&] {
            QFile file(listFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QJsonArray items = QJsonDocument::fromJson(file.readAll()).object().value("items").toArray();
            if (items.size() != 2 || items[1].toObject().value("temporary").toString().isEmpty())
                return false;
            temporary = items[1].toObject().value("temporary").toString();
            file.seek(0);
            snapshot = file.readAll();
            return true;
        }, 60000));
    }
    // Killed: the list file as it was, and the temporary file left behind.
    QVERIFY(JTTestSupport::waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 30000));
    // Recreating the temporary file and writing back the snapshot puts on disk what a kill during
    // the paused conversion would leave.
    QFile left(temporary);
    QVERIFY(left.open(QIODevice::WriteOnly));
    left.close();
    QFile restored(listFile);
    QVERIFY(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restored.write(snapshot);
    restored.close();

    auto page = shownPage();
    page->keepListIn(listFile);
    QVERIFY(JTTestSupport::waitUntil([&] { return !page->isLoading(); }, 60000));
    QCOMPARE(page->medias().size(), 2);
    QCOMPARE(page->medias()[0]->path(), short1);
    QCOMPARE(page->medias()[1]->path(), long1);
    QCOMPARE(JTPresetCatalogue::keyOf(page->medias()[0]->formatDescription()), QStringLiteral("mkv-video"));
    QCOMPARE(page->medias()[0]->cutEnd(), int64_t(ASTimebase / 2));
    QCOMPARE(page->medias()[1]->state(), JTMediaStateReady);
    QVERIFY(!QFile::exists(temporary));
}

void JTListTest::damagedListIsSetAside()
{
    const QString listFile = JTTestSupport::scratch() + QStringLiteral("/damaged-list.json");
    QFile file(listFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stops in the middle of an item, so it is not valid JSON.
    file.write("{\"items\": [ {\"path\": ");
    file.close();
    QString title, text;
    // The next message box is answered with Ok and its title and text are recorded; a non-empty
    // title shows it has appeared.
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    auto page = shownPage();
    page->keepListIn(listFile);
    QVERIFY(JTTestSupport::waitUntil([&] { return !title.isEmpty(); }, 10000));
    QCOMPARE(title, QStringLiteral("The list could not be read"));
    // The damaged file is moved aside under a name carrying .damaged-, which the message mentions,
    // and the page starts with an empty list.
    QVERIFY(text.contains(QStringLiteral("damaged-list.json.damaged-")));
    QVERIFY(!QFile::exists(listFile));
    QCOMPARE(page->medias().size(), 0);
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("list");
    QApplication app(argc, argv);
    JTListTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTListTest.moc"
