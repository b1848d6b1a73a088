// The conversion list: scheduling, pausing, naming, cutting, removing and merging.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASTimebase.h"
#include "JTCircleProgressBar.h"
#include "JTConversionJob.h"
#include "JTConversionQueue.h"
#include "JTConvertItemWidget.h"
#include "JTConvertMergeWidget.h"
#include "JTConvertScheduler.h"
#include "JTConvertWidget.h"
#include "JTFormat.h"
#include "JTGridWidget.h"
#include "JTMedia.h"
#include "JTMergeMedia.h"
#include "JTOutputNaming.h"
#include "JTPresetCatalogue.h"
#include "JTProgressThinner.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "QuenraTestClick.h"

// Registers the action list with Qt's meta-type system, which QTest::addColumn and QFETCH need for
// the expected-actions column of schedulingPass.
Q_DECLARE_METATYPE(QList<JTConvertScheduler::Action>)

namespace {
using Entry = JTConvertScheduler::Entry;

// Each media's state in list order, so a whole list can be checked with one QCOMPARE against an
// expected list.
QList<JTMediaState> states(const JTConvertWidget& list)
{
    QList<JTMediaState> result;
    for (JTMedia* media : list.medias())
        result << media->state();
    return result;
}

// Started: converting, or already finished on the task's thread (short clips
// may finish before the test looks).
bool started(JTMediaState state)
{
    return state == JTMediaStateConverting || state == JTMediaStateCompleted;
}

// True once every enabled item has reached Completed or Failed and the queue holds a job for none
// of them; disabled items are not waited for, whatever their state.
bool allDone(const JTConvertWidget& list)
{
    for (JTMedia* media : list.medias()) {
        const JTMediaState s = media->state();
        if (media->isEnabled() && s != JTMediaStateCompleted && s != JTMediaStateFailed)
            return false;
    }
    // State and job are checked separately: an item whose state is already final still counts as
    // busy while jobOf() returns its job.
    for (JTMedia* media : list.medias()) {
        if (list.queue()->jobOf(media))
            return false;
    }
    return true;
}

// Every entry of the converted-files folder, hidden ones included.
QStringList filesInConvertedFolder()
{
    // Files only, sorted by name, so the expected lists below can be written in one fixed order;
    // Hidden and System make a temporary file show even where the system hides it.
    return QDir(JTUtility::convertedPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A name with ".partial-" in it is the output still being written, not the finished file.
bool isTemporaryName(const QString& name) { return name.contains(QStringLiteral(".partial-")); }

// The first catalogue preset whose file extension is `extension`.
ASFormatDescription* presetWithExtension(const char* extension)
{
    // Depth first: a category's own presets, in index order, before its subcategories; a preset
    // counts only when its extension matches and getMaxSupportVideoNum() is above zero.
    // std::function lets the lambda call itself through the captured reference; the result is
    // nullptr when nothing matches anywhere.
    std::function<ASFormatDescription*(const ASFormatDescriptionCategory*)> search
        = [&](const ASFormatDescriptionCategory* category) -> ASFormatDescription* {
        for (int k = 0; k < category->getNumOfFormatDescriptions(); ++k) {
            ASFormatDescription* preset = category->getDescriptionWith(k);
            if (qstrcmp(preset->getExtension(), extension) == 0 && preset->getMaxSupportVideoNum() > 0)
                return preset;
        }
        for (int j = 0; j < category->getNumOfSubCategories(); ++j) {
            if (ASFormatDescription* found = search(category->getDescriptionCategoryWith(j)))
                return found;
        }
        return nullptr;
    };
    return search(JTFormat::instance()->catalogue()->getRootCategory());
}
} // namespace

// QTest runs each private slot as a test function in declaration order, calls init() before each
// one, and feeds a slot named X from X_data() row by row.
class JTConvertTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void schedulingPass_data();
    void schedulingPass();
    void completionStartsTheFirstReadyOrWaiting();
    void progressReportsAreThinnedBeforeCrossingThreads_data();
    void progressReportsAreThinnedBeforeCrossingThreads();
    void threeFilesTwoStartTheThirdWaits();
    void ripModeConvertsOneAtATime();
    void convertWhileConvertingPausesAllAndAgainResumesAndStarts();
    void uncheckedItemIsNeitherConvertedNorWaitedFor();
    void globalPresetReplacesEveryItemsPresetWhileIdle();
    void fileThatIsNotMediaIsSkipped();
    void outputKeepsTheInputsExtensionAndNeverReplacesAFile();
    void outputIsWrittenUnderATemporaryNameAndNamedAtTheEnd();
    void fileTakingTheNameMeanwhileIsNotReplaced();
    void failedConversionLeavesNoFile();
    void changingThePresetAfterConvertingKeepsTheOutputPath();
    void cutFromTenToTwentySecondsConvertsTenSeconds();
    void failedItemSaysWhyAndFreesItsSlot();
    void itemThatCannotStartHandsItsSlotOnOnce();
    void removingAConvertingItemAsksThenLeavesNoFileOrThread();
    void removingAConvertingItemKeepsTheWindowAnswering();
    void editButtonFollowsTheItemsState();
    void failedRingTriesAgainAndANewPresetRunsFinishedItemsAgain();
    void audioFileStartsOnTheLastAudioPreset();
    void mergeCanBePausedAndStoppedAndUntickingMergeReturnsToTheList();
    void contextMenuOffersWhatTheStateAllows();
    void cardSaysWhichFileItWillWriteAndThePickerWhichItemItIsFor();
    void mergeJoinsTheCheckedItemsInOrder();
    void failedMergeShowsZeroAndOnlyReturnsToTheGrid();

private:
    std::unique_ptr<JTConvertWidget> listWith(const QStringList& paths, bool ripMode = false);
};

// Every test starts from the same converted-files setting and an empty folder, since many of them
// compare the folder's exact contents or count its files.
void JTConvertTest::init()
{
    JTUtility::setConvertedPath(QString());
    QDir(JTUtility::convertedPath()).removeRecursively();
}

// Builds a shown list of the given files and waits for loading to end; the same path given twice
// gives two items.
std::unique_ptr<JTConvertWidget> JTConvertTest::listWith(const QStringList& paths, bool ripMode)
{
    auto list = std::make_unique<JTConvertWidget>();
    // Set before addVideos, so the files are added to a list that is already in rip mode.
    if (ripMode) {
        list->setRipMode(true);
        list->setGlobalFormat(nullptr);
    }
    // Shown at a fixed size so the cards have real geometry: later checks read isVisible() and
    // click at points inside a card.
    list->resize(1200, 700);
    list->show();
    list->addVideos(paths);
    // Loading goes on after addVideos returns; a timeout only warns, and the caller's own checks
    // then fail.
    if (!JTTestSupport::waitUntil([&] { return !list->isLoading(); }))
        qWarning("loading did not finish");
    return list;
}

// Each row lists the entries (whether the item is enabled, which the row names read as false for
// disabled, and its state), how many may run at once, and the one action expected per entry, in
// order.
void JTConvertTest::schedulingPass_data()
{
    using A = JTConvertScheduler::Action;
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QList<A>>("actions");
    const Entry ready{true, JTMediaStateReady};
    // Two slots: the first two Ready entries start and the third is marked waiting.
    QTest::newRow("three ready, limit 2") << QList<Entry>{ready, ready, ready} << 2
                                          << QList<A>{A::Start, A::Start, A::MarkWaiting};
    // A limit of one, as rip mode runs: only the first starts.
    QTest::newRow("rip mode") << QList<Entry>{ready, ready} << 1 << QList<A>{A::Start, A::MarkWaiting};
    // A paused entry takes a slot by being resumed, leaving one Start for the next Ready entry.
    QTest::newRow("paused resume first")
        << QList<Entry>{{true, JTMediaStatePaused}, ready, ready} << 2 << QList<A>{A::Resume, A::Start, A::MarkWaiting};
    // Disabled and completed entries are locked and use no slot, so the only Ready entry starts.
    QTest::newRow("disabled and completed are locked")
        << QList<Entry>{{false, JTMediaStateReady}, {true, JTMediaStateCompleted}, ready} << 2
        << QList<A>{A::Lock, A::Lock, A::Start};
    // Waiting and Failed entries are left as they are and fill no slot here, so the Ready one
    // after them starts.
    QTest::newRow("waiting and failed are left")
        << QList<Entry>{{true, JTMediaStateWaiting}, {true, JTMediaStateFailed}, ready} << 2
        << QList<A>{A::Leave, A::Leave, A::Start};
    // Two Converting entries already fill both slots; they keep running and the Ready entry waits.
    QTest::newRow("running count includes converting")
        << QList<Entry>{{true, JTMediaStateConverting}, {true, JTMediaStateConverting}, ready} << 2
        << QList<A>{A::KeepRunning, A::KeepRunning, A::MarkWaiting};
}

// pass() is given only the entries and the limit, so the plan is checked without any list, media
// or thread.
void JTConvertTest::schedulingPass()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(int, limit);
    QFETCH(QList<JTConvertScheduler::Action>, actions);
    QCOMPARE(JTConvertScheduler::pass(entries, limit), actions);
}

