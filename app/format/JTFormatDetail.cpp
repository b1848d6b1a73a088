/*
 * Edits a private copy of one preset in a dialog and hands that copy back when OK is pressed.
 * show() copies the preset, retains the item's source and fills every box from the copy. Each
 * box's activated slot writes its choice into the copy and, where it changes the output, refreshes
 * the bit-rate labels. The track lists come from the source's streams. When the item is not open
 * yet, they are filled again once its use() callback runs. Closing the dialog ends that use, and
 * the destructor releases the copy and the source.
 */
#include "JTFormatDetail.h"

#include "ui_JTFormatDetail.h"

#include <QApplication>
#include <QListWidget>

#include "ASIOSource.h"
#include "ASTrackSelection.h"
#include "JTMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "ASAudioDescription.h"
#include "ASBitRatePlan.h"
#include "ASChannelDescription.h"
#include "JTChannelLayoutName.h"
#include "ASCodecMeta.h"
#include "ASFormatDescription.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASVideoDescription.h"

namespace {
// Entry i is quality index i, so the box index is passed straight to
// setVideoQuality()/setAudioQuality().
const char* const kQualities[] = {"High", "Normal", "Lower"};

void fillQuality(QComboBox* box, int current)
{
    box->clear();
    for (const char* q : kQualities)
        box->addItem(QCoreApplication::translate("JTFormatDetail", q));
    box->setCurrentIndex(current);
}

// Mbit/s from 1 Mbit/s on, kbit/s below; hidden when nothing is known.
void showBitRate(QLabel* label, int64_t bits)
{
    // A zero or negative rate means nothing is known, so the label is hidden and its text is left
    // untouched.
    label->setVisible(bits > 0);
    if (bits <= 0)
        return;
    // For example, 5,500,000 gives "5.5 Mbit/s" (one decimal below 10 Mbit/s), 12,345,678 gives
    // "12 Mbit/s", and 640,499 gives (640499+500)/1000 = "640 kbit/s". 999,600 stays in this
    // branch and reads "1000 kbit/s".
    const QString amount = bits >= 1000000
        ? QStringLiteral("%1 Mbit/s").arg(bits / 1e6, 0, 'f', bits < 10000000 ? 1 : 0)
        : QStringLiteral("%1 kbit/s").arg((bits + 500) / 1000);
    label->setText(QCoreApplication::translate("JTFormatDetail", "Bit rate: about %1").arg(amount));
}
// One of the item's tracks, as the lists show it: "#2  fre  mp3  1 channel".
struct Track {
    int stream;
    QString text;
    bool picture;
};

// Returns the streams of `type` in stream order, each keeping its stream index so that a selection
// can name it. A null `io` yields an empty list.
std::vector<Track> tracksOf(ASIOSource* io, AVMediaType type)
{
    std::vector<Track> tracks;
    const unsigned count = io ? io->getNumberOfStream() : 0;
    for (unsigned i = 0; i < count; ++i) {
        const AVCodecParameters* parameters = io->codecParametersAtIndex(i);
        if (!parameters || parameters->codec_type != type)
            continue;
        // The language tag comes first, with the source's own language as the fallback. An empty
        // string adds no part.
        const char* language = io->getStreamTag(i, "language");
        if (!language)
            language = io->getStreamLanguage(i);
        QStringList parts{ QStringLiteral("#%1").arg(i) };
        if (language && language[0])
            parts << QString::fromUtf8(language);
        parts << QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        const int channels = parameters->ch_layout.nb_channels;
        if (type == AVMEDIA_TYPE_AUDIO && channels > 0)
            parts << QCoreApplication::translate("JTFormatDetail", channels == 1 ? "%1 channel" : "%1 channels")
                         .arg(channels);
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(parameters->codec_id);
        // A stream counts as a picture subtitle when its codec carries the bitmap-subtitle
        // property, or when the codec has no descriptor at all.
        const bool picture = !descriptor || (descriptor->props & AV_CODEC_PROP_BITMAP_SUB);
        tracks.push_back({ static_cast<int>(i), parts.join(QStringLiteral("  ")), picture });
    }
    return tracks;
}

// Falls back to the first entry when the stored value is not offered. For example, a stored
// "choose" with only one audio track shows "First".
void selectData(QComboBox* box, int value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
} // namespace

JTFormatDetail* JTFormatDetail::instance()
{
    // Built on first call and kept for the rest of the run, so every row's button reuses one
    // dialog.
    static JTFormatDetail* dialog = new JTFormatDetail();
    return dialog;
}

JTFormatDetail::JTFormatDetail()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::JTFormatDetailUI)
{
    ui->setupUi(this);
    setWindowTitle(tr("Advanced Settings"));
}

