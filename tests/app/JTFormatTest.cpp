// The preset picker over the shipped catalogue, and its advanced settings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ASAudioDescription.h"
#include "ASDemuxerSource.h"
#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASVideoDescription.h"
#include "JTFormat.h"
#include "JTFormatDetail.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "QuenraTestClick.h"
#include "QuenraTestMedia.h"

// All slots share the JTFormat and JTFormatDetail singletons and run in declaration order. Stored
// state such as the rip path is put back by the test that changes it. tree() and list() look the
// picker's widgets up by object name on each call.
class JTFormatTest : public QObject {
    Q_OBJECT
private slots:
    void treeShowsTopCategoriesInReverseOrder();
    void clickingACategoryListsItsPresets();
    void preselectionFindsTheItemsPreset();
    void choosingARowCallsBackWithPathAndIndex();
    void defaultFormatFollowsTheStoredPath();
    void advancedSettingsCancelLeavesThePresetUnchanged();
    void advancedSettingsOkHandsBackAnEditedCopy();
    void advancedSettingsShowTheBitRatesTheItemGets();
    void reencodeAlwaysGoesIntoTheEditedCopy();
    void tracksOfAnItemAreChosenInTheEditedCopy();
    void tracksForAllItemsOfferFirstAllNoneAndKeep();
    void presetsHaveIcons();

private:
    QTreeWidget* tree() { return JTFormat::instance()->findChild<QTreeWidget*>(QStringLiteral("categoryList")); }
    QListWidget* list() { return JTFormat::instance()->findChild<QListWidget*>(QStringLiteral("formatList")); }
    // The first catalogue preset that lies in a sub-category: its path and index.
    bool presetInSubCategory(QList<int>* path, int* index);
};

// Walks the top categories and their sub-categories in index order and stops at the first
// sub-category that has more than one preset. It reports that sub-category's path {i, j} and its
// last index, count - 1, so the expected index is at least 1 and cannot be mistaken for the first
// row. For example, if top 1's sub-category 0 holds 4 presets, the result is {1, 0} and 3. It
// returns false, leaving both outputs untouched, when no such sub-category exists.
bool JTFormatTest::presetInSubCategory(QList<int>* path, int* index)
{
    const ASFormatDescriptionCategory* root = JTFormat::instance()->catalogue()->getRootCategory();
    for (int i = 0; i < root->getNumOfSubCategories(); ++i) {
        const ASFormatDescriptionCategory* top = root->getDescriptionCategoryWith(i);
        for (int j = 0; j < top->getNumOfSubCategories(); ++j) {
            const int count = top->getDescriptionCategoryWith(j)->getNumOfFormatDescriptions();
            if (count > 1) {
                *path = {i, j};
                *index = count - 1;
                return true;
            }
        }
    }
    return false;
}

