#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class ASVideoSettingWaterMark;

// The WaterMark tab: none / text / image, the text with its font and colour,
// the image chooser, the transparency slider and "Apply to all", bound to the
// watermark model (borrowed). The text kind is drawn into
// "wartermarkText.png" in the work folder. GUI thread.
class ASWaterMarkViewItem : public QWidget {
    Q_OBJECT
public:
    explicit ASWaterMarkViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingWaterMark* model);
    // Folder of the text picture.
    void setWorkFolder(const QString& folder) { m_workFolder = folder; }
    // The picture the overlay lies on, for placing new rectangles inside it.
    void setPictureSize(const QSize& size) { m_pictureSize = size; }
    void reload();
    void retranslateUi();

    // The actions behind the controls, for the dialogs' results.
    void chooseNone();
    // Draws `text` (font description and colour name as stored) and selects
    // the text kind. False when the picture cannot be drawn.
    bool applyText(const QString& text);
    // Selects the image kind with the picture at `path`. False when it is
    // not a readable image.
    bool chooseImage(const QString& path);
    void setFontDescription(const QString& font);
    void setColorName(const QString& color);

    QSlider* transparencySlider() const { return m_transparency; }
    QLineEdit* textEdit() const { return m_text; }

signals:
    // The overlay rectangle or its visibility changed.
    void overlayChanged();
    void applyToAllRequested();

private:
    void kindClicked(int id);
    void pickFont();
    void pickColor();
    void pickImage();
    void placeRect(const QSize& size);
    void showColor();

    ASVideoSettingWaterMark* m_model = nullptr;
    QString m_workFolder;
    QSize m_pictureSize;
    QButtonGroup* m_kinds;
    QRadioButton* m_none;
    QRadioButton* m_textKind;
    QRadioButton* m_imageKind;
    QLineEdit* m_text;
    QPushButton* m_font;
    QPushButton* m_color;
    QPushButton* m_image;
    QLabel* m_imagePath;
    QLabel* m_transparencyTitle;
    QSlider* m_transparency;
    QPushButton* m_applyAll;
};
