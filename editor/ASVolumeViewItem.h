#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class ASVideoSettingVolume;

// The Volume tab: the volume slider (percent) and the fade-in and fade-out
// choices, bound to the volume model (borrowed). GUI thread.
class ASVolumeViewItem : public QWidget {
    Q_OBJECT
public:
    // Fade lengths offered: value 0 … kFadeChoices − 1 (a fade lasts value + 1 s).
    static constexpr int kFadeChoices = 10;

    explicit ASVolumeViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingVolume* model);
    void reload();
    void retranslateUi();
    QSlider* volumeSlider() const { return m_volume; }
    QCheckBox* fadeInBox() const { return m_fadeIn; }
    QCheckBox* fadeOutBox() const { return m_fadeOut; }
    QComboBox* fadeInLength() const { return m_fadeInLength; }
    QComboBox* fadeOutLength() const { return m_fadeOutLength; }

signals:
    // The player's volume follows the slider.
    void volumeChanged(int percent);

private:
    ASVideoSettingVolume* m_model = nullptr;
    QLabel* m_volumeTitle;
    QSlider* m_volume;
    QLabel* m_volumeValue;
    QCheckBox* m_fadeIn;
    QComboBox* m_fadeInLength;
    QCheckBox* m_fadeOut;
    QComboBox* m_fadeOutLength;
};