JTFormatDetail::~JTFormatDetail()
{
    delete ui;
    // Releases the owned copy. setSource(nullptr) then ends any use of the item and releases the
    // source.
    if (m_preset)
        m_preset->release();
    setSource(nullptr);
}

// Ends any pending use of the old item first. The new source is retained before the old one is
// released, so passing the current source again does not drop its last reference.
void JTFormatDetail::setSource(ASTranscodingSource* source)
{
    if (m_using)
        m_using->unuse();
    m_using = nullptr;
    if (source)
        source->retain();
    if (m_source)
        m_source->release();
    m_source = source;
}

void JTFormatDetail::show(const ASFormatDescription* preset, Callback callback, ASTranscodingSource* source)
{
    if (m_preset)
        m_preset->release();
    // The copy is what the boxes edit, so the caller's preset stays unchanged until the callback
    // receives the copy.
    m_preset = new ASFormatDescription(*preset);
    m_callback = std::move(callback);
    setSource(source);
    // Each codec entry is one of the preset's descriptions, so the box index is the description
    // index that setCurrentVideoIdx() takes.
    ui->vCodecComboBox->clear();
    for (int i = 0; i < m_preset->getMaxSupportVideoNum(); ++i)
        ui->vCodecComboBox->addItem(QString::fromUtf8(ASCodecMeta::codecIdToString(m_preset->getVideoDesWith(i)->codecID())));
    ui->vCodecComboBox->setCurrentIndex(m_preset->getCurrentVideoIdx());
    ui->aCodecComboBox->clear();
    for (int i = 0; i < m_preset->getMaxSupportAudioNum(); ++i)
        ui->aCodecComboBox->addItem(QString::fromUtf8(ASCodecMeta::codecIdToString(m_preset->getAudioDesWith(i)->codecID())));
    ui->aCodecComboBox->setCurrentIndex(m_preset->getCurrentAudioIdx());
    fillQuality(ui->vQualityComboBox, m_preset->getVideoQuality());
    fillQuality(ui->aQualityComboBox, m_preset->getAudioQuality());
    fillVideo();
    fillAudio();
    // A preset with no video or no audio descriptions gets that whole group disabled.
    ui->videoGroup->setEnabled(m_preset->getMaxSupportVideoNum() > 0);
    ui->audioGroup->setEnabled(m_preset->getMaxSupportAudioNum() > 0);
    ui->reencodeCheckBox->setChecked(m_preset->reencodeAlways());
    showBitRates();
    // The tracks are filled from whatever the source shows now. openItemTracks() refills them
    // later if the item still has to be opened.
    fillTracks();
    openItemTracks();

    const QWidget* main = nullptr;
    // Centres the dialog over the last visible main window found. Without one, it keeps its
    // previous position.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("JTMainWindow") && w->isVisible())
            main = w;
    }
    if (main)
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::show();
    raise();
    activateWindow();
}

// Only the selected video description is shown, so this must run again after the video codec
// changes. With no description, both boxes stay empty.
void JTFormatDetail::fillVideo()
{
    ui->vResolutionComboBox->clear();
    ui->vFrameRateComboBox->clear();
    const ASVideoDescription* video = m_preset->getVideoDes();
    if (!video)
        return;
    for (int i = 0; i < video->getResolutionMaxNum(); ++i)
        ui->vResolutionComboBox->addItem(QString::fromUtf8(video->getResolutionWith(i)->description()));
    ui->vResolutionComboBox->setCurrentIndex(video->resolutionSelectIdx());
    for (int i = 0; i < video->getFramerateListMaxNum(); ++i)
        ui->vFrameRateComboBox->addItem(QString::fromUtf8(video->getFramerateListWith(i)->description()));
    ui->vFrameRateComboBox->setCurrentIndex(video->framerateSelectIdx());
}

// The same applies to the selected audio description. Each channel entry takes its name from
// JTChannelLayoutName, with the description as the fallback text.
void JTFormatDetail::fillAudio()
{
    ui->aSampleRateComboBox->clear();
    ui->audioChannelComboBox->clear();
    const ASAudioDescription* audio = m_preset->getAudioDes();
    if (!audio)
        return;
    for (int i = 0; i < audio->getSamplerateListMaxNum(); ++i)
        ui->aSampleRateComboBox->addItem(QString::fromUtf8(audio->getSamplerateListWith(i)->description()));
    ui->aSampleRateComboBox->setCurrentIndex(audio->samplerateSelectIdx());
    for (int i = 0; i < audio->getChannelLayoutListMaxNum(); ++i)
        ui->audioChannelComboBox->addItem(
            JTChannelLayoutName::of(audio->getChannelLayoutListWith(i)->layout(),
                                    QString::fromUtf8(audio->getChannelLayoutListWith(i)->description())));
    ui->audioChannelComboBox->setCurrentIndex(audio->channelSelectIdx());
}

