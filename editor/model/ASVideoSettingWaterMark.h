#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

#include "ASVideoSettingsItem.h"

class ASOverlayParameter;

// Watermark kinds.
enum ASWaterMarkKind : int32_t {
    ASWaterMarkNone = 0,
    ASWaterMarkText = 1,
    ASWaterMarkImage = 2,
};

// A text (drawn into a PNG beforehand) or image watermark overlaid at a
// rectangle of the picture with an opacity in percent. One overlay step
// (type 17) while a kind is chosen and the watermark is enabled.
class ASVideoSettingWaterMark : public ASVideoSettingsItem {
public:
    ASVideoSettingWaterMark();
    ~ASVideoSettingWaterMark() override;

    // Each updates the graph with type 17 unless said otherwise.
    void setEnableWaterMark(bool enable);
    void setImageWaterMark(int32_t kind);
    // Image of kind 2 (also kept as the real path). No update.
    void setImagePath(const QString& path);
    void setImageRealPath(const QString& path);
    // Picture of the text; selects the text kind and enables the watermark.
    void setTextImagePath(const QString& path);
    // No update.
    void setTextString(const QString& text);
    void setFontStr(const QString& font);
    void setColorStr(const QString& color);
    // Percent of opacity (the editor's slider goes to 110).
    void setTransparency(int32_t percent);
    // The overlay rectangle in picture pixels.
    void imageFrameChange(const QRect& rect);
    // The size of the picture the rectangle refers to (no update).
    void setOrigFrameSize(int32_t width, int32_t height);

    bool enableWaterMark() const;
    int32_t imageWaterMark() const;
    QString imagePath() const;
    QString imageRealPath() const;
    QString textImagePath() const;
    QString textString() const;
    QString fontStr() const;
    QString colorStr() const;
    int32_t transparency() const;
    QRect imageFrame() const;
    int32_t origFrameWidth() const;
    int32_t origFrameHeight() const;

    // Copies rectangle, transparency, the six texts, kind and enable flag of
    // `other`, without an update.
    void copyMarkVob(const ASVideoSettingWaterMark* other);

    // One overlay step of the picture, given to FFmpeg as a local file; none,
    // with the stepProblem(), when the picture is no regular local file that
    // decodes or the rectangle is empty or huge.
    std::vector<ASFilterParameter*> filterArr() override;
    QString editName() const override;

    bool readFromStorage(ASStorage* storage, int index) override;
    void writeToStorage(ASStorage* storage, int index) override;

private:
    // Why the picture cannot be overlaid; else empty, with its resolved path.
    QString pictureProblem(QString* path) const;

    int32_t m_imagex = 100;
    int32_t m_imagey = 200;
    int32_t m_imageWidth = 1380;
    int32_t m_imageHeight = 300;
    int32_t m_origFrameWidth = 0;
    int32_t m_origFrameHeight = 0;
    int32_t m_transparency = 50;
    QString m_imagePath;
    QString m_imageRealPath;
    QString m_textImagePath;
    QString m_textString = QStringLiteral("Sample Text");
    QString m_fontStr;
    QString m_colorStr;
    int32_t m_imageWaterMark = ASWaterMarkNone;
    bool m_enableWaterMark = false;
    QImage m_image;
    ASOverlayParameter* m_overlayParameter = nullptr;
};
