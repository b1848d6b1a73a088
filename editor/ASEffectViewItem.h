#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class ASVideoSettingEffect;

// The Effects tab: brightness, contrast, saturation, tint (sharpness) and
// temperature (hue) sliders, deinterlacing, Reset and "Apply to all", bound
// to the effect model (borrowed). GUI thread.
class ASEffectViewItem : public QWidget {
    Q_OBJECT
public:
    enum Slider { Brightness, Contrast, Saturation, Tint, Temperature, SliderCount };

    explicit ASEffectViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingEffect* model);
    void reload();
    void retranslateUi();
    QSlider* slider(Slider which) const { return m_sliders[which]; }
    QCheckBox* deinterlaceBox() const { return m_deinterlace; }
    QPushButton* resetButton() const { return m_reset; }

signals:
    void applyToAllRequested();

private:
    void sliderMoved(int which, int value);

    ASVideoSettingEffect* m_model = nullptr;
    QLabel* m_titles[SliderCount];
    QSlider* m_sliders[SliderCount];
    QLabel* m_values[SliderCount];
    QCheckBox* m_deinterlace;
    QPushButton* m_reset;
    QPushButton* m_applyAll;
};