// Only a JTMedia that is not open yet is asked for use(). The callback refills the tracks only
// when the dialog still shows that same source, because a later show() may have switched it.
void JTFormatDetail::openItemTracks()
{
    auto* media = dynamic_cast<JTMedia*>(m_source);
    if (!media || media->isOpen())
        return;
    m_using = media;
    media->use(this, [this, media](bool) {
        if (m_source == media)
            fillTracks();
    });
}

void JTFormatDetail::fillTracks()
{
    // The stored selection decides which entry each box shows. The boxes' own choices are written
    // back only by the activated slots.
    const ASTrackSelection& tracks = m_preset->trackSelection();
    ASIOSource* io = m_source ? m_source->ioSource() : nullptr;
    const std::vector<Track> audio = tracksOf(io, AVMEDIA_TYPE_AUDIO);
    std::vector<Track> pictures;
    for (const Track& track : tracksOf(io, AVMEDIA_TYPE_SUBTITLE)) {
        if (track.picture)
            pictures.push_back(track);
    }
    ui->audioTracksComboBox->clear();
    ui->audioTracksComboBox->addItem(tr("First"), ASTrackSelection::kFirstAudio);
    ui->audioTracksComboBox->addItem(tr("All"), ASTrackSelection::kAllAudio);
    // Picking single tracks is offered only when the source has more than one audio track.
    if (audio.size() > 1)
        ui->audioTracksComboBox->addItem(tr("Choose…"), ASTrackSelection::kChosenAudio);
    selectData(ui->audioTracksComboBox, tracks.audioTracks());

    // Blocking signals keeps the clear and the check states set here from firing itemChanged,
    // which would otherwise rewrite the stored choice.
    const QSignalBlocker blocker(ui->audioTracksListWidget);
    ui->audioTracksListWidget->clear();
    const int current = io ? io->getCurrentAudioStream() : -1;
    for (const Track& track : audio) {
        auto* item = new QListWidgetItem(track.text, ui->audioTracksListWidget);
        item->setData(Qt::UserRole, track.stream);
        // The source's current audio stream is always checked but not enabled.
        // checkedAudioTracks() skips disabled rows, so it is never passed as an extra track.
        const bool own = track.stream == current;
        item->setFlags(own ? Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(own || tracks.keepsExtraAudio(track.stream) ? Qt::Checked : Qt::Unchecked);
    }

    ui->subtitlesComboBox->clear();
    ui->subtitlesComboBox->addItem(tr("None"), ASTrackSelection::kNoSubtitles);
    ui->subtitlesComboBox->addItem(tr("Keep as text track"), ASTrackSelection::kKeepSubtitles);
    // "Burn one in" appears only when the source has a picture subtitle stream to burn.
    if (!pictures.empty())
        ui->subtitlesComboBox->addItem(tr("Burn one in"), ASTrackSelection::kBurnSubtitle);
    selectData(ui->subtitlesComboBox, tracks.subtitleTracks());
    ui->burnSubtitleComboBox->clear();
    for (const Track& track : pictures)
        ui->burnSubtitleComboBox->addItem(track.text, track.stream);
    selectData(ui->burnSubtitleComboBox, tracks.burntSubtitle());
    showTrackChoices();
}

// The list and the track to burn in only while they are what is chosen.
void JTFormatDetail::showTrackChoices()
{
    const bool choosing = ui->audioTracksComboBox->currentData().toInt() == ASTrackSelection::kChosenAudio;
    ui->audioTracksListWidget->setVisible(choosing);
    const bool burning = ui->subtitlesComboBox->currentData().toInt() == ASTrackSelection::kBurnSubtitle;
    ui->burnSubtitleComboBox->setVisible(burning);
    ui->burnSubtitleComboBoxLabel->setVisible(burning);
    // The window grows and shrinks with them, leaving no empty space.
    adjustSize();
}

// Collects the stream indices of enabled, checked rows in list order.
std::vector<int> JTFormatDetail::checkedAudioTracks() const
{
    std::vector<int> streams;
    for (int i = 0; i < ui->audioTracksListWidget->count(); ++i) {
        const QListWidgetItem* item = ui->audioTracksListWidget->item(i);
        if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked)
            streams.push_back(item->data(Qt::UserRole).toInt());
    }
    return streams;
}