// nextAfterCompletion picks the first enabled entry that is Ready or Waiting: index 0 is done and
// 1 is disabled, so 2 (Waiting) wins over 3 (Ready).
void JTConvertTest::completionStartsTheFirstReadyOrWaiting()
{
    QCOMPARE(JTConvertScheduler::nextAfterCompletion({{true, JTMediaStateCompleted}, {false, JTMediaStateReady},
                                                      {true, JTMediaStateWaiting}, {true, JTMediaStateReady}}),
             2);
    // With nothing Ready or Waiting left it gives -1; a Failed entry is not picked again.
    QCOMPARE(JTConvertScheduler::nextAfterCompletion({{true, JTMediaStateCompleted}, {true, JTMediaStateFailed}}), -1);
}

// Each row feeds fractions at given milliseconds and lists which of the reports are let through.
void JTConvertTest::progressReportsAreThinnedBeforeCrossingThreads_data()
{
    QTest::addColumn<QList<double>>("fractions");
    QTest::addColumn<QList<int>>("milliseconds");
    QTest::addColumn<QList<bool>>("sent");
    // The first report and the final 1.0 pass, however close together they come.
    QTest::newRow("first and last always") << QList<double>{0.001, 1.0} << QList<int>{0, 1} << QList<bool>{true, true};
    // Steps are measured from the last report sent: 0.002 and 0.004 are within half a percent of
    // 0.001, 0.0065 is 0.55% above it and goes, and 0.007 is only 0.05% above 0.0065.
    QTest::newRow("steps below half a percent wait")
        << QList<double>{0.001, 0.002, 0.004, 0.0065, 0.007} << QList<int>{0, 1, 2, 3, 4}
        << QList<bool>{true, false, false, true, false};
    // Time alone does not send: at 150 ms, 150 ms after the first report, 0.002 goes; at 300 ms
    // the value equals the last one sent and stays; at 310 ms 0.003 differs and 160 ms have
    // passed, so it goes.
    QTest::newRow("a slow job still moves every 100 ms")
        << QList<double>{0.001, 0.002, 0.002, 0.002, 0.003} << QList<int>{0, 50, 150, 300, 310}
        << QList<bool>{true, false, true, false, true};
    // A step back counts by its size too: 0.499 is 0.1% below 0.5 and waits, 0.49 is 1% below and
    // goes.
    QTest::newRow("a step back of more than half a percent shows")
        << QList<double>{0.5, 0.499, 0.49} << QList<int>{0, 1, 2} << QList<bool>{true, false, true};
}

