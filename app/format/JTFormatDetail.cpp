#include "JTFormatDetail.h"

#include "ui_JTFormatDetail.h"

#include <QApplication>

#include "ASAudioDescription.h"
#include "ASChannelDescription.h"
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
}

void JTFormatDetail::show(const ASFormatDescription* preset, Callback callback)
{
    if (m_preset)
        m_preset->release();
    m_preset = new ASFormatDescription(*preset);
    m_callback = std::move(callback);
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
        ui->audioChannelComboBox->addItem(QString::fromUtf8(audio->getChannelLayoutListWith(i)->description()));
    ui->audioChannelComboBox->setCurrentIndex(audio->channelSelectIdx());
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
}

void JTFormatDetail::on_vQualityComboBox_activated(int index) { m_preset->setVideoQuality(index); }

void JTFormatDetail::on_vResolutionComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setResolutionSelectIdx(index);
}

void JTFormatDetail::on_vFrameRateComboBox_activated(int index)
{
    if (ASVideoDescription* video = m_preset->getVideoDes())
        video->setFramerateSelectIdx(index);
}

void JTFormatDetail::on_aCodecComboBox_activated(int index)
{
    m_preset->setCurrentAudioIdx(index);
    fillAudio();
}

void JTFormatDetail::on_aQualityComboBox_activated(int index) { m_preset->setAudioQuality(index); }

void JTFormatDetail::on_aSampleRateComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setSamplerateListSelectIndex(index);
}

void JTFormatDetail::on_audioChannelComboBox_activated(int index)
{
    if (ASAudioDescription* audio = m_preset->getAudioDes())
        audio->setChannelLayoutListSelectIndex(index);
}