// Reads the entry's data, not its position, because "Choose…" is present only for sources with
// several audio tracks. Any other value falls back to the first track.
void JTFormatDetail::on_audioTracksComboBox_activated(int index)
{
    ASTrackSelection& tracks = m_preset->trackSelection();
    switch (ui->audioTracksComboBox->itemData(index).toInt()) {
    case ASTrackSelection::kAllAudio: tracks.keepAllAudio(); break;
    case ASTrackSelection::kChosenAudio: tracks.keepChosenAudio(checkedAudioTracks()); break;
    default: tracks.keepFirstAudio(); break;
    }
    showTrackChoices();
}

// Check changes are stored only while "Choose…" is the mode. Otherwise they stay in the list until
// "Choose…" is picked, and that slot reads them then.
void JTFormatDetail::on_audioTracksListWidget_itemChanged(QListWidgetItem*)
{
    if (m_preset->trackSelection().audioTracks() == ASTrackSelection::kChosenAudio)
        m_preset->trackSelection().keepChosenAudio(checkedAudioTracks());
}

void JTFormatDetail::on_subtitlesComboBox_activated(int index)
{
    ASTrackSelection& tracks = m_preset->trackSelection();
    switch (ui->subtitlesComboBox->itemData(index).toInt()) {
    case ASTrackSelection::kKeepSubtitles: tracks.keepSubtitles(); break;
    // The burn entry exists only when the burn box has items, so its current data names a picture
    // subtitle stream.
    case ASTrackSelection::kBurnSubtitle: tracks.burnSubtitle(ui->burnSubtitleComboBox->currentData().toInt()); break;
    default: tracks.keepNoSubtitles(); break;
    }
    showTrackChoices();
}

void JTFormatDetail::on_burnSubtitleComboBox_activated(int index)
{
    m_preset->trackSelection().burnSubtitle(ui->burnSubtitleComboBox->itemData(index).toInt());
}

// Without a source both labels are hidden, because a zero rate hides the label.
void JTFormatDetail::showBitRates()
{
    showBitRate(ui->vBitRateLabel, m_source ? ASBitRatePlan::video(*m_preset, m_source) : 0);
    showBitRate(ui->aBitRateLabel, m_source ? ASBitRatePlan::audio(*m_preset, m_source) : 0);
}

void JTFormatDetail::on_okButton_clicked()
{
    // Closing first runs hideEvent, which ends the item's use before the callback. The callback is
    // copied so it stays alive even if it calls show() again and replaces m_callback.
    close();
    Callback callback = m_callback;
    if (callback && m_preset)
        callback(m_preset);
}

void JTFormatDetail::on_cancelButton_clicked() { close(); }

void JTFormatDetail::hideEvent(QHideEvent* event)
{
    // The item need not stay open for a closed dialog.
    if (m_using)
        m_using->unuse();
    m_using = nullptr;
    QDialog::hideEvent(event);
}

// A new video codec brings its own resolutions and frame rates, so both boxes are refilled from
// it.
void JTFormatDetail::on_vCodecComboBox_activated(int index)
{
    m_preset->setCurrentVideoIdx(index);
    fillVideo();
    showBitRates();
}

void JTFormatDetail::on_vQualityComboBox_activated(int index)
{
    m_preset->setVideoQuality(index);
    showBitRates();
}

void JTFormatDetail::on_vResolutionComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setResolutionSelectIdx(index);
    showBitRates();
}

void JTFormatDetail::on_vFrameRateComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setFramerateSelectIdx(index);
    showBitRates();
}

// Likewise, a new audio codec refills the sample-rate and channel boxes from its description.
void JTFormatDetail::on_aCodecComboBox_activated(int index)
{
    m_preset->setCurrentAudioIdx(index);
    fillAudio();
    showBitRates();
}

void JTFormatDetail::on_aQualityComboBox_activated(int index)
{
    m_preset->setAudioQuality(index);
    showBitRates();
}

void JTFormatDetail::on_aSampleRateComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setSamplerateListSelectIndex(index);
    showBitRates();
}

void JTFormatDetail::on_audioChannelComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setChannelLayoutListSelectIndex(index);
}

void JTFormatDetail::on_reencodeCheckBox_toggled(bool checked) { m_preset->setReencodeAlways(checked); }
