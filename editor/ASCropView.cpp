/*
 * Binds the drag overlay to a crop model, converting between overlay pixels and picture pixels
 * with scale(). reloadFromModel pushes the model's ratio rule and frame into the overlay. After
 * each drag, rectDidChange writes the frame back and emits cropModelChanged.
 */
#include "ASCropView.h"

#include <cmath>

#include "ASVideoSettingCrop.h"

ASCropView::ASCropView(QWidget* parent) : ASDragRectView(parent) {}

void ASCropView::setModel(ASVideoSettingCrop* model)
{
    m_model = model;
    reloadFromModel();
}

void ASCropView::reloadFromModel()
{
    if (!m_model)
        return;
    switch (m_model->cropRatio()) {
    case 0:
        // A zero source height leaves the ratio free instead of dividing by zero.
        setRatio(m_model->sizeHeight() > 0 ? double(m_model->sizeWidth()) / m_model->sizeHeight() : 0);
        break;
    case 1: setRatio(16.0 / 9.0); break;
    case 2: setRatio(4.0 / 3.0); break;
    default: setRatio(0); break;
    }
    const double s = scale();
    const int w = int(std::lround(m_model->frameWidth() * s));
    const int h = int(std::lround(m_model->frameHeight() * s));
    const int x = int(std::lround(m_model->frameLeft() * s));
    // The model's top counts from the picture's bottom: with overlay height 360, scale 0.5,
    // frameTop 100 and frameHeight 200, h is 100 and y is 360 - 50 - 100 = 210.
    const int y = height() - int(std::lround(m_model->frameTop() * s)) - h;
    setRect(QRect(x, y, w, h));
}

void ASCropView::rectDidChange()
{
    if (!m_model)
        return;
    const QRect r = rect();
    const double s = scale();
    m_model->setFrameHeight(int(std::lround(r.height() / s)));
    m_model->setFrameWidth(int(std::lround(r.width() / s)));
    m_model->setFrameLeft(int(std::lround(r.x() / s)));
    m_model->setFrameTop(int(std::lround((height() - r.y() - r.height()) / s)));
    // Only a ratio or enable change rebuilds the graph.
    m_model->setEnableCrop(true);
    emit cropModelChanged();
}
