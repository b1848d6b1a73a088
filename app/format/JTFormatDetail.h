#pragma once

#include <QDialog>

#include <functional>

class ASAudioDescription;
class ASFormatDescription;
class ASTranscodingSource;
class ASVideoDescription;

namespace Ui {
class JTFormatDetailUI;
}

// Advanced settings of one preset: codec, resolution, quality and frame
// rate of the video, codec, sample rate, quality and channels of the audio,
// and whether to re-encode streams the source already has as wanted. Every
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

private:
    JTFormatDetail();
    ~JTFormatDetail() override;
    void fillVideo();
    void fillAudio();
    // "Bit rate: about 5.5 Mbit/s" under each group, for the item's source.
    void showBitRates();
    void setSource(ASTranscodingSource* source);

    Ui::JTFormatDetailUI* ui;
    ASFormatDescription* m_preset = nullptr;
    ASTranscodingSource* m_source = nullptr;
    Callback m_callback;
};
