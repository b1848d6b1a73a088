/*
 * Mirrors a watermark model's frame, kept in picture coordinates, as a draggable rectangle scaled
 * by the base view's scale(), and writes a dragged rectangle back divided by the same factor.
 */
#include "ASWaterMarkView.h"

#include <cmath>

#include "ASVideoSettingWaterMark.h"

ASWaterMarkView::ASWaterMarkView(QWidget* parent) : ASDragRectView(parent) {}

void ASWaterMarkView::setModel(ASVideoSettingWaterMark* model)
{
    m_model = model;
    reloadFromModel();
}

void ASWaterMarkView::reloadFromModel()
{
    if (!m_model)
        return;
    const QRect frame = m_model->imageFrame();
    const double s = scale();
    // Each side is rounded separately: at scale 0.5, a frame x of 101 becomes 50.5 and then 51.
    setRect(QRect(int(std::lround(frame.x() * s)), int(std::lround(frame.y() * s)),
                  int(std::lround(frame.width() * s)), int(std::lround(frame.height() * s))));
    // Kind 0 hides the rectangle even while the watermark is enabled.
    setVisible(m_model->enableWaterMark() && m_model->imageWaterMark() != 0);
}

void ASWaterMarkView::rectDidChange()
{
    if (!m_model)
        return;
    const QRect r = rect();
    const double s = scale();
    m_model->imageFrameChange(QRect(int(std::lround(r.x() / s)), int(std::lround(r.y() / s)), int(std::lround(r.width() / s)),
                                    int(std::lround(r.height() / s))));
}

QColor ASWaterMarkView::frameColor() const
{
    return QColor(219, 140, 0);
}
