#include "JTFormatDetail.h"

#include "ui_JTFormatDetail.h"

#include <QApplication>

#include "ASAudioDescription.h"
#include "ASBitRatePlan.h"
#include "ASChannelDescription.h"
#include "JTChannelLayoutName.h"
#include "ASCodecMeta.h"
#include "ASFormatDescription.h"
#include "ASFrameRateDescription.h"
#include "ASResolutionDescription.h"
#include "ASSampleRateDescription.h"
#include "ASVideoDescription.h"

namespace {
const char* const kQualities[] = {"High", "Normal", "Lower"};

void fillQuality(QComboBox* box, int current)
{
    box->clear();
    for (const char* q : kQualities)
        box->addItem(QCoreApplication::translate("JTFormatDetail", q));
    box->setCurrentIndex(current);
}

// Mbit/s from 1 Mbit/s on, kbit/s below; hidden when nothing is known.
void showBitRate(QLabel* label, int64_t bits)
{
    label->setVisible(bits > 0);
    if (bits <= 0)
        return;
    const QString amount = bits >= 1000000
        ? QStringLiteral("%1 Mbit/s").arg(bits / 1e6, 0, 'f', bits < 10000000 ? 1 : 0)
        : QStringLiteral("%1 kbit/s").arg((bits + 500) / 1000);
    label->setText(QCoreApplication::translate("JTFormatDetail", "Bit rate: about %1").arg(amount));
}
} // namespace

JTFormatDetail* JTFormatDetail::instance()
{
    static JTFormatDetail* dialog = new JTFormatDetail();
    return dialog;
}

JTFormatDetail::JTFormatDetail()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(new Ui::JTFormatDetailUI)
{
    ui->setupUi(this);
    setWindowTitle(tr("Advanced Settings"));
}

JTFormatDetail::~JTFormatDetail()
{
    delete ui;
    if (m_preset)
        m_preset->release();
    setSource(nullptr);
}

void JTFormatDetail::setSource(ASTranscodingSource* source)
{
    if (source)
        source->retain();
    if (m_source)
        m_source->release();
    m_source = source;
}

void JTFormatDetail::show(const ASFormatDescription* preset, Callback callback, ASTranscodingSource* source)
{
    if (m_preset)
        m_preset->release();
    m_preset = new ASFormatDescription(*preset);
    m_callback = std::move(callback);
    setSource(source);
    ui->vCodecComboBox->clear();
    for (int i = 0; i < m_preset->getMaxSupportVideoNum(); ++i)
        ui->vCodecComboBox->addItem(QString::fromUtf8(ASCodecMeta::codecIdToString(m_preset->getVideoDesWith(i)->codecID())));
    ui->vCodecComboBox->setCurrentIndex(m_preset->getCurrentVideoIdx());
    ui->aCodecComboBox->clear();
    for (int i = 0; i < m_preset->getMaxSupportAudioNum(); ++i)
        ui->aCodecComboBox->addItem(QString::fromUtf8(ASCodecMeta::codecIdToString(m_preset->getAudioDesWith(i)->codecID())));
    ui->aCodecComboBox->setCurrentIndex(m_preset->getCurrentAudioIdx());
    fillQuality(ui->vQualityComboBox, m_preset->getVideoQuality());
    fillQuality(ui->aQualityComboBox, m_preset->getAudioQuality());
    fillVideo();
    fillAudio();
    ui->videoGroup->setEnabled(m_preset->getMaxSupportVideoNum() > 0);
    ui->audioGroup->setEnabled(m_preset->getMaxSupportAudioNum() > 0);
    ui->reencodeCheckBox->setChecked(m_preset->reencodeAlways());
    showBitRates();

    const QWidget* main = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("JTMainWindow") && w->isVisible())
            main = w;
    }
    if (main)
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::show();
    raise();
    activateWindow();
}

void JTFormatDetail::fillVideo()
{
    ui->vResolutionComboBox->clear();
    ui->vFrameRateComboBox->clear();
    const ASVideoDescription* video = m_preset->getVideoDes();
    if (!video)
        return;
    for (int i = 0; i < video->getResolutionMaxNum(); ++i)
        ui->vResolutionComboBox->addItem(QString::fromUtf8(video->getResolutionWith(i)->description()));
    ui->vResolutionComboBox->setCurrentIndex(video->resolutionSelectIdx());
    for (int i = 0; i < video->getFramerateListMaxNum(); ++i)
        ui->vFrameRateComboBox->addItem(QString::fromUtf8(video->getFramerateListWith(i)->description()));
    ui->vFrameRateComboBox->setCurrentIndex(video->framerateSelectIdx());
}

void JTFormatDetail::fillAudio()
{
    ui->aSampleRateComboBox->clear();
    ui->audioChannelComboBox->clear();
    const ASAudioDescription* audio = m_preset->getAudioDes();
    if (!audio)
        return;
    for (int i = 0; i < audio->getSamplerateListMaxNum(); ++i)
        ui->aSampleRateComboBox->addItem(QString::fromUtf8(audio->getSamplerateListWith(i)->description()));
    ui->aSampleRateComboBox->setCurrentIndex(audio->samplerateSelectIdx());
    for (int i = 0; i < audio->getChannelLayoutListMaxNum(); ++i)
        ui->audioChannelComboBox->addItem(
            JTChannelLayoutName::of(audio->getChannelLayoutListWith(i)->layout(),
                                    QString::fromUtf8(audio->getChannelLayoutListWith(i)->description())));
    ui->audioChannelComboBox->setCurrentIndex(audio->channelSelectIdx());
}

void JTFormatDetail::showBitRates()
{
    showBitRate(ui->vBitRateLabel, m_source ? ASBitRatePlan::video(*m_preset, m_source) : 0);
    showBitRate(ui->aBitRateLabel, m_source ? ASBitRatePlan::audio(*m_preset, m_source) : 0);
}

void JTFormatDetail::on_okButton_clicked()
{
    close();
    Callback callback = m_callback;
    if (callback && m_preset)
        callback(m_preset);
}

void JTFormatDetail::on_cancelButton_clicked() { close(); }

void JTFormatDetail::on_vCodecComboBox_activated(int index)
{
    m_preset->setCurrentVideoIdx(index);
    fillVideo();
    showBitRates();
}

void JTFormatDetail::on_vQualityComboBox_activated(int index)
{
    m_preset->setVideoQuality(index);
    showBitRates();
}

void JTFormatDetail::on_vResolutionComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setResolutionSelectIdx(index);
    showBitRates();
}

void JTFormatDetail::on_vFrameRateComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setFramerateSelectIdx(index);
    showBitRates();
}

void JTFormatDetail::on_aCodecComboBox_activated(int index)
{
    m_preset->setCurrentAudioIdx(index);
    fillAudio();
    showBitRates();
}

void JTFormatDetail::on_aQualityComboBox_activated(int index)
{
    m_preset->setAudioQuality(index);
    showBitRates();
}

void JTFormatDetail::on_aSampleRateComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setSamplerateListSelectIndex(index);
    showBitRates();
}

void JTFormatDetail::on_audioChannelComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setChannelLayoutListSelectIndex(index);
}

void JTFormatDetail::on_reencodeCheckBox_toggled(bool checked) { m_preset->setReencodeAlways(checked); }