// Times are offsets from a default time_point and are handed to shouldSend, so the result never
// depends on the real clock.
void JTConvertTest::progressReportsAreThinnedBeforeCrossingThreads()
{
    QFETCH(QList<double>, fractions);
    QFETCH(QList<int>, milliseconds);
    QFETCH(QList<bool>, sent);
    JTProgressThinner thinner;
    const JTProgressThinner::Clock::time_point start{};
    QList<bool> result;
    for (int i = 0; i < fractions.size(); ++i)
        result << thinner.shouldSend(fractions[i], start + std::chrono::milliseconds(milliseconds[i]));
    QCOMPARE(result, sent);
}

// Three copies of one four-second clip, with two allowed to run at once.
void JTConvertTest::threeFilesTwoStartTheThirdWaits()
{
    const QString clip = JTTestSupport::media(QStringLiteral("four.mp4"), 4, QStringLiteral("red"));
    auto list = listWith({clip, clip, clip});
    QCOMPARE(list->medias().size(), 3);
    list->startConvert();
    // The third can only start once a completion has reached the GUI thread.
    QVERIFY(started(list->medias()[0]->state()));
    QVERIFY(started(list->medias()[1]->state()));
    QCOMPARE(list->medias()[2]->state(), JTMediaStateWaiting);
    // The waiting item shows it on its ring, not only in its state.
    QVERIFY(list->items()[2]->progressBar()->isWaiting());
    QVERIFY(list->isConverting());
    // A two-minute limit: the conversions run for real.
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(states(*list),
             (QList<JTMediaState>{JTMediaStateCompleted, JTMediaStateCompleted, JTMediaStateCompleted}));
    for (JTMedia* media : list->medias())
        QVERIFY(QFileInfo(media->outputPath()).size() > 0);
    // Three items with the same file name got three different outputs.
    QCOMPARE(QDir(JTUtility::convertedPath()).entryList(QDir::Files).size(), 3);
}

// In rip mode only one item converts at a time, so the second waits from the start.
void JTConvertTest::ripModeConvertsOneAtATime()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip, clip}, true);
    list->startConvert();
    QVERIFY(started(list->medias()[0]->state()));
    QCOMPARE(list->medias()[1]->state(), JTMediaStateWaiting);
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
}

// The convert button toggles: the first click starts, the second pauses every running item, and a
// third resumes the paused item and starts the one added meanwhile.
void JTConvertTest::convertWhileConvertingPausesAllAndAgainResumesAndStarts()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip});
    list->on_convertButton_clicked();
    QCOMPARE(states(*list), QList<JTMediaState>{JTMediaStateConverting});
    list->on_convertButton_clicked();
    QCOMPARE(states(*list), QList<JTMediaState>{JTMediaStatePaused});
    QVERIFY(!list->isConverting());
    QVERIFY(list->isPaused());

    // An item added while paused loads as Ready and does not start by itself.
    list->addVideos({clip});
    QVERIFY(JTTestSupport::waitUntil([&] { return !list->isLoading(); }));
    QCOMPARE(states(*list), (QList<JTMediaState>{JTMediaStatePaused, JTMediaStateReady}));
    list->on_convertButton_clicked();
    // The paused item carries on as Converting once Convert is clicked again.
    QCOMPARE(list->medias()[0]->state(), JTMediaStateConverting);
    QVERIFY(started(list->medias()[1]->state()));
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(states(*list), (QList<JTMediaState>{JTMediaStateCompleted, JTMediaStateCompleted}));
}

// The disabled item never leaves Ready and gets no output path, and the folder ends with only the
// other two outputs.
void JTConvertTest::uncheckedItemIsNeitherConvertedNorWaitedFor()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip, clip, clip});
    list->medias()[0]->setEnabled(false);
    list->startConvert();
    QCOMPARE(list->medias()[0]->state(), JTMediaStateReady);
    QVERIFY(started(list->medias()[1]->state()));
    QVERIFY(started(list->medias()[2]->state()));
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(list->medias()[0]->state(), JTMediaStateReady);
    QVERIFY(!list->medias()[0]->hasOutputPath());
    QCOMPARE(QDir(JTUtility::convertedPath()).entryList(QDir::Files).size(), 2);
}

// A preset chosen for all while nothing converts reaches every item, completed or disabled, each
// getting a copy of its own.
void JTConvertTest::globalPresetReplacesEveryItemsPresetWhileIdle()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip, clip});
    list->medias()[1]->setEnabled(false);
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(list->medias()[0]->state(), JTMediaStateCompleted);

    // Choose the second preset of category 1 in the picker, as a click would.
    QT_CLICK(list->findChild<QPushButton*>(QStringLiteral("globalFormatButton")));
    JTFormat* picker = JTFormat::instance();
    picker->fillFormats({1});
    // Role 256 (Qt::UserRole) holds the category path, whose first index is used, and role 257
    // holds the preset's index within that category.
    QListWidgetItem* row = picker->findChild<QListWidget*>(QStringLiteral("formatList"))->item(1);
    ASFormatDescription* chosen = picker->findFormat(QList<int>{row->data(256).toList().first().toInt()},
                                                     row->data(257).toInt());
    // formatChanged() applies the row the way a click on it would.
    picker->formatChanged(row);
    QVERIFY(chosen);
    QCOMPARE(list->globalFormat(), chosen);
    for (JTMedia* media : list->medias()) {
        // Different objects with equal values: each item holds its own copy rather than the chosen
        // preset itself.
        QVERIFY(media->formatDescription() != chosen);
        QVERIFY(*media->formatDescription() == *chosen);
    }
    // The choice is also remembered as category path {1} and its format index; the two lines after
    // put {0} and 0 back for later tests.
    QCOMPARE(JTUtility::categoryIndexPath(), QList<int>{1});
    QCOMPARE(JTUtility::formatIndex(), row->data(257).toInt());
    JTUtility::setCategoryIndexPath({0});
    JTUtility::setFormatIndex(0);
}