// The tree lists the top categories in reverse, so catalogue index i sits at row count - 1 - i.
// With 3 categories, index 0 is row 2. Role 256 (Qt::UserRole) on each row keeps the catalogue
// index.
void JTFormatTest::treeShowsTopCategoriesInReverseOrder()
{
    QVERIFY(JTFormat::instance()->isLoaded());
    const ASFormatDescriptionCategory* root = JTFormat::instance()->catalogue()->getRootCategory();
    const int count = root->getNumOfSubCategories();
    QVERIFY(count >= 3);
    QCOMPARE(tree()->topLevelItemCount(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(tree()->topLevelItem(count - 1 - i)->text(0),
                 QString::fromUtf8(root->getDescriptionCategoryWith(i)->getDescription()));
        QCOMPARE(tree()->topLevelItem(count - 1 - i)->data(0, 256).toInt(), i);
    }
}

// middle is count / 2, so 5 categories give index 2. The expected row count is the category's own
// presets when it has no sub-categories. Otherwise it is the sum of its sub-categories' presets,
// and its own presets are not counted. The slot is called directly with the tree row for that
// index.
void JTFormatTest::clickingACategoryListsItsPresets()
{
    const ASFormatDescriptionCategory* root = JTFormat::instance()->catalogue()->getRootCategory();
    const int count = root->getNumOfSubCategories();
    const int middle = count / 2;
    const ASFormatDescriptionCategory* category = root->getDescriptionCategoryWith(middle);
    int expected = category->getNumOfFormatDescriptions();
    if (category->getNumOfSubCategories() > 0) {
        expected = 0;
        for (int j = 0; j < category->getNumOfSubCategories(); ++j)
            expected += category->getDescriptionCategoryWith(j)->getNumOfFormatDescriptions();
    }
    JTFormat::instance()->categoryChanged(tree()->topLevelItem(count - 1 - middle), 0);
    QCOMPARE(list()->count(), expected);
    // Every preset row is expected to ask for 518×60.
    QCOMPARE(list()->item(0)->sizeHint(), QSize(518, 60));
}

// show() is given path {0}, but the preset is a copy taken from a sub-category elsewhere. The
// picker must find the copy's own path and row by its content, since the copy is a different
// object from the catalogue's. Role 257 holds a row's preset index.
void JTFormatTest::preselectionFindsTheItemsPreset()
{
    QList<int> path;
    int index = -1;
    QVERIFY(presetInSubCategory(&path, &index));
    ASFormatDescription* copy = new ASFormatDescription(*JTFormat::instance()->findFormat(path, index));
    JTFormat::instance()->show({0}, copy, QRect(100, 100, 40, 40), [](const QList<int>&, int, ASFormatDescription*) {});
    QCOMPARE(JTFormat::instance()->currentCategoryPath(), path);
    QListWidgetItem* current = list()->currentItem();
    QVERIFY(current);
    QCOMPARE(current->data(257).toInt(), index);
    JTFormat::instance()->close();
    copy->release();
}

// gotIndex starts at -2 and custom starts at true, so the checks below pass only if the callback
// ran and overwrote them. Choosing a row hides the picker and calls back with the shown path, the
// row's role-257 index, and a null preset, since it is a catalogue choice rather than a custom
// one.
void JTFormatTest::choosingARowCallsBackWithPathAndIndex()
{
    QList<int> got;
    int gotIndex = -2;
    bool custom = true;
    JTFormat::instance()->show({1}, nullptr, QRect(0, 0, 10, 10),
                               [&](const QList<int>& path, int index, ASFormatDescription* preset) {
                                   got = path;
                                   gotIndex = index;
                                   custom = preset != nullptr;
                               });
    QVERIFY(list()->count() > 1);
    JTFormat::instance()->formatChanged(list()->item(1));
    QVERIFY(!JTFormat::instance()->isVisible());
    QCOMPARE(got.first(), 1);
    QCOMPARE(gotIndex, list()->item(1)->data(257).toInt());
    QVERIFY(!custom);
}

// The plain default is always preset {0}, 0, while the rip default follows the path and index
// stored through JTUtility. An unknown category or an out-of-range index gives null. The stored
// values are reset to {0} and 0 at the end so later tests find the usual default.
void JTFormatTest::defaultFormatFollowsTheStoredPath()
{
    QCOMPARE(JTFormat::instance()->defaultFormat(), JTFormat::instance()->findFormat({0}, 0));
    JTUtility::setRipCategoryIndexPath({1});
    JTUtility::setRipFormatIndex(2);
    QCOMPARE(JTFormat::instance()->ripDefaultFormat(), JTFormat::instance()->findFormat({1}, 2));
    QVERIFY(JTFormat::instance()->findFormat({99}, 0) == nullptr);
    QVERIFY(JTFormat::instance()->findFormat({0}, 9999) == nullptr);
    JTUtility::setRipCategoryIndexPath({0});
    JTUtility::setRipFormatIndex(0);
}

// setCurrentIndex does not emit activated, so the slot is invoked by name to make the dialog take
// the choice. The change lands only in editedPreset(). Cancel must then skip the callback and
// leave the catalogue preset's resolution as it was.
void JTFormatTest::advancedSettingsCancelLeavesThePresetUnchanged()
{
    ASFormatDescription* preset = JTFormat::instance()->findFormat({0}, 0);
    QVERIFY(preset && preset->getVideoDes());
    const int before = preset->getVideoDes()->resolutionSelectIdx();
    bool called = false;
    JTFormatDetail* detail = JTFormatDetail::instance();
    detail->show(preset, [&](ASFormatDescription*) { called = true; });
    auto* resolution = detail->findChild<QComboBox*>(QStringLiteral("vResolutionComboBox"));
    QVERIFY(resolution->count() > 1);
    // Picks whichever of indices 0 and 1 is not the current one: 1 if before is 0, otherwise 0.
    const int other = before == 0 ? 1 : 0;
    resolution->setCurrentIndex(other);
    QMetaObject::invokeMethod(detail, "on_vResolutionComboBox_activated", Q_ARG(int, other));
    QCOMPARE(detail->editedPreset()->getVideoDes()->resolutionSelectIdx(), other);
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    QVERIFY(!called);
    QCOMPARE(preset->getVideoDes()->resolutionSelectIdx(), before);
}

// OK hands the callback a new object carrying quality 2, while the catalogue preset keeps quality
// 0. The last check expects == to hold all the same, so the comparison it uses does not look at
// video quality.
void JTFormatTest::advancedSettingsOkHandsBackAnEditedCopy()
{
    ASFormatDescription* preset = JTFormat::instance()->findFormat({0}, 0);
    ASFormatDescription* received = nullptr;
    int receivedQuality = -1;
    JTFormatDetail* detail = JTFormatDetail::instance();
    detail->show(preset, [&](ASFormatDescription* edited) {
        received = edited;
        receivedQuality = edited->getVideoQuality();
    });
    QCOMPARE(detail->findChild<QComboBox*>(QStringLiteral("vQualityComboBox"))->count(), 3);
    QMetaObject::invokeMethod(detail, "on_vQualityComboBox_activated", Q_ARG(int, 2));
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("okButton")));
    QVERIFY(received && received != preset);
    QCOMPARE(receivedQuality, 2);
    QCOMPARE(preset->getVideoQuality(), 0);
    QVERIFY(*received == *preset);
}

