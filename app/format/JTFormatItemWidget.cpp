/*
 * Shows one catalogue preset as a row of the picker, with icon, elided description and name, and
 * the advanced-settings button. The button works only while the picker is open for one item. It
 * opens the shared JTFormatDetail on a preset, and the edited copy goes back through the picker's
 * customFormatChosen().
 */
#include "JTFormatItemWidget.h"

#include "ui_JTFormatItemWidget.h"

#include "ASFormatDescription.h"
#include "JTFormat.h"
#include "JTFormatDetail.h"

JTFormatItemWidget::JTFormatItemWidget(ASFormatDescription* preset, const QList<int>& categoryPath, int index,
                                       JTFormat* picker)
    : QWidget(nullptr)
    , ui(new Ui::JTFormatItemUI)
    , m_preset(preset)
    , m_path(categoryPath)
    , m_index(index)
    , m_picker(picker)
{
    ui->setupUi(this);
    const QPixmap icon = picker->iconFor(preset);
    if (!icon.isNull())
        ui->iconLabel->setPixmap(icon.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QString title = QString::fromUtf8(preset->getDescription());
    const QString name = QString::fromUtf8(preset->getName());
    // Text is elided to the label's width at construction, and the full description goes in the
    // tooltip.
    ui->titleLabel->setText(ui->titleLabel->fontMetrics().elidedText(title, Qt::ElideRight, ui->titleLabel->width()));
    ui->titleLabel->setToolTip(title);
    ui->desLabel->setText(ui->desLabel->fontMetrics().elidedText(name, Qt::ElideRight, ui->desLabel->width()));
    if (!picker->itemPreset()) {
        ui->detailButton->setEnabled(false);
        ui->detailButton->setToolTip(
            tr("Advanced settings apply to one item: open them from that item's format button."));
    } else {
        ui->detailButton->setToolTip(tr("Advanced Settings"));
    }
}

JTFormatItemWidget::~JTFormatItemWidget() { delete ui; }

void JTFormatItemWidget::on_detailButton_clicked()
{
    // The item's own preset carries its earlier choices; edit that one when
    // this row is the item's preset.
    ASFormatDescription* itemPreset = m_picker->itemPreset();
    // The item's preset is edited only when it compares equal to this row's preset. Otherwise the
    // catalogue preset is the base.
    ASFormatDescription* base = itemPreset && *itemPreset == *m_preset ? itemPreset : m_preset;
    // The callback captures the picker rather than this row, so it does not depend on the row
    // surviving a refill of the list.
    JTFormat* picker = m_picker;
    JTFormatDetail::instance()->show(
        base, [picker](ASFormatDescription* edited) { picker->customFormatChosen(edited); }, picker->itemSource());
}