// A text file with a media extension is dropped while loading; the other files keep their order
// and are probed for container, length as hh:mm:ss, and size.
void JTConvertTest::fileThatIsNotMediaIsSkipped()
{
    const QString red = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    const QString blue = JTTestSupport::media(QStringLiteral("two-blue.mkv"), 2, QStringLiteral("blue"));
    auto list = listWith({red, JTTestSupport::textFile(QStringLiteral("notes.mp4")), blue});
    QCOMPARE(list->grid()->count(), 2);
    QCOMPARE(list->medias()[0]->path(), red);
    QCOMPARE(list->medias()[1]->path(), blue);
    QCOMPARE(list->medias()[1]->info().container, QStringLiteral("mkv"));
    QCOMPARE(list->medias()[1]->info().length, QStringLiteral("00:00:02"));
    QCOMPARE(list->medias()[1]->info().resolution, QStringLiteral("160x120"));
    QVERIFY(!list->items()[1]->thumbnail().isNull());
}

// Output names keep the whole input name and add the preset's extension; a name already taken gets
// " 1" before that extension.
void JTConvertTest::outputKeepsTheInputsExtensionAndNeverReplacesAFile()
{
    ASFormatDescription* mkv = presetWithExtension("mkv");
    QVERIFY(mkv);
    const QString source = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    // A copy under a known name, so the expected outputs can be spelled out.
    const QString clip = JTTestSupport::scratch() + QStringLiteral("/clip.mp4");
    QFile::copy(source, clip);
    auto list = listWith({clip, clip});
    for (JTMedia* media : list->medias())
        media->setFormat(mkv);
    // Disabled for the first run, so only the first item writes clip.mp4.mkv.
    list->medias()[1]->setEnabled(false);
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(list->medias()[0]->outputPath(), JTUtility::convertedPath() + QStringLiteral("/clip.mp4.mkv"));
    QVERIFY(QFileInfo(list->medias()[0]->outputPath()).size() > 0);

    list->medias()[1]->setEnabled(true);
    // The completed first item is locked, so this run converts only the second, which finds
    // clip.mp4.mkv taken and writes clip.mp4 1.mkv.
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(list->medias()[1]->outputPath(), JTUtility::convertedPath() + QStringLiteral("/clip.mp4 1.mkv"));
    QCOMPARE(list->medias()[1]->state(), JTMediaStateCompleted);
}

// While converting, the only file in the folder has a temporary name and the final name does not
// exist yet; at the end the folder holds just the final file, 30 s long within half a second.
void JTConvertTest::outputIsWrittenUnderATemporaryNameAndNamedAtTheEnd()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip});
    JTMedia* media = list->medias()[0];
    list->startConvert();
    // Once the source is open again, the output is made under a temporary name.
    QVERIFY(JTTestSupport::waitUntil([] { return !filesInConvertedFolder().isEmpty(); }, 30000));
    const QStringList during = filesInConvertedFolder();
    QCOMPARE(during.size(), 1);
    QVERIFY2(isTemporaryName(during.first()), qPrintable(during.first()));
    // outputPath() already names the final file while that file is still absent.
    QVERIFY(!QFile::exists(media->outputPath()));

    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    QCOMPARE(filesInConvertedFolder(), QStringList{QStringLiteral("thirty.mp4.mp4")});
    QCOMPARE(media->outputPath(), JTUtility::convertedPath() + QStringLiteral("/thirty.mp4.mp4"));
    const double seconds = JTTestSupport::probeDuration(media->outputPath());
    QVERIFY2(seconds > 29.5 && seconds < 30.5, qPrintable(QString::number(seconds)));
}

// The item picks its output name at the start but takes it only at the end; a file that appears
// under that name meanwhile keeps its content, and the item writes the next free name instead.
void JTConvertTest::fileTakingTheNameMeanwhileIsNotReplaced()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    JTMedia* media = list->medias()[0];
    list->startConvert();
    // Another program writes the very name the item chose while it converts.
    const QString wanted = media->outputPath();
    QFile other(wanted);
    // NewOnly fails if the name exists, so this open shows the name was still free while the item
    // wrote under its temporary name.
    QVERIFY(other.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    other.write("someone else's file");
    other.close();

    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    // Both names, sorted: the other program's file and the item's own under " 1".
    QCOMPARE(filesInConvertedFolder(), (QStringList{QStringLiteral("two.mp4 1.mp4"), QStringLiteral("two.mp4.mp4")}));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("someone else's file"));
    // The item names the file it wrote, on its tool tip too.
    QCOMPARE(media->outputPath(), JTUtility::convertedPath() + QStringLiteral("/two.mp4 1.mp4"));
    QVERIFY(list->items()[0]->progressBar()->toolTip().endsWith(QStringLiteral("two.mp4 1.mp4")));
    // More than 1.5 s of a 2 s clip, so the renamed file is the real output.
    QVERIFY(JTTestSupport::probeDuration(media->outputPath()) > 1.5);
}

void JTConvertTest::failedConversionLeavesNoFile()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    JTMedia* media = list->medias()[0];
    // A window after the end: the task runs, writes no frame and fails.
    media->setCut(10 * ASTimebase, 12 * ASTimebase);
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateFailed);
    QVERIFY(!media->failureReason().isEmpty());
    // Nothing is left in the folder, the temporary name included.
    QCOMPARE(filesInConvertedFolder(), QStringList());
}

// Once converted, an item keeps the path it wrote: giving the item a new preset does not rename it
// to .mkv.
void JTConvertTest::changingThePresetAfterConvertingKeepsTheOutputPath()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    const QString before = list->medias()[0]->outputPath();
    QVERIFY(before.endsWith(QStringLiteral(".mp4")));
    list->medias()[0]->setFormat(presetWithExtension("mkv"));
    QCOMPARE(list->medias()[0]->outputPath(), before);
}