namespace {

// The bit rate ffprobe reads for the file's first stream of that kind.
qint64 streamBitRate(const QString& path, const char* kind)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                             QString::fromLatin1(kind) + QStringLiteral(":0"), QStringLiteral("-show_entries"),
                                             QStringLiteral("stream=bit_rate"), QStringLiteral("-of"), QStringLiteral("json"),
                                             path });
    probe.waitForFinished(30000);
    const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
    // ffprobe's JSON gives bit_rate as a string. A missing stream or field turns into 0 here,
    // through the empty array or an empty string.
    return streams.isEmpty() ? 0 : streams.first().toObject().value("bit_rate").toString().toLongLong();
}

// H.264 at the clip's size and AAC at 320 kbit/s: far more bits than the
// small clip spends.
ASFormatDescription* generousPreset()
{
    // The video is 160×120 at 8 Mbit/s, so the clip's own rates, checked below to be under 1
    // Mbit/s and 320 kbit/s, are the smaller ones.
    ASVideoDescription video;
    video.setCodecID(ASCodecIDH264);
    video.setWidth(160);
    video.setHeight(120);
    video.setBitRate(8000000);
    ASAudioDescription audio;
    audio.setCodecID(ASCodecIDAAC);
    audio.setBitRate(320000);
    // As the catalogue's presets, whose copies the dialog edits.
    auto* preset = new ASFormatDescription("Generous", "More bits than the clip has", 0, ASFormatIDMP4);
    // The preset keeps its own copies of the two descriptions; video and audio are locals that go
    // away when this function returns.
    preset->addVideoDescription(new ASVideoDescription(video));
    preset->addAudioDescription(new ASAudioDescription(audio));
    // The caller owns the preset and gives it back with release().
    return preset;
}

} // namespace

