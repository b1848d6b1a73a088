// The DVD-rip page: the loading dialog, the titles in the grid with their
// track boxes, the track choice reaching the source, and a rip.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <memory>

#include "ASDVDTitle.h"
#include "ASIOSource.h"
#include "JTConvertItemWidget.h"
#include "JTConvertWidget.h"
#include "JTDVDTitle.h"
#include "JTGridWidget.h"
#include "JTLoadDVDPrgDlg.h"
#include "JTConversionQueue.h"
#include "JTMedia.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "QuenraTestDvd.h"

namespace {
// The card's controls, by their form names.
struct Card {
    explicit Card(QWidget* item)
        : audio(item->findChild<QComboBox*>(QStringLiteral("audioComboBox")))
        , subtitle(item->findChild<QComboBox*>(QStringLiteral("subComboBox")))
        , enable(item->findChild<QCheckBox*>(QStringLiteral("enableCheckBox")))
        , format(item->findChild<QLabel*>(QStringLiteral("formatLabel")))
        , resolution(item->findChild<QLabel*>(QStringLiteral("resolutionLabel")))
        , length(item->findChild<QLabel*>(QStringLiteral("lengthLabel")))
    {
    }
    QComboBox* audio;
    QComboBox* subtitle;
    QCheckBox* enable;
    QLabel* format;
    QLabel* resolution;
    QLabel* length;
};

QString disc(QuenraTestDvd::Disc which) { return QString::fromStdString(QuenraTestDvd::path(which)); }

// Builds a fresh page in rip mode with no global output format, so each test owns its page through
// the returned pointer and it is destroyed when the test returns; the page is never shown.
std::unique_ptr<JTConvertWidget> ripPage()
{
    auto page = std::make_unique<JTConvertWidget>();
    page->setRipMode(true);
    page->setGlobalFormat(nullptr);
    page->resize(1136, 640);
    return page;
}

// Returns true once the page stops loading within 120 s, whether or not titles were found, which
// is why the error tests below also expect true and then check the message box separately.
bool loadInto(JTConvertWidget& page, const QString& path)
{
    page.addDVD(path);
    return JTTestSupport::waitUntil([&] { return !page.isLoading(); }, 120000);
}

// The tone of the first seconds of `path`'s audio, from its zero crossings.
double toneOf(const QString& path)
{
    // Decodes two seconds of audio to one channel of raw signed 16-bit samples at 48000 Hz on
    // standard output; -1 comes back if ffmpeg does not finish within 60 s or yields under one
    // second (48000 samples).
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-t", "2", "-vn", "-ac", "1", "-ar", "48000",
                                            "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return -1;
    const QByteArray pcm = ffmpeg.readAllStandardOutput();
    const auto* samples = reinterpret_cast<const qint16*>(pcm.constData());
    const int count = int(pcm.size() / 2);
    if (count < 48000)
        return -1;
    // Skip the first half second: encoders fade in.
    int crossings = 0;
    // Starting at 24001 makes the first pair compared samples 24000 and 24001, i.e. half a second
    // in; each sign change counts one crossing and a sine crosses zero twice per cycle, so a 660
    // Hz tone over the remaining 71999 samples (about 1.5 s) gives about 1980 crossings, and 1980
    // / 2 / 1.5 = 660.
    for (int i = 24001; i < count; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings / 2.0 / (double(count - 24001) / 48000.0);
}
} // namespace

class JTDVDPageTest : public QObject {
    Q_OBJECT
private slots:
    void loadingShowsProgressThenTitles();
    void trackChoiceReachesTheSource();
    void notADvdShowsTheLoadersError();
    void aDvdWithoutTitlesGivesNoEntries();
    void checkedTitleRipsWithTheChosenTrack();
};

// The dialog is a shared instance, so both connections are dropped right after the load; otherwise
// later loads would write into this test's local lists after they are gone.
void JTDVDPageTest::loadingShowsProgressThenTitles()
{
    const QString path = disc(QuenraTestDvd::TwoTitleSets);
    QVERIFY(!path.isEmpty());
    auto page = ripPage();
    JTLoadDVDPrgDlg* dialog = JTLoadDVDPrgDlg::instance();
    QStringList shown;
    QList<int> percents;
    bool visibleWhileLoading = false;
    // qOverload<> selects the argument-less loadStarted; the dialog must already be visible and
    // modal when that signal fires.
    auto started = connect(dialog, qOverload<>(&JTLoadDVDPrgDlg::loadStarted), [&] {
        shown << dialog->labelText();
        percents << dialog->percent();
        visibleWhileLoading = dialog->isVisible() && dialog->isModal();
    });
    auto progress = connect(dialog, qOverload<float, QString>(&JTLoadDVDPrgDlg::loadProgress), [&] {
        shown << dialog->labelText();
        percents << dialog->percent();
    });
    QVERIFY(loadInto(*page, path));
    disconnect(started);
    disconnect(progress);

    // One start message plus one progress step per title, five titles in all, so the percent rises
    // in steps of 100 / 5 = 20.
    QCOMPARE(shown, QStringList({"Loading DVD. Please wait...", "Loading title 1 of 5", "Loading title 2 of 5",
                                 "Loading title 3 of 5", "Loading title 4 of 5", "Loading title 5 of 5"}));
    QCOMPARE(percents, QList<int>({0, 20, 40, 60, 80, 100}));
    QVERIFY(visibleWhileLoading);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Loading DVD"));

    // Titles of 35, 15, 11 and 12 s; the 9 s title is too short.
    const QList<JTConvertItemWidget*> items = page->items();
    QCOMPARE(items.size(), 4);
    QStringList lengths;
    for (JTConvertItemWidget* item : items) {
        QVERIFY(item->media()->isDVDTitle());
        QVERIFY(!item->thumbnail().isNull());
        lengths << Card(item).length->text();
    }
    QCOMPARE(lengths, QStringList({"00:00:35", "00:00:15", "00:00:11", "00:00:12"}));
    // The combo boxes are read through the first card, the first title of set 1.
    Card first(items.first());
    Card* form = &first;
    QStringList audio;
    for (int i = 0; i < form->audio->count(); ++i)
        audio << form->audio->itemText(i);
    QCOMPARE(audio, QStringList({"English(ac3 2ch)", "German(ac3 6ch)", "Unknown(ac3 2ch)"}));
    QStringList subtitles;
    for (int i = 0; i < form->subtitle->count(); ++i)
        subtitles << form->subtitle->itemText(i);
    QCOMPARE(subtitles, QStringList({"No Subtitle", "English", "German"}));
    // isVisibleTo is relative to the card, so these checks hold even though the page itself is
    // never shown.
    QVERIFY(form->audio->isVisibleTo(items.first()));
    QVERIFY(form->subtitle->isVisibleTo(items.first()));
    QVERIFY(form->enable->isVisibleTo(items.first()));
    QVERIFY(!form->format->isVisibleTo(items.first()));
    // The resolution row takes the container's place.
    QCOMPARE(form->resolution->x(), form->format->x() - 2);
    // 352x288 pixels shown at 4:3.
    QCOMPARE(form->resolution->text(), QStringLiteral("384x288"));
    // Set 2's title has one MP2 track and no subtitles.
    Card lastCard(items.last());
    Card* last = &lastCard;
    QCOMPARE(last->audio->count(), 1);
    QCOMPARE(last->audio->itemText(0), QStringLiteral("French(mp2 2ch)"));
    // A single entry matches the subtitle list with only its leading "No Subtitle" entry, as seen
    // on the first card.
    QCOMPARE(last->subtitle->count(), 1);
}

void JTDVDPageTest::trackChoiceReachesTheSource()
{
    auto page = ripPage();
    QVERIFY(loadInto(*page, disc(QuenraTestDvd::TwoTitleSetsIso)));
    QVERIFY(!page->items().isEmpty());
    JTConvertItemWidget* item = page->items().first();
    auto* title = qobject_cast<JTDVDTitle*>(item->media());
    QVERIFY(title);
    ASIOSource* io = title->dvdTitle();
    QVERIFY(io);
    // Before any choice the source plays all-stream index 1 and, at -1, no subtitle.
    QCOMPARE(io->getCurrentAudioStream(), 1);
    QCOMPARE(io->getCurrentSubtitleStream(), -1);

    Card card(item);
    Card* form = &card;
    // setCurrentIndex alone does not emit activated, which is the signal the card reacts to, so
    // the test emits it by hand as a user's pick would.
    form->audio->setCurrentIndex(2);
    emit form->audio->activated(2);
    form->subtitle->setCurrentIndex(1);
    emit form->subtitle->activated(1);
    // Entry 2 is the third audio stream (all-stream index 3); subtitle entry 1
    // is the first sub-picture stream, after the video and three audio streams.
    QCOMPARE(io->getCurrentAudioStream(), int(io->convertAudioStreamIndexToAll(2)));
    QCOMPARE(io->getCurrentAudioStream(), 3);
    QCOMPARE(io->getCurrentSubtitleStream(), 4);
    // Entry 0 is "No Subtitle" and puts the source back to -1.
    emit form->subtitle->activated(0);
    QCOMPARE(io->getCurrentSubtitleStream(), -1);
}

void JTDVDPageTest::notADvdShowsTheLoadersError()
{
    auto page = ripPage();
    // A text file with a disc-image suffix, so the loader accepts the path and then finds no title
    // in it.
    const QString path = JTTestSupport::textFile(QStringLiteral("notes.iso"));
    QString title;
    QString text;
    // The answer is armed before loading so the box raised during the load is closed and its title
    // and text captured.
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, &text);
    QVERIFY(loadInto(*page, path));
    QVERIFY(JTTestSupport::waitUntil([&] { return !title.isEmpty(); }, 10000));
    QCOMPARE(title, QStringLiteral("Error"));
    QVERIFY2(text.startsWith(QStringLiteral("Failed to find any title in dvd ")), qPrintable(text));
    QVERIFY(text.endsWith(QDir::toNativeSeparators(path)));
    QCOMPARE(page->grid()->count(), 0);
}