// setCut takes a start and an end and keeps a length: 20 - 10 gives ten seconds in ASTimebase
// units.
void JTConvertTest::cutFromTenToTwentySecondsConvertsTenSeconds()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip});
    JTMedia* media = list->medias()[0];
    media->setCut(10 * ASTimebase, 20 * ASTimebase);
    QCOMPARE(media->cutStart(), 10 * ASTimebase);
    QCOMPARE(media->cutLength(), 10 * ASTimebase);
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    const double seconds = JTTestSupport::probeDuration(media->outputPath());
    // The output holds the ten-second window, not the whole 30 s.
    QVERIFY2(seconds > 9.5 && seconds < 10.6, qPrintable(QString::number(seconds)));
    // The sound already is what the preset asks for and is kept as it is;
    // the card's status says so when pointed at.
    QCOMPARE(media->copyNote(), QStringLiteral("audio copied as it is"));
    // The note reaches the card through the tool tip of statusLabel, which must be visible to be
    // pointed at.
    auto* status = list->items()[0]->findChild<QLabel*>(QStringLiteral("statusLabel"));
    QVERIFY(status && status->isVisible());
    QVERIFY2(status->toolTip().contains(QStringLiteral("audio copied as it is")), qPrintable(status->toolTip()));
}

// Rip mode runs one item at a time, so the failed audio item must free the only slot for the two
// clips to finish.
void JTConvertTest::failedItemSaysWhyAndFreesItsSlot()
{
    const QString audio = JTTestSupport::media(QStringLiteral("voice.m4a"), 2, QString());
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({audio, clip, clip}, true);
    // An audio file starts on an audio preset; given a picture preset by
    // hand, it cannot start, and the next item takes its place.
    list->medias()[0]->setFormat(list->globalFormat());
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(states(*list),
             (QList<JTMediaState>{JTMediaStateFailed, JTMediaStateCompleted, JTMediaStateCompleted}));
    JTConvertItemWidget* failed = list->items()[0];
    // The ring shows Failed, and its tool tip starts with the media's own failure reason.
    QCOMPARE(failed->progressBar()->state(), int(JTCircleProgressBar::Failed));
    QVERIFY(!failed->progressBar()->toolTip().isEmpty());
    QVERIFY(failed->progressBar()->toolTip().startsWith(list->medias()[0]->failureReason()));
    QVERIFY(!QFile::exists(list->medias()[0]->outputPath()));
}

// The item that cannot start passes its slot on after the pass, so both
// slots fill and no item is started twice.
void JTConvertTest::itemThatCannotStartHandsItsSlotOnOnce()
{
    const QString audio = JTTestSupport::media(QStringLiteral("voice.m4a"), 2, QString());
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    // What the second item was doing when the third one started; it outlives
    // the list, whose end may still tell of its items.
    std::optional<JTMediaState> secondWhenThirdStarted;
    auto list = listWith({audio, clip, clip, clip});
    list->medias()[0]->setFormat(list->globalFormat());
    // Records item 1's state the first time item 2 reports a started state; the has_value check
    // keeps later reports from overwriting it.
    connect(list->queue(), &JTConversionQueue::mediaChanged, this, [&](JTMedia* media) {
        if (media == list->medias()[2] && started(media->state()) && !secondWhenThirdStarted)
            secondWhenThirdStarted = list->medias()[1]->state();
    });
    list->startConvert();
    // Item 0 cannot start and item 1 took the other slot, so item 2 waits.
    QVERIFY(started(list->medias()[1]->state()));
    QCOMPARE(list->medias()[2]->state(), JTMediaStateWaiting);
    // The second item, paused, keeps its slot however fast it would convert.
    list->queue()->pause(list->medias()[1]);
    // The failed item's slot goes to the next waiting one, on the next turn
    // of the event loop: two run at once.
    QVERIFY(JTTestSupport::waitUntil([&] { return list->medias()[0]->state() == JTMediaStateFailed; }, 30000));
    QVERIFY(JTTestSupport::waitUntil([&] { return secondWhenThirdStarted.has_value(); }, 30000));
    // Item 1 was paused when item 2 started, so item 2 took the slot item 0 gave up, not one freed
    // by item 1.
    QCOMPARE(*secondWhenThirdStarted, JTMediaStatePaused);
    list->queue()->resume(list->medias()[1]);
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(states(*list), (QList<JTMediaState>{JTMediaStateFailed, JTMediaStateCompleted, JTMediaStateCompleted,
                                                 JTMediaStateCompleted}));
    // Three outputs: one per clip, none for the failed audio item.
    QCOMPARE(filesInConvertedFolder().size(), 3);
}

// Removing a converting item asks first: Cancel keeps it converting, Ok removes it, and the job
// then removes its temporary file and its thread ends.
void JTConvertTest::removingAConvertingItemAsksThenLeavesNoFileOrThread()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip});
    // Counted before the start, so the end can check that the conversion's thread is gone.
    const int threadsBefore = JTTestSupport::threadCount();
    list->startConvert();
    JTMedia* media = list->medias()[0];
    QCOMPARE(media->state(), JTMediaStateConverting);
    QVERIFY(JTTestSupport::waitUntil([] { return !filesInConvertedFolder().isEmpty(); }, 30000));
    const QString output = media->outputPath();
    // Only the temporary file exists while it converts.
    QCOMPARE(filesInConvertedFolder().size(), 1);
    QVERIFY(isTemporaryName(filesInConvertedFolder().first()));
    QVERIFY(!QFile::exists(output));
    // A click inside the card selects it for removeSelected().
    QT_CLICK_AT(list->items()[0], Qt::LeftButton, {}, QPoint(300, 60));

    QString title, text;
    // Answers the next message box with Cancel and captures its title and text.
    JTTestSupport::answerNextMessageBox(QMessageBox::Cancel, &title, &text);
    list->removeSelected();
    QCOMPARE(title, QStringLiteral("Stop converting?"));
    QCOMPARE(list->grid()->count(), 1);
    QCOMPARE(media->state(), JTMediaStateConverting);

    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    list->removeSelected();
    QCOMPARE(list->grid()->count(), 0);
    QVERIFY(!list->isConverting());
    // The conversion winds down on its own thread and takes its file along.
    QVERIFY(JTTestSupport::waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 10000));
    QCOMPARE(filesInConvertedFolder(), QStringList());
    // No more threads than before the start.
    QVERIFY(JTTestSupport::waitUntil([&] { return JTTestSupport::threadCount() <= threadsBefore; }, 10000));
}

