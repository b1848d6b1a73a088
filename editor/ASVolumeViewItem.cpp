/*
 * Builds the Volume tab's grid and wires each control straight to the bound model. Moving the
 * slider, ticking a fade box or choosing a fade length writes the model at once, and the slider
 * also emits volumeChanged. reload goes the other way, copying the model into the controls, and
 * setModel binds a model and then reloads. Until a model is set, the controls change only
 * themselves and the value label.
 */
#include "ASVolumeViewItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "ASVideoSettingVolume.h"

ASVolumeViewItem::ASVolumeViewItem(QWidget* parent)
    : QWidget(parent), m_volumeTitle(new QLabel(this)), m_volume(new QSlider(Qt::Horizontal, this)),
      m_volumeValue(new QLabel(this)), m_fadeIn(new QCheckBox(this)), m_fadeInLength(new QComboBox(this)),
      m_fadeOut(new QCheckBox(this)), m_fadeOutLength(new QComboBox(this))
{
    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    // Volume percent runs from 0 to 199 and starts at 100 until a model is loaded.
    m_volume->setRange(0, 199);
    m_volume->setValue(100);
    m_volumeValue->setNum(100);
    // Both fade lists get kFadeChoices blank entries, which retranslateUi then names; index 1 is
    // chosen at first.
    for (QComboBox* box : {m_fadeInLength, m_fadeOutLength}) {
        for (int i = 0; i < kFadeChoices; ++i)
            box->addItem(QString());
        box->setCurrentIndex(1);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_volumeTitle, 0, 0);
    grid->addWidget(m_volume, 0, 1);
    grid->addWidget(m_volumeValue, 0, 2);
    grid->addWidget(m_fadeIn, 1, 0);
    grid->addWidget(m_fadeInLength, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_fadeOut, 2, 0);
    grid->addWidget(m_fadeOutLength, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        m_volumeValue->setNum(value);
        if (m_model)
            m_model->setVolumeValue(float(value));
        emit volumeChanged(value);
    });
    connect(m_fadeIn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setEnableFadeIn(on);
    });
    connect(m_fadeOut, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setEnableFadeOut(on);
    });
    connect(m_fadeInLength, &QComboBox::currentIndexChanged, this, [this](int index) {
        // −1 arrives when the list has no current item, and it is not passed on.
        if (m_model && index >= 0)
            m_model->setFadeInValue(index);
    });
    connect(m_fadeOutLength, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_model && index >= 0)
            m_model->setFadeOutValue(index);
    });
    retranslateUi();
}

void ASVolumeViewItem::setModel(ASVideoSettingVolume* model)
{
    m_model = model;
    reload();
}

void ASVolumeViewItem::reload()
{
    if (!m_model)
        return;
    // Signals are blocked so that copying the model in neither writes it back nor emits
    // volumeChanged; that is also why the value label is set by hand below.
    const QSignalBlocker b1(m_volume), b2(m_fadeIn), b3(m_fadeOut), b4(m_fadeInLength), b5(m_fadeOutLength);
    m_volume->setValue(int(m_model->volumeValue()));
    m_volumeValue->setNum(int(m_model->volumeValue()));
    m_fadeIn->setChecked(m_model->enableFadeIn());
    m_fadeOut->setChecked(m_model->enableFadeOut());
    // A stored length outside the list is clamped: 15 selects index 9 and −2 selects index 0.
    m_fadeInLength->setCurrentIndex(std::clamp(m_model->fadeInValue(), 0, kFadeChoices - 1));
    m_fadeOutLength->setCurrentIndex(std::clamp(m_model->fadeOutValue(), 0, kFadeChoices - 1));
}

void ASVolumeViewItem::retranslateUi()
{
    m_volumeTitle->setText(tr("Volume"));
    m_fadeIn->setText(tr("Fade In:"));
    m_fadeOut->setText(tr("Fade Out:"));
    for (QComboBox* box : {m_fadeInLength, m_fadeOutLength}) {
        for (int i = 0; i < kFadeChoices; ++i)
            box->setItemText(i, tr("%1 s").arg(i + 1));
    }
}
