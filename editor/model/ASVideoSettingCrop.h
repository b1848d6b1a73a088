#pragma once

#include <QString>

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASCropParameter;

// Crop ratio choices of the crop item.
enum ASCrop_Ratio : int32_t {
    ASCrop_RatioKeep = 0,
    ASCrop_Ratio16_9 = 1,
    ASCrop_Ratio4_3 = 2,
    ASCrop_RatioFree = 3,
};

// The crop rectangle inside the full picture, in display pixels, with the top
// measured from the bottom edge. One crop step (filter type 8).
class ASVideoSettingCrop : public ASVideoSettingsItem {
public:
    ASVideoSettingCrop();
    ~ASVideoSettingCrop() override;

    void setEnableCrop(bool enable);
    bool enableCrop() const;
    // Fits the frame to the ratio and updates the graph (type 8).
    void setCropRatio(int32_t ratio);
    int32_t cropRatio() const;
    // Stored only when the frame stays inside the picture.
    void setFrameLeft(int32_t left);
    void setFrameTop(int32_t top);
    // Ignored beyond the picture; the other side follows the ratio.
    void setFrameWidth(int32_t width);
    void setFrameHeight(int32_t height);
    int32_t frameLeft() const;
    int32_t frameTop() const;
    int32_t frameWidth() const;
    int32_t frameHeight() const;
    // The full picture; the frame becomes the whole of that side.
    void setSizeWidth(int32_t width);
    void setSizeHeight(int32_t height);
    int32_t sizeWidth() const;
    int32_t sizeHeight() const;
    // Display width / stored width; a value <= 0 counts as 1.
    void setPixRatio(float ratio);
    float pixRatio() const;
    // Whole picture, ratio kept.
    void resetToDefault();
    // "WxH" of the picture size.
    QString origSize() const;

    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    float effectivePixRatio() const;
    void clampOrigin(int32_t width, int32_t height);

    int32_t m_frameLeft = 0;
    int32_t m_frameTop = 0;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_sizeWidth = 0;
    int32_t m_sizeHeight = 0;
    bool m_enableCrop = false;
    float m_pixRatio = 0.0f;
    int32_t m_cropRatio = ASCrop_RatioKeep;
    ASCropParameter* m_cropParameter = nullptr;
};
