/*
 * Builds the Rotate tab: four buttons wired to turn and flip slots that read the borrowed rotate
 * model, write the new state back and emit rotationChanged(). Each slot does nothing while no
 * model is set. setModel() only stores the pointer, because the buttons show no state.
 */
#include "ASRotateViewItem.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "ASVideoSettingRotate.h"

ASRotateViewItem::ASRotateViewItem(QWidget* parent)
    : QWidget(parent), m_left(new QPushButton(this)), m_right(new QPushButton(this)), m_flipH(new QPushButton(this)),
      m_flipV(new QPushButton(this))
{
    m_left->setObjectName(QStringLiteral("rotateLeftButton"));
    m_right->setObjectName(QStringLiteral("rotateRightButton"));
    m_flipH->setObjectName(QStringLiteral("flipHButton"));
    m_flipV->setObjectName(QStringLiteral("flipVButton"));
    auto* row = new QHBoxLayout(this);
    for (QPushButton* b : {m_left, m_right, m_flipH, m_flipV}) {
        b->setMinimumSize(110, 40);
        row->addWidget(b);
    }
    row->addStretch(1);
    connect(m_left, &QPushButton::clicked, this, &ASRotateViewItem::rotateLeft);
    connect(m_right, &QPushButton::clicked, this, &ASRotateViewItem::rotateRight);
    connect(m_flipH, &QPushButton::clicked, this, &ASRotateViewItem::flipHorizontal);
    connect(m_flipV, &QPushButton::clicked, this, &ASRotateViewItem::flipVertical);
    retranslateUi();
}

void ASRotateViewItem::setModel(ASVideoSettingRotate* model)
{
    m_model = model;
}

void ASRotateViewItem::retranslateUi()
{
    m_left->setText(tr("Rotate-L"));
    m_right->setText(tr("Rotate-R"));
    m_flipH->setText(tr("Flip-H"));
    m_flipV->setText(tr("Flip-V"));
}

int ASRotateViewItem::rotatedLeft(int degrees)
{
    // 0 wraps to 270 directly instead of going negative; any other value has 90 subtracted, so 90
    // gives 0 and 270 gives 180.
    return (degrees == 0 ? 270 : degrees - 90) % 360;
}

int ASRotateViewItem::rotatedRight(int degrees)
{
    // The modulo wraps a full turn, so 270 gives 0.
    return (degrees + 90) % 360;
}

void ASRotateViewItem::rotateLeft()
{
    if (!m_model)
        return;
    m_model->setDegrees(rotatedLeft(m_model->degrees()));
    emit rotationChanged();
}

void ASRotateViewItem::rotateRight()
{
    if (!m_model)
        return;
    m_model->setDegrees(rotatedRight(m_model->degrees()));
    emit rotationChanged();
}

void ASRotateViewItem::flipHorizontal()
{
    if (!m_model)
        return;
    // Flips toggle the current state, so two presses restore the picture.
    m_model->setHFlip(!m_model->hFlip());
    emit rotationChanged();
}

void ASRotateViewItem::flipVertical()
{
    if (!m_model)
        return;
    m_model->setVFlip(!m_model->vFlip());
    emit rotationChanged();
}
