/*
 * Runs the WaterMark tab. Each control's action writes the bound model first; reload then copies
 * the model back into the controls, and overlayChanged tells the overlay to follow. Radio ids 0, 1
 * and 2 match the model's kinds none, text and image. The text kind is drawn to a picture file in
 * the work folder, and the image kind reads the chosen file's size. Either size becomes the new
 * rectangle through placeRect, kept inside the picture size when one is known.
 */
#include "ASWaterMarkViewItem.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

#include "ASVideoSettingWaterMark.h"
#include "ASWaterMarkTextImage.h"

ASWaterMarkViewItem::ASWaterMarkViewItem(QWidget* parent)
    : QWidget(parent), m_kinds(new QButtonGroup(this)), m_none(new QRadioButton(this)),
      m_textKind(new QRadioButton(this)), m_imageKind(new QRadioButton(this)), m_text(new QLineEdit(this)),
      m_font(new QPushButton(this)), m_color(new QPushButton(this)), m_image(new QPushButton(this)),
      m_imagePath(new QLabel(this)), m_transparencyTitle(new QLabel(this)), m_transparency(new QSlider(Qt::Horizontal, this)),
      m_applyAll(new QPushButton(this))
{
    // These ids are the kind numbers that kindClicked and reload compare against.
    m_kinds->addButton(m_none, 0);
    m_kinds->addButton(m_textKind, 1);
    m_kinds->addButton(m_imageKind, 2);
    m_none->setChecked(true);
    m_transparency->setObjectName(QStringLiteral("transparencySlider"));
    m_transparency->setRange(0, 110);
    m_transparency->setValue(50);
    m_color->setFixedWidth(40);
    m_imagePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_none, 0, 0);
    grid->addWidget(m_textKind, 1, 0);
    grid->addWidget(m_text, 1, 1);
    grid->addWidget(m_font, 1, 2);
    grid->addWidget(m_color, 1, 3);
    grid->addWidget(m_imageKind, 2, 0);
    grid->addWidget(m_image, 2, 1);
    grid->addWidget(m_imagePath, 2, 2, 1, 2);
    grid->addWidget(m_transparencyTitle, 3, 0);
    grid->addWidget(m_transparency, 3, 1, 1, 3);
    grid->addWidget(m_applyAll, 4, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    // idClicked fires only for user clicks, so reload checking a button does not loop back here.
    connect(m_kinds, &QButtonGroup::idClicked, this, &ASWaterMarkViewItem::kindClicked);
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        // Edits of the text are drawn only while the text kind is selected.
        if (m_textKind->isChecked())
            applyText(m_text->text());
    });
    connect(m_font, &QPushButton::clicked, this, &ASWaterMarkViewItem::pickFont);
    connect(m_color, &QPushButton::clicked, this, &ASWaterMarkViewItem::pickColor);
    connect(m_image, &QPushButton::clicked, this, &ASWaterMarkViewItem::pickImage);
    connect(m_transparency, &QSlider::valueChanged, this, [this](int value) {
        if (m_model)
            m_model->setTransparency(value);
    });
    connect(m_applyAll, &QPushButton::clicked, this, &ASWaterMarkViewItem::applyToAllRequested);
    retranslateUi();
}

void ASWaterMarkViewItem::setModel(ASVideoSettingWaterMark* model)
{
    m_model = model;
    reload();
}

void ASWaterMarkViewItem::reload()
{
    if (!m_model)
        return;
    const QSignalBlocker b1(m_transparency), b2(m_text);
    // A disabled watermark shows as none whatever kind is stored; the clamp keeps button() from
    // returning null for an unknown kind.
    const int kind = m_model->enableWaterMark() ? m_model->imageWaterMark() : 0;
    m_kinds->button(std::clamp(kind, 0, 2))->setChecked(true);
    m_text->setText(m_model->textString());
    m_transparency->setValue(m_model->transparency());
    m_imagePath->setText(QFileInfo(m_model->imagePath()).fileName());
    showColor();
}

void ASWaterMarkViewItem::retranslateUi()
{
    m_none->setText(tr("None"));
    m_textKind->setText(tr("Text"));
    m_imageKind->setText(tr("Image"));
    m_font->setText(tr("Font"));
    m_image->setText(tr("Choose Image"));
    m_transparencyTitle->setText(tr("Transparency"));
    m_applyAll->setText(tr("Apply to all"));
}

void ASWaterMarkViewItem::kindClicked(int id)
{
    if (!m_model)
        return;
    if (id == 1)
        applyText(m_text->text());
    else if (id == 2 && !m_model->imagePath().isEmpty())
        chooseImage(m_model->imagePath());
    else if (id == 2)
        pickImage();
    else
        chooseNone();
}