// Removing a 1080p conversion used to freeze the window for seconds while
// its encoder drained into a file about to be deleted.
void JTConvertTest::removingAConvertingItemKeepsTheWindowAnswering()
{
    const QString clip = JTTestSupport::media(QStringLiteral("hd.mp4"), 20, QStringLiteral("hd"), QStringLiteral("1920x1080"));
    auto list = listWith({clip});
    QCOMPARE(list->medias().size(), 1);
    JTMedia* media = list->medias()[0];
    // Encoded, not copied: the clip already is what the preset asks for.
    media->formatDescription()->setReencodeAlways(true);
    list->startConvert();
    // Far enough for the encoder to hold a full look-ahead.
    JTConversionJob* job = list->queue()->jobOf(media);
    // jobOf() returns the job as soon as startConvert() returns.
    QVERIFY(job);
    QVERIFY(JTTestSupport::waitUntil([&] { return list->queue()->jobOf(media) && job->fraction() > 0.03; }, 120000));
    QT_CLICK_AT(list->items()[0], Qt::LeftButton, {}, QPoint(300, 60));

    // The clock starts when the box is answered; answered stays -1 if no box ever appears.
    QElapsedTimer clock;
    qint64 answered = -1;
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, nullptr, nullptr, [&] {
        clock.start();
        answered = 0;
    });
    list->removeSelected();
    qint64 handled = -1;
    // Runs on the first turn of the event loop after removeSelected() returns, so handled measures
    // from the answer to the window handling events again, which must take under 100 ms.
    QTimer::singleShot(0, [&] { handled = clock.elapsed(); });
    QVERIFY(JTTestSupport::waitUntil([&] { return handled >= 0; }, 30000));
    QCOMPARE(answered, qint64(0));
    QVERIFY2(handled < 100, qPrintable(QStringLiteral("the window answered after %1 ms").arg(handled)));
    QCOMPARE(list->grid()->count(), 0);
    QVERIFY(JTTestSupport::waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 10000));
    QCOMPARE(filesInConvertedFolder(), QStringList());
}

// The editor opens from a card only while the item is not in a conversion.
void JTConvertTest::editButtonFollowsTheItemsState()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    JTConvertItemWidget* item = list->items()[0];
    auto* edit = item->findChild<QPushButton*>(QStringLiteral("editButton"));
    QVERIFY(edit->isVisible());
    QVERIFY(edit->isEnabled());
    // obstacle() reports nothing in the way, so a real click would reach the button.
    QVERIFY(QuenraTestClick::obstacle(edit).isEmpty());

    list->startConvert();
    QVERIFY(!edit->isVisible());
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(list->medias()[0]->state(), JTMediaStateCompleted);
    // Still hidden once Completed, not only while converting.
    QVERIFY(!edit->isVisible());
}

// A failed item is not stuck: its ring tries again, and a new preset for
// all puts finished and failed items back to Ready.
void JTConvertTest::failedRingTriesAgainAndANewPresetRunsFinishedItemsAgain()
{
    // A converted-files folder below a plain file cannot be written.
    const QString blocker = JTTestSupport::scratch() + QStringLiteral("/plain-file-retry");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    JTUtility::setConvertedPath(blocker + QStringLiteral("/Converted"));
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    JTMedia* media = list->medias()[0];
    JTConvertItemWidget* item = list->items()[0];
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 60000));
    QCOMPARE(media->state(), JTMediaStateFailed);
    // A failed ring offers a retry in its tool tip; clicking it once the folder can be written
    // again converts the item.
    QVERIFY(item->progressBar()->toolTip().contains(QStringLiteral("Click to try again")));

    JTUtility::setConvertedPath(QString());
    QT_CLICK(item->progressBar());
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    QCOMPARE(filesInConvertedFolder(), QStringList{QStringLiteral("two.mp4.mp4")});

    ASFormatDescription* mkv = presetWithExtension("mkv");
    QList<int> path;
    int index = -1;
    // locate() gives the mkv preset's category path and its index there, used to find its row
    // after fillFormats().
    QVERIFY(JTFormat::instance()->locate(mkv, &path, &index));
    QT_CLICK(list->findChild<QPushButton*>(QStringLiteral("globalFormatButton")));
    JTFormat::instance()->fillFormats(path);
    QListWidget* rows = JTFormat::instance()->findChild<QListWidget*>(QStringLiteral("formatList"));
    QListWidgetItem* row = nullptr;
    // Rows are matched by their role-257 index, not their position; if two match, the last one
    // wins.
    for (int i = 0; i < rows->count(); ++i) {
        if (rows->item(i)->data(257).toInt() == index)
            row = rows->item(i);
    }
    QVERIFY(row);
    JTFormat::instance()->formatChanged(row);
    // A new preset for all returns the Completed item to Ready and enables Convert.
    QCOMPARE(media->state(), JTMediaStateReady);
    QVERIFY(list->findChild<QPushButton*>(QStringLiteral("convertButton"))->isEnabled());
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    // Both runs' outputs: the new .mkv beside the earlier .mp4, which is not removed.
    QCOMPARE(filesInConvertedFolder(), (QStringList{QStringLiteral("two.mp4.mkv"), QStringLiteral("two.mp4.mp4")}));
    // Puts the remembered picker choice back for later tests.
    JTUtility::setCategoryIndexPath({0});
    JTUtility::setFormatIndex(0);
}

