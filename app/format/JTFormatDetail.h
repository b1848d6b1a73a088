#pragma once

#include <QDialog>

#include <QPointer>

#include <functional>
#include <vector>

class ASAudioDescription;
class ASFormatDescription;
class ASTranscodingSource;
class ASVideoDescription;
class JTMedia;
class QListWidgetItem;

namespace Ui {
class JTFormatDetailUI;
}

// Advanced settings of one preset: codec, resolution, quality and frame
// rate of the video, codec, sample rate, quality and channels of the audio,
// the audio and subtitle tracks the output keeps, and whether to re-encode
// streams the source already has as wanted. Choosing single audio tracks
// and burning a subtitle in are offered for an item (its source given):
// its audio tracks are listed with language, codec and channels, its own
// track checked for good. Every
// box writes straight into an owned copy; OK hands the copy to the callback
// (borrowed for the call), Cancel only closes. With the item's source the
// bit rates the conversion will use are shown under each group. GUI thread
// only.
class JTFormatDetail : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(ASFormatDescription*)>;
    static JTFormatDetail* instance();

    // Copies `preset` (borrowed) and shows the dialog over the main window.
    // `source` (retained while the dialog keeps it; may be null) is the
    // item's, whose bit rates the dialog shows.
    void show(const ASFormatDescription* preset, Callback callback, ASTranscodingSource* source = nullptr);
    // Borrowed; null before the first show.
    ASFormatDescription* editedPreset() const { return m_preset; }

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();
    void on_vCodecComboBox_activated(int index);
    void on_vQualityComboBox_activated(int index);
    void on_vResolutionComboBox_activated(int index);
    void on_vFrameRateComboBox_activated(int index);
    void on_aCodecComboBox_activated(int index);
    void on_aQualityComboBox_activated(int index);
    void on_aSampleRateComboBox_activated(int index);
    void on_audioChannelComboBox_activated(int index);
    void on_reencodeCheckBox_toggled(bool checked);
    void on_audioTracksComboBox_activated(int index);
    void on_audioTracksListWidget_itemChanged(QListWidgetItem* item);
    void on_subtitlesComboBox_activated(int index);
    void on_burnSubtitleComboBox_activated(int index);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    JTFormatDetail();
    ~JTFormatDetail() override;
    void fillVideo();
    void fillAudio();
    // "Bit rate: about 5.5 Mbit/s" under each group, for the item's source.
    void showBitRates();
    void setSource(ASTranscodingSource* source);
    // The item's tracks, once its source is open (an item opens it on a
    // worker when asked).
    void openItemTracks();
    void fillTracks();
    void showTrackChoices();
    std::vector<int> checkedAudioTracks() const;

    Ui::JTFormatDetailUI* ui;
    ASFormatDescription* m_preset = nullptr;
    ASTranscodingSource* m_source = nullptr;
    // The item opened for its tracks; ended with unuse().
    QPointer<JTMedia> m_using;
    Callback m_callback;
};
