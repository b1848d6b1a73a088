#pragma once

#include "ASDragRectView.h"

class ASVideoSettingWaterMark;

// The watermark rectangle over the output picture, bound to a watermark
// model (borrowed). Shown only while the watermark is enabled.
class ASWaterMarkView : public ASDragRectView {
    Q_OBJECT
public:
    explicit ASWaterMarkView(QWidget* parent = nullptr);

    void setModel(ASVideoSettingWaterMark* model);
    ASVideoSettingWaterMark* model() const { return m_model; }
    // The pixel ratio of the picture (display width / stored width).
    void setPixRatio(float ratio) { m_pixRatio = ratio > 0 ? ratio : 1.0f; }
    // Takes the rectangle from the model and shows the overlay while the
    // watermark is enabled.
    void reloadFromModel();

protected:
    void rectDidChange() override;
    QColor frameColor() const override;

private:
    ASVideoSettingWaterMark* m_model = nullptr;
    float m_pixRatio = 1.0f;
};