// With the item's source the dialog shows what the conversion will spend:
// no more than the source does, whatever the preset asks.
void JTFormatTest::advancedSettingsShowTheBitRatesTheItemGets()
{
    const QString clip = JTTestSupport::media(QStringLiteral("format-bitrate.mp4"), 2, QStringLiteral("red"));
    QVERIFY(!clip.isEmpty());
    ASDemuxerSource* source = new ASDemuxerSource(QFile::encodeName(clip).constData());
    QCOMPARE(source->openIOSource(true), 0);
    ASFormatDescription* preset = generousPreset();
    JTFormatDetail* detail = JTFormatDetail::instance();
    // The labels are looked up once and reused across both show() calls, since the dialog is a
    // singleton.
    auto* video = detail->findChild<QLabel*>(QStringLiteral("vBitRateLabel"));
    auto* audio = detail->findChild<QLabel*>(QStringLiteral("aBitRateLabel"));

    detail->show(preset, [](ASFormatDescription*) {}, source);
    const qint64 videoBits = streamBitRate(clip, "v");
    const qint64 audioBits = streamBitRate(clip, "a");
    QVERIFY(videoBits > 0 && videoBits < 1000000);
    QVERIFY(audioBits > 0 && audioBits < 320000);
    QVERIFY(video->isVisible());
    // The label rounds the source's rate to the nearest kbit/s. For example, 123456 gives 123 and
    // 123500 gives 124.
    QCOMPARE(video->text(), QStringLiteral("Bit rate: about %1 kbit/s").arg((videoBits + 500) / 1000));
    QVERIFY(audio->isVisible());
    QCOMPARE(audio->text(), QStringLiteral("Bit rate: about %1 kbit/s").arg((audioBits + 500) / 1000));
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("cancelButton")));

    // Without an item nothing is known about the source.
    detail->show(preset, [](ASFormatDescription*) {});
    QVERIFY(!video->isVisible());
    QVERIFY(!audio->isVisible());
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    preset->release();
    source->release();
}

void JTFormatTest::reencodeAlwaysGoesIntoTheEditedCopy()
{
    ASFormatDescription* preset = JTFormat::instance()->findFormat({0}, 0);
    // Starts from a catalogue preset that does not re-encode always, so a true value can only come
    // from the click.
    QVERIFY(preset && !preset->reencodeAlways());
    bool always = false;
    JTFormatDetail* detail = JTFormatDetail::instance();
    detail->show(preset, [&](ASFormatDescription* edited) { always = edited->reencodeAlways(); });
    auto* box = detail->findChild<QCheckBox*>(QStringLiteral("reencodeCheckBox"));
    QVERIFY(box && !box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("Re-encode always"));
    // On the box itself: the row is wider than its text.
    QT_CLICK_AT(box, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(8, box->height() / 2));
    QVERIFY(box->isChecked());
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("okButton")));
    QVERIFY(always);
    // The flag goes only into the copy handed to the callback.
    QVERIFY2(!preset->reencodeAlways(), "the catalogue's preset stays as it is");
}