// A sound file under a picture preset used to fail; it starts on the last
// audio preset chosen, MP3 before any.
void JTConvertTest::audioFileStartsOnTheLastAudioPreset()
{
    // Clears the remembered audio choice, so the first audio item gets the starting preset.
    JTUtility::setAudioPresetKey(QString());
    const QString voice = JTTestSupport::media(QStringLiteral("voice.m4a"), 2, QString());
    auto list = listWith({voice});
    // The global preset has video, yet the sound file starts on mp3-audio.
    QVERIFY(list->globalFormat()->getVideoDes());
    JTMedia* media = list->medias()[0];
    QCOMPARE(JTPresetCatalogue::keyOf(media->formatDescription()), QStringLiteral("mp3-audio"));
    list->startConvert();
    QVERIFY(JTTestSupport::waitUntil([&] { return allDone(*list); }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    QVERIFY(media->outputPath().endsWith(QStringLiteral("voice.m4a.mp3")));

    // The next one follows the user's last audio choice.
    QString problem;
    ASFormatDescription* aac = JTFormat::instance()->presets().find(QStringLiteral("aac-audio"), &problem);
    QVERIFY(aac);
    // The remembered key, not the global preset, decides the next audio item's preset.
    JTUtility::setAudioPresetKey(JTPresetCatalogue::keyOf(aac));
    list->addVideos({voice});
    QVERIFY(JTTestSupport::waitUntil([&] { return !list->isLoading(); }));
    QCOMPARE(JTPresetCatalogue::keyOf(list->medias()[1]->formatDescription()), QStringLiteral("aac-audio"));
    // Cleared again for later tests.
    JTUtility::setAudioPresetKey(QString());
}

// With Merge ticked, Convert opens the merge panel; its ring pauses and resumes, Stop ends the
// merge, leaves no file and turns the action into a way back, and unticking Merge hides the panel.
void JTConvertTest::mergeCanBePausedAndStoppedAndUntickingMergeReturnsToTheList()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip, clip});
    auto* merge = list->findChild<QCheckBox*>(QStringLiteral("mergeButton"));
    QT_CLICK(merge);
    QVERIFY(merge->isChecked());
    QT_CLICK(list->findChild<QPushButton*>(QStringLiteral("convertButton")));
    JTConvertMergeWidget* panel = list->mergePanel();
    QVERIFY(panel->isVisible());
    QVERIFY(list->isMerging());
    // Ring clicks toggle: Paused, then Converting again.
    QT_CLICK(panel->ring());
    QCOMPARE(panel->mergeMedia()->state(), JTMediaStatePaused);
    QT_CLICK(panel->ring());
    QCOMPARE(panel->mergeMedia()->state(), JTMediaStateConverting);
    QT_CLICK(panel->stopButton());
    QVERIFY(JTTestSupport::waitUntil([&] { return !list->isMerging(); }, 10000));
    QCOMPARE(panel->actionButton()->text(), QStringLiteral("Back to the list"));
    // The job ends on its own thread before the folder is checked for leftovers.
    QVERIFY(JTTestSupport::waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 10000));
    QCOMPARE(filesInConvertedFolder(), QStringList());
    // Unticking Merge brings the list back.
    QT_CLICK(merge);
    QVERIFY(!panel->isVisible());
    QVERIFY(list->grid()->isVisible());
}

// The right-click menu of a card offers what its state allows.
void JTConvertTest::contextMenuOffersWhatTheStateAllows()
{
    const QString clip = JTTestSupport::media(QStringLiteral("thirty.mp4"), 30, QStringLiteral("yellow"));
    auto list = listWith({clip});
    JTConvertItemWidget* item = list->items()[0];
    // A fresh menu per call, deleted on return; only enabled, non-separator actions are listed, in
    // menu order.
    auto enabledActions = [&]() {
        std::unique_ptr<QMenu> menu(item->makeContextMenu());
        QStringList names;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isEnabled())
                names << action->text();
        }
        return names;
    };
    QCOMPARE(enabledActions(), (QStringList{QStringLiteral("Play"), QStringLiteral("Edit…"),
                                            QStringLiteral("Output Format…"), QStringLiteral("Show in Folder"),
                                            QStringLiteral("Remove")}));
    // While converting, Play, Edit… and Output Format… are off and Stop appears.
    list->startConvert();
    QCOMPARE(enabledActions(), (QStringList{QStringLiteral("Show in Folder"), QStringLiteral("Stop"),
                                            QStringLiteral("Remove")}));
    // Stop gives the conversion up: no file, the item Ready again.
    std::unique_ptr<QMenu> menu(item->makeContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Stop"))
            action->trigger();
    }
    // Stop returns the item to Ready, and once the job ends no file is left.
    QVERIFY(JTTestSupport::waitUntil([&] { return list->medias()[0]->state() == JTMediaStateReady; }, 10000));
    QVERIFY(JTTestSupport::waitUntil([] { return JTConversionJob::unfinishedCount() == 0; }, 10000));
    QCOMPARE(filesInConvertedFolder(), QStringList());
}

