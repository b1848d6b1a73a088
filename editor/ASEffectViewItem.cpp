/*
 * Builds the Effects tab as a grid of rows driven by the kRanges table, plus the deinterlace box
 * and the Reset and Apply-to-all buttons. Each row has a title, a slider and a value label. The
 * model is borrowed and may be null, and every handler checks for that. reload() copies the model
 * into the widgets with signals blocked, while sliderMoved() and the check box push user changes
 * back, so updates from the model never echo back into it.
 */
#include "ASEffectViewItem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "ASVideoSettingEffect.h"

namespace {

// Object name and slider bounds of one row, looked up by the row's index in the Slider enum.
struct SliderRange {
    const char* name;
    int minimum;
    int maximum;
};

// The order must match the Slider enum, because row i of the grid takes entry i.
const SliderRange kRanges[ASEffectViewItem::SliderCount] = {
    {"brightnessSlider", -100, 100}, {"contrastSlider", 0, 1000},       {"saturationSlider", 0, 300},
    {"tintSlider", -1500, 1500},     {"temperatureSlider", -1000, 1000},
};

} // namespace

ASEffectViewItem::ASEffectViewItem(QWidget* parent)
    : QWidget(parent), m_deinterlace(new QCheckBox(this)), m_reset(new QPushButton(this)),
      m_applyAll(new QPushButton(this))
{
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < SliderCount; ++i) {
        m_titles[i] = new QLabel(this);
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_sliders[i]->setObjectName(QString::fromLatin1(kRanges[i].name));
        m_sliders[i]->setRange(kRanges[i].minimum, kRanges[i].maximum);
        m_values[i] = new QLabel(this);
        m_values[i]->setMinimumWidth(40);
        grid->addWidget(m_titles[i], i, 0);
        grid->addWidget(m_sliders[i], i, 1);
        grid->addWidget(m_values[i], i, 2);
        // i is captured by value, so each slider reports its own row to sliderMoved().
        connect(m_sliders[i], &QSlider::valueChanged, this, [this, i](int value) { sliderMoved(i, value); });
    }
    m_deinterlace->setObjectName(QStringLiteral("deinterlaceBox"));
    grid->addWidget(m_deinterlace, SliderCount, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    buttons->addWidget(m_applyAll);
    grid->addLayout(buttons, SliderCount + 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    connect(m_deinterlace, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setDeinterlace(on);
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_model) {
            m_model->resetAction();
            // Reset changes the model without going through the widgets, so reload() is needed to
            // show the restored values.
            reload();
        }
    });
    connect(m_applyAll, &QPushButton::clicked, this, &ASEffectViewItem::applyToAllRequested);
    retranslateUi();
}

void ASEffectViewItem::setModel(ASVideoSettingEffect* model)
{
    m_model = model;
    reload();
}

void ASEffectViewItem::reload()
{
    if (!m_model)
        return;
    // The values are read in Slider order: the Tint row shows sharp() and the Temperature row
    // shows hue(), matching the setters in sliderMoved().
    const int values[SliderCount] = {m_model->brightness(), m_model->contrast(), m_model->saturation(),
                                     m_model->sharp(), m_model->hue()};
    for (int i = 0; i < SliderCount; ++i) {
        // Blocking valueChanged stops setValue from calling sliderMoved() and writing the same
        // value back to the model. For the same reason the value label is set here by hand.
        const QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(values[i]);
        m_values[i]->setNum(values[i]);
    }
    const QSignalBlocker block(m_deinterlace);
    m_deinterlace->setChecked(m_model->deinterlace());
}

void ASEffectViewItem::retranslateUi()
{
    m_titles[Brightness]->setText(tr("Brightness"));
    m_titles[Contrast]->setText(tr("Contrast"));
    m_titles[Saturation]->setText(tr("Saturation"));
    m_titles[Tint]->setText(tr("Tint"));
    m_titles[Temperature]->setText(tr("Temperature"));
    m_deinterlace->setText(tr("Enable Deinterlacing"));
    m_reset->setText(tr("Reset"));
    m_applyAll->setText(tr("Apply to all"));
}

void ASEffectViewItem::sliderMoved(int which, int value)
{
    m_values[which]->setNum(value);
    if (!m_model)
        return;
    switch (which) {
    case Brightness: m_model->setBrightness(value); break;
    case Contrast: m_model->setContrast(value); break;
    case Saturation: m_model->setSaturation(value); break;
    case Tint: m_model->setSharp(value); break;
    case Temperature: m_model->setHue(value); break;
    default: break;
    }
}