void JTDVDPageTest::aDvdWithoutTitlesGivesNoEntries()
{
    auto page = ripPage();
    QString title;
    // Only the box title is captured here; the text is not checked.
    JTTestSupport::answerNextMessageBox(QMessageBox::Ok, &title, nullptr);
    QVERIFY(loadInto(*page, disc(QuenraTestDvd::AllShort)));
    QVERIFY(JTTestSupport::waitUntil([&] { return !title.isEmpty(); }, 10000));
    QCOMPARE(title, QStringLiteral("Information"));
    QCOMPARE(page->grid()->count(), 0);
    // An empty grid falls back to its background.
    QVERIFY(page->grid()->isShowingBackground());
}

void JTDVDPageTest::checkedTitleRipsWithTheChosenTrack()
{
    // The output folder is set before the page exists so the rip lands in the scratch area.
    JTUtility::setConvertedPath(JTTestSupport::scratch() + QStringLiteral("/ripped"));
    auto page = ripPage();
    QVERIFY(loadInto(*page, disc(QuenraTestDvd::TwoTitleSets)));
    const QList<JTConvertItemWidget*> items = page->items();
    QCOMPARE(items.size(), 4);
    // Only the 15 s title, with the third audio track (660 Hz).
    for (int i = 0; i < items.size(); ++i)
        Card(items[i]).enable->setChecked(i == 1);
    JTConvertItemWidget* chosen = items[1];
    // Each Card temporary looks its controls up again, so these two lines act on the same combo
    // box.
    Card(chosen).audio->setCurrentIndex(2);
    emit Card(chosen).audio->activated(2);
    // startConvert marks the checked title Converting before it returns; unchecked titles are left
    // Ready.
    page->startConvert();
    QCOMPARE(chosen->media()->state(), JTMediaStateConverting);
    for (int i : {0, 2, 3})
        QCOMPARE(items[i]->media()->state(), JTMediaStateReady);
    // The rip is over once the queue no longer holds a job for the chosen media, waiting at most
    // 180 s.
    QVERIFY(JTTestSupport::waitUntil([&] { return !page->queue()->jobOf(chosen->media()); }, 180000));
    QCOMPARE(chosen->media()->state(), JTMediaStateCompleted);
    for (int i : {0, 2, 3})
        QCOMPARE(items[i]->media()->state(), JTMediaStateReady);
    const QString output = chosen->media()->outputPath();
    QVERIFY(QFileInfo::exists(output));
    QVERIFY2(QFileInfo(output).fileName().startsWith(QStringLiteral("disc - title 2")), qPrintable(output));
    // The output must last within one second of the 15 s title.
    QVERIFY(qAbs(JTTestSupport::probeDuration(output) - 15) < 1.0);
    const double tone = toneOf(output);
    // A tone within 30 Hz of 660 shows the third audio track, not the default one, reached the
    // output.
    QVERIFY2(qAbs(tone - 660) < 30, qPrintable(QString::number(tone)));
}

int main(int argc, char** argv)
{
    // Set up before QApplication is constructed.
    JTTestSupport::prepare("dvdpage");
    QApplication app(argc, argv);
    JTDVDPageTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTDVDPageTest.moc"
