#pragma once

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASFlipHFilterParameter;
class ASFlipVFilterParameter;
class ASRotateFilterParameter;

// Rotation by a multiple of 90 degrees and the two flips: a rotate step
// (type 4), a vertical flip (7) and a horizontal flip (6), in that order.
class ASVideoSettingRotate : public ASVideoSettingsItem {
public:
    ASVideoSettingRotate();
    ~ASVideoSettingRotate() override;

    // Updates the graph with type 4. Values are taken modulo 360 and
    // rounded down to a multiple of 90.
    void setDegrees(int32_t degrees);
    int32_t degrees() const;
    void setHFlip(bool flip);
    void setVFlip(bool flip);
    bool hFlip() const;
    bool vFlip() const;
    // The picture size the rotate step turns (no graph update).
    void setWidth(int32_t width);
    void setHeight(int32_t height);
    int32_t width() const;
    int32_t height() const;
    // No rotation, no flips; updates with type 7.
    void resetToDefault();

    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    int32_t m_width = 200;
    int32_t m_height = 100;
    int32_t m_degrees = 0;
    bool m_vFlip = false;
    bool m_hFlip = false;
    ASRotateFilterParameter* m_rotateParameter = nullptr;
    ASFlipVFilterParameter* m_flipVParameter = nullptr;
    ASFlipHFilterParameter* m_flipHParameter = nullptr;
};
