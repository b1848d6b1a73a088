/*
 * Edits the crop model through a ratio combo box and four spin boxes, and reports changes so the
 * overlay can follow. Every edit writes one value into the model, enables cropping and calls
 * reload. reload copies the model back into all fields under signal blockers and m_loading, so the
 * refresh does not set off further edits. What the fields show therefore always comes from the
 * model, including any capping done on the way in.
 */
#include "ASCropViewItem.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

#include "ASVideoSettingCrop.h"

ASCropViewItem::ASCropViewItem(QWidget* parent)
    : QWidget(parent), m_origTitle(new QLabel(this)), m_orig(new QLabel(this)), m_ratioTitle(new QLabel(this)),
      m_ratio(new QComboBox(this)), m_sizeTitle(new QLabel(this)), m_leftTitle(new QLabel(this)),
      m_topTitle(new QLabel(this)), m_widthTitle(new QLabel(this)), m_heightTitle(new QLabel(this)),
      m_left(new QSpinBox(this)), m_top(new QSpinBox(this)), m_width(new QSpinBox(this)),
      m_height(new QSpinBox(this)), m_reset(new QPushButton(this))
{
    m_ratio->setObjectName(QStringLiteral("ratioBox"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    // Four empty entries whose indices match the model's ratio values 0 to 2, plus 3 for any
    // other; retranslateUi fills their text.
    m_ratio->addItems({QString(), QString(), QString(), QString()});
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_origTitle, 0, 0);
    grid->addWidget(m_orig, 0, 1, 1, 3);
    grid->addWidget(m_ratioTitle, 1, 0);
    grid->addWidget(m_ratio, 1, 1, 1, 3);
    grid->addWidget(m_sizeTitle, 2, 0);
    grid->addWidget(m_leftTitle, 2, 1);
    grid->addWidget(m_left, 2, 2);
    grid->addWidget(m_topTitle, 2, 3);
    grid->addWidget(m_top, 2, 4);
    grid->addWidget(m_widthTitle, 3, 1);
    grid->addWidget(m_width, 3, 2);
    grid->addWidget(m_heightTitle, 3, 3);
    grid->addWidget(m_height, 3, 4);
    grid->addWidget(m_reset, 4, 4);
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);
    connect(m_ratio, &QComboBox::currentIndexChanged, this, &ASCropViewItem::ratioPicked);
    connect(m_width, &QSpinBox::valueChanged, this, &ASCropViewItem::widthEdited);
    connect(m_height, &QSpinBox::valueChanged, this, &ASCropViewItem::heightEdited);
    connect(m_left, &QSpinBox::valueChanged, this, &ASCropViewItem::leftEdited);
    connect(m_top, &QSpinBox::valueChanged, this, &ASCropViewItem::topEdited);
    connect(m_reset, &QPushButton::clicked, this, &ASCropViewItem::resetPressed);
    retranslateUi();
}

void ASCropViewItem::setModel(ASVideoSettingCrop* model)
{
    m_model = model;
    reload();
}

void ASCropViewItem::reload()
{
    if (!m_model)
        return;
    m_loading = true;
    // The blockers keep setRange and setValue from reaching the edit slots, and m_loading makes
    // those slots return early as a second guard.
    const QSignalBlocker b1(m_ratio), b2(m_left), b3(m_top), b4(m_width), b5(m_height);
    m_orig->setText(m_model->origSize());
    const int ratio = m_model->cropRatio();
    m_ratio->setCurrentIndex(ratio >= 0 && ratio <= 2 ? ratio : 3);
    const int sw = m_model->sizeWidth();
    const int sh = m_model->sizeHeight();
    // The lower bound drops below kMinimumSize for small sources so the range stays non-empty, and
    // max(0, ...) keeps a negative size from giving a negative upper bound.
    m_width->setRange(std::min(kMinimumSize, sw), std::max(0, sw));
    m_height->setRange(std::min(kMinimumSize, sh), std::max(0, sh));
    m_left->setRange(0, std::max(0, sw));
    m_top->setRange(0, std::max(0, sh));
    m_width->setValue(m_model->frameWidth());
    m_height->setValue(m_model->frameHeight());
    m_left->setValue(m_model->frameLeft());
    m_top->setValue(m_model->frameTop());
    m_loading = false;
}

void ASCropViewItem::retranslateUi()
{
    m_origTitle->setText(tr("Original Size:"));
    m_ratioTitle->setText(tr("Aspect Ratio:"));
    m_ratio->setItemText(0, tr("Keep Original Ratio"));
    m_ratio->setItemText(1, tr("16:9"));
    m_ratio->setItemText(2, tr("4:3"));
    m_ratio->setItemText(3, tr("Any"));
    m_sizeTitle->setText(tr("Crop Size:"));
    m_leftTitle->setText(tr("Left"));
    m_topTitle->setText(tr("Top"));
    m_widthTitle->setText(tr("Width"));
    m_heightTitle->setText(tr("Height"));
    m_reset->setText(tr("Reset"));
}

void ASCropViewItem::ratioPicked(int index)
{
    if (m_loading || !m_model)
        return;
    // The combo index is stored as the ratio value directly; reload maps values outside 0 to 2
    // back to the Any entry.
    m_model->setCropRatio(index);
    reload();
    emit ratioChanged();
}

void ASCropViewItem::widthEdited(int value)
{
    if (m_loading || !m_model)
        return;
    // Caps the width so the right edge stays inside the source: with source width 1920 and left
    // 1000, typing 1200 stores 920.
    m_model->setFrameWidth(std::min(value, m_model->sizeWidth() - m_model->frameLeft()));
    changed();
}

void ASCropViewItem::heightEdited(int value)
{
    if (m_loading || !m_model)
        return;
    m_model->setFrameHeight(std::min(value, m_model->sizeHeight() - m_model->frameTop()));
    changed();
}

void ASCropViewItem::leftEdited(int value)
{
    if (m_loading || !m_model)
        return;
    m_model->setFrameLeft(value);
    changed();
}

void ASCropViewItem::topEdited(int value)
{
    if (m_loading || !m_model)
        return;
    m_model->setFrameTop(value);
    changed();
}

void ASCropViewItem::resetPressed()
{
    if (!m_model)
        return;
    m_model->resetToDefault();
    // Reset enables cropping just as a field edit does.
    m_model->setEnableCrop(true);
    reload();
    emit cropChanged();
}

void ASCropViewItem::changed()
{
    // Every field edit enables cropping, then reload shows any value that the model or the width
    // and height caps changed.
    m_model->setEnableCrop(true);
    reload();
    emit cropChanged();
}