namespace {

// Returns the combo box's item texts in order, so whole lists can be compared at once.
QStringList entriesOf(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

} // namespace

// An item with two audio tracks and a text subtitle: "Choose…" lists its
// tracks, its own checked for good; the choice goes into the edited copy.
void JTFormatTest::tracksOfAnItemAreChosenInTheEditedCopy()
{
    // Two Down presses from "First" reach "Choose…", which shows the track list. Track #1 is
    // checked and disabled, so it is always kept. The click near the right edge of row 2 makes it
    // the current row, and Space then checks it. The copy reports chosen audio {2}, which holds
    // only the added track and not #1, and keeps subtitles as text.
    const std::string clip = QuenraTestMedia::path(QuenraTestMedia::MkvTwoAudioSubtitle);
    ASDemuxerSource* source = new ASDemuxerSource(clip.c_str());
    QCOMPARE(source->openIOSource(true), 0);
    ASFormatDescription* preset = JTFormat::instance()->findFormat({0}, 0);
    QVERIFY(preset);
    ASTrackSelection chosen;
    JTFormatDetail* detail = JTFormatDetail::instance();
    detail->show(preset, [&](ASFormatDescription* edited) { chosen = edited->trackSelection(); }, source);
    auto* audio = detail->findChild<QComboBox*>(QStringLiteral("audioTracksComboBox"));
    auto* list = detail->findChild<QListWidget*>(QStringLiteral("audioTracksListWidget"));
    auto* subtitles = detail->findChild<QComboBox*>(QStringLiteral("subtitlesComboBox"));
    // A source with several tracks adds "Choose…" to the audio choices.
    QCOMPARE(entriesOf(audio), (QStringList{ "First", "All", "Choose…" }));
    // No picture subtitle to burn in.
    QCOMPARE(entriesOf(subtitles), (QStringList{ "None", "Keep as text track" }));
    QVERIFY(!list->isVisible());

    QT_KEY(audio, Qt::Key_Down, Qt::NoModifier);
    QT_KEY(audio, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(audio->currentText(), QStringLiteral("Choose…"));
    QVERIFY(list->isVisible());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("#1  eng  aac  2 channels"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("#2  fre  mp3  1 channel"));
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QVERIFY2(!(list->item(0)->flags() & Qt::ItemIsEnabled), "the item's own track is always kept");
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    const QRect second = list->visualItemRect(list->item(1));
    QT_CLICK_AT(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(second.right() - 8, second.center().y()));
    QT_KEY(list, Qt::Key_Space, Qt::NoModifier);
    QCOMPARE(list->item(1)->checkState(), Qt::Checked);

    QT_KEY(subtitles, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(subtitles->currentText(), QStringLiteral("Keep as text track"));
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("okButton")));
    QCOMPARE(chosen.audioTracks(), ASTrackSelection::kChosenAudio);
    QCOMPARE(chosen.chosenAudio(), std::vector<int>{ 2 });
    QCOMPARE(chosen.subtitleTracks(), ASTrackSelection::kKeepSubtitles);
    QVERIFY2(!preset->trackSelection().asksForMore(), "the catalogue's preset stays as it is");

    // A picture subtitle can be burnt in.
    ASDemuxerSource* pictures = new ASDemuxerSource(QuenraTestMedia::path(QuenraTestMedia::MkvDvdSubtitle).c_str());
    QCOMPARE(pictures->openIOSource(true), 0);
    detail->show(preset, [&](ASFormatDescription* edited) { chosen = edited->trackSelection(); }, pictures);
    auto* burn = detail->findChild<QComboBox*>(QStringLiteral("burnSubtitleComboBox"));
    QVERIFY(!burn->isVisible());
    QT_KEY(subtitles, Qt::Key_Down, Qt::NoModifier);
    QT_KEY(subtitles, Qt::Key_Down, Qt::NoModifier);
    QCOMPARE(subtitles->currentText(), QStringLiteral("Burn one in"));
    QVERIFY(burn->isVisible());
    QCOMPARE(entriesOf(burn), QStringList{ "#1  dvd_subtitle" });
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("okButton")));
    QCOMPARE(chosen.burntSubtitle(), 1);
    source->release();
    pictures->release();
}

// Opened for all items there is no source to choose from.
void JTFormatTest::tracksForAllItemsOfferFirstAllNoneAndKeep()
{
    // Without a source the audio combo offers no "Choose…" and the track list stays hidden. One
    // Down on each combo picks "All" and "Keep as text track".
    ASFormatDescription* preset = JTFormat::instance()->findFormat({0}, 0);
    ASTrackSelection chosen;
    JTFormatDetail* detail = JTFormatDetail::instance();
    detail->show(preset, [&](ASFormatDescription* edited) { chosen = edited->trackSelection(); });
    auto* audio = detail->findChild<QComboBox*>(QStringLiteral("audioTracksComboBox"));
    auto* subtitles = detail->findChild<QComboBox*>(QStringLiteral("subtitlesComboBox"));
    QCOMPARE(entriesOf(audio), (QStringList{ "First", "All" }));
    QCOMPARE(entriesOf(subtitles), (QStringList{ "None", "Keep as text track" }));
    QVERIFY(!detail->findChild<QListWidget*>(QStringLiteral("audioTracksListWidget"))->isVisible());
    QT_KEY(audio, Qt::Key_Down, Qt::NoModifier);
    QT_KEY(subtitles, Qt::Key_Down, Qt::NoModifier);
    QT_CLICK(detail->findChild<QPushButton*>(QStringLiteral("okButton")));
    QCOMPARE(chosen.audioTracks(), ASTrackSelection::kAllAudio);
    QCOMPARE(chosen.subtitleTracks(), ASTrackSelection::kKeepSubtitles);
}

void JTFormatTest::presetsHaveIcons()
{
    // A catalogue preset must have an icon, and nullptr gets a null icon.
    QVERIFY(!JTFormat::instance()->iconFor(JTFormat::instance()->findFormat({0}, 0)).isNull());
    QVERIFY(JTFormat::instance()->iconFor(nullptr).isNull());
}

int main(int argc, char** argv)
{
    // The name passed to prepare differs in each of these tests.
    JTTestSupport::prepare("format");
    QApplication app(argc, argv);
    JTFormatTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTFormatTest.moc"
