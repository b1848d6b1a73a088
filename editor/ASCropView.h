#pragma once

#include "ASDragRectView.h"

class ASVideoSettingCrop;

// The crop rectangle over the original picture, bound to a crop model
// (borrowed). The model measures the top from the picture's bottom edge.
class ASCropView : public ASDragRectView {
    Q_OBJECT
public:
    explicit ASCropView(QWidget* parent = nullptr);

    void setModel(ASVideoSettingCrop* model);
    ASVideoSettingCrop* model() const { return m_model; }
    // Takes the rectangle and the ratio rule from the model.
    void reloadFromModel();

signals:
    // The model was changed by a drag: the crop tab refreshes its fields.
    void cropModelChanged();

protected:
    void rectDidChange() override;

private:
    ASVideoSettingCrop* m_model = nullptr;
};