void JTConvertTest::cardSaysWhichFileItWillWriteAndThePickerWhichItemItIsFor()
{
    const QString clip = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({clip});
    JTConvertItemWidget* item = list->items()[0];
    const QString folder = QDir::toNativeSeparators(JTUtility::convertedPath());
    // The card's tool tip names the folder in native separators and the file the item will write.
    QCOMPARE(item->toolTip(), QStringLiteral("Will be written to %1/two.mp4.mp4").arg(folder));
    // The Save-to box names the folder.
    QCOMPARE(list->findChild<QPushButton*>(QStringLiteral("btnSelectPath"))->toolTip(), folder);

    // The item's own format button opens the picker, whose caption names the item's file.
    QT_CLICK(item->findChild<QPushButton*>(QStringLiteral("formatButton")));
    JTFormat* picker = JTFormat::instance();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->caption(), QStringLiteral("Output format for two.mp4"));
    ASFormatDescription* mkv = presetWithExtension("mkv");
    // As the advanced settings hand it over: a copy that keeps every audio
    // track, which the format button's tool tip then mentions.
    ASFormatDescription edited(*mkv);
    edited.trackSelection().keepAllAudio();
    // A custom preset chosen in the picker closes it, changes the planned output to .mkv and adds
    // a last tool tip line for the audio tracks.
    picker->customFormatChosen(&edited);
    QVERIFY(!picker->isVisible());
    QCOMPARE(item->toolTip(), QStringLiteral("Will be written to %1/two.mp4.mkv").arg(folder));
    const QString formatTip = item->findChild<QPushButton*>(QStringLiteral("formatButton"))->toolTip();
    QVERIFY2(formatTip.endsWith(QStringLiteral("\naudio tracks: all")), qPrintable(formatTip));
}

// Only enabled items are merged, in list order: red (2 s) then blue (3 s), green left out.
void JTConvertTest::mergeJoinsTheCheckedItemsInOrder()
{
    const QString red = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    const QString green = JTTestSupport::media(QStringLiteral("two-green.mp4"), 2, QStringLiteral("green"));
    const QString blue = JTTestSupport::media(QStringLiteral("three-blue.mp4"), 3, QStringLiteral("blue"));
    auto list = listWith({red, green, blue});
    list->medias()[1]->setEnabled(false);
    list->findChild<QCheckBox*>(QStringLiteral("mergeButton"))->setChecked(true);
    list->startConvert();
    JTConvertMergeWidget* panel = list->mergePanel();
    QVERIFY(panel->isVisible());
    QVERIFY(!list->grid()->isVisible());
    QVERIFY(list->isMerging());
    // A second merge cannot start while one runs.
    list->startConvert();
    QVERIFY(!list->findChild<QPushButton*>(QStringLiteral("convertButton"))->isEnabled());

    QVERIFY(JTTestSupport::waitUntil([&] { return !panel->isRunning(); }, 120000));
    QCOMPARE(panel->actionButton()->text(), QStringLiteral("Show in Folder"));
    // A merge that succeeds ends at 100 on the panel's bar and offers Show in Folder.
    QCOMPARE(panel->progressBar()->value(), 100);
    const QString output = panel->outputPath();
    // Merged-, eight digits, six digits, am or pm, then .mp4; the digits are not checked further.
    QVERIFY2(QRegularExpression(QStringLiteral("^Merged-\\d{8}-\\d{6}-(am|pm)\\.mp4$"))
                 .match(QFileInfo(output).fileName())
                 .hasMatch(),
             qPrintable(output));
    QCOMPARE(filesInConvertedFolder(), QStringList{QFileInfo(output).fileName()});
    const double seconds = JTTestSupport::probeDuration(output);
    // 2 s + 3 s = 5 s, with 4.6 to 5.5 accepted.
    QVERIFY2(seconds > 4.6 && seconds < 5.5, qPrintable(QString::number(seconds)));
    // 1.0 s falls in the red clip (0 to 2 s); 3.5 s falls in the blue part (2 to 5 s), where green
    // would have played had it been merged.
    const QList<int> first = JTTestSupport::colourAt(output, 1.0);
    const QList<int> second = JTTestSupport::colourAt(output, 3.5);
    QVERIFY(first.size() == 3 && second.size() == 3);
    // The three values are read as red, green and blue by index.
    QVERIFY2(first[0] > 180 && first[2] < 80, "red first");
    QVERIFY2(second[2] > 180 && second[0] < 80, "blue second, green left out");
    // The items themselves were not converted.
    QCOMPARE(states(*list), (QList<JTMediaState>{JTMediaStateReady, JTMediaStateReady, JTMediaStateReady}));

    // (The button would also open the file manager; the list's side is the same.)
    list->mergeCompleteSlot();
    QVERIFY(!panel->isVisible());
    QVERIFY(list->grid()->isVisible());
}

// A merge that cannot write ends at 0, still labels its button Show in Folder, and a click on it
// only brings the grid back.
void JTConvertTest::failedMergeShowsZeroAndOnlyReturnsToTheGrid()
{
    // A converted-files folder below a plain file cannot be written.
    const QString blocker = JTTestSupport::scratch() + QStringLiteral("/plain-file");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    JTUtility::setConvertedPath(blocker + QStringLiteral("/Converted"));
    const QString red = JTTestSupport::media(QStringLiteral("two.mp4"), 2, QStringLiteral("red"));
    auto list = listWith({red, red});
    list->findChild<QCheckBox*>(QStringLiteral("mergeButton"))->setChecked(true);
    list->startConvert();
    JTConvertMergeWidget* panel = list->mergePanel();
    QVERIFY(JTTestSupport::waitUntil([&] { return !panel->isRunning(); }, 60000));
    QCOMPARE(panel->progressBar()->value(), 0);
    QCOMPARE(panel->actionButton()->text(), QStringLiteral("Show in Folder"));
    QT_CLICK(panel->actionButton());
    QVERIFY(list->grid()->isVisible());
    QVERIFY(!panel->isVisible());
    // Resets the converted-files folder for later tests.
    JTUtility::setConvertedPath(QString());
}

// prepare() runs before the QApplication is made; exec() then runs the slots of the test object.
int main(int argc, char** argv)
{
    JTTestSupport::prepare("convert");
    QApplication app(argc, argv);
    JTConvertTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTConvertTest.moc"