void ASWaterMarkViewItem::chooseNone()
{
    if (!m_model)
        return;
    m_model->setEnableWaterMark(false);
    m_model->setImageWaterMark(0);
    m_model->imageFrameChange(m_model->imageFrame());
    reload();
    emit overlayChanged();
}

// New rectangles keep the model's position and take the picture's size,
// shrunk to fit inside the picture the overlay lies on.
void ASWaterMarkViewItem::placeRect(const QSize& size)
{
    // Example: with a 640×360 picture and an 800×400 image at (100, 50), the image is too wide and
    // scales to 640×320; x clamps into 0…0 to give 0, and y clamps into 0…40 to give 40.
    QRect r(m_model->imageFrame().topLeft(), size);
    if (m_pictureSize.isValid()) {
        if (r.width() > m_pictureSize.width() || r.height() > m_pictureSize.height())
            r.setSize(size.scaled(m_pictureSize, Qt::KeepAspectRatio));
        r.moveLeft(std::clamp(r.x(), 0, std::max(0, m_pictureSize.width() - r.width())));
        r.moveTop(std::clamp(r.y(), 0, std::max(0, m_pictureSize.height() - r.height())));
    }
    m_model->imageFrameChange(r);
}

bool ASWaterMarkViewItem::applyText(const QString& text)
{
    if (!m_model)
        return false;
    // The work folder is created on demand; an empty size from the drawing returns false and
    // leaves the model untouched.
    QDir().mkpath(m_workFolder);
    const QString path = QDir(m_workFolder).filePath(QStringLiteral("wartermarkText.png"));
    const QSize size = ASWaterMarkTextImage::render(text, m_model->fontStr(), m_model->colorStr(), path);
    if (size.isEmpty())
        return false;
    m_model->setTextString(text);
    m_model->setTextImagePath(QDir::toNativeSeparators(path));
    placeRect(size);
    reload();
    emit overlayChanged();
    return true;
}

bool ASWaterMarkViewItem::chooseImage(const QString& path)
{
    if (!m_model)
        return false;
    // An unreadable file gives an invalid size and returns false before the model is touched.
    const QSize size = QImageReader(path).size();
    if (size.isEmpty())
        return false;
    // The watermark stays off while the kind, paths and frame change, and it is turned on only
    // once they are all set.
    m_model->setEnableWaterMark(false);
    m_model->setImageWaterMark(2);
    m_model->setImagePath(QDir::toNativeSeparators(path));
    m_model->setImageRealPath(QDir::toNativeSeparators(path));
    placeRect(size);
    m_model->setEnableWaterMark(true);
    reload();
    emit overlayChanged();
    return true;
}

void ASWaterMarkViewItem::setFontDescription(const QString& font)
{
    if (!m_model)
        return;
    m_model->setFontStr(font);
    // A new font is drawn at once only while the text watermark is showing; otherwise it waits for
    // the next applyText.
    if (m_model->imageWaterMark() == 1 && m_model->enableWaterMark())
        applyText(m_text->text());
}

void ASWaterMarkViewItem::setColorName(const QString& color)
{
    if (!m_model)
        return;
    m_model->setColorStr(color);
    showColor();
    if (m_model->imageWaterMark() == 1 && m_model->enableWaterMark())
        applyText(m_text->text());
}

void ASWaterMarkViewItem::showColor()
{
    // Without a model or a stored colour, the button shows black.
    const QColor color(m_model && !m_model->colorStr().isEmpty() ? m_model->colorStr() : QStringLiteral("#000000"));
    m_color->setStyleSheet(
        QStringLiteral("background-color: rgb(%1, %2, %3);").arg(color.red()).arg(color.green()).arg(color.blue()));
}

void ASWaterMarkViewItem::pickFont()
{
    if (!m_model)
        return;
    QFont current;
    // Without a stored description, the dialog starts from the default watermark font family.
    if (!m_model->fontStr().isEmpty())
        current.fromString(m_model->fontStr());
    else
        current.setFamily(ASWaterMarkTextImage::defaultFontFamily());
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, this);
    if (ok)
        setFontDescription(font.toString());
}

void ASWaterMarkViewItem::pickColor()
{
    if (!m_model)
        return;
    const QColor start(m_model->colorStr().isEmpty() ? QStringLiteral("#000000") : m_model->colorStr());
    const QColor color = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour and changes nothing.
    if (color.isValid())
        setColorName(color.name());
}

void ASWaterMarkViewItem::pickImage()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Image"), QString(), QStringLiteral("subtitle(*.jpg *.png)"));
    // After a cancel or an unreadable file, reload puts the radio buttons back to the model's
    // kind, undoing the click on Image.
    if (path.isEmpty() || !chooseImage(path))
        reload();
}
