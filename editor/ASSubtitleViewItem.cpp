/*
 * Builds the Subtitles tab: one combo box of embedded streams and one of external files, bound to
 * a borrowed subtitle model. In each list, index 0 means no subtitle, and the last external entry
 * opens a file dialog instead of naming a file. Picking in one box resets the other to index 0.
 * reload() rebuilds the boxes from the model with signals blocked and m_loading set, so the
 * handlers never write to the model while it is being shown.
 */
#include "ASSubtitleViewItem.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "ASIOSource.h"
#include "ASTranscodingSource.h"
#include "ASVideoSettingSubtitle.h"

namespace {
// Stored as the model's path when no external file is chosen, and matched by reload().
const QString kNone = QStringLiteral("None");
const QString kOther = QStringLiteral("Other");
} // namespace

ASSubtitleViewItem::ASSubtitleViewItem(QWidget* parent)
    : QWidget(parent), m_embeddedTitle(new QLabel(this)), m_externalTitle(new QLabel(this)),
      m_embedded(new QComboBox(this)), m_external(new QComboBox(this))
{
    m_embedded->setObjectName(QStringLiteral("embeddedBox"));
    m_external->setObjectName(QStringLiteral("externalBox"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_embeddedTitle, 0, 0);
    grid->addWidget(m_embedded, 0, 1);
    grid->addWidget(m_externalTitle, 1, 0);
    grid->addWidget(m_external, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    connect(m_embedded, &QComboBox::currentIndexChanged, this, &ASSubtitleViewItem::embeddedPicked);
    connect(m_external, &QComboBox::activated, this, &ASSubtitleViewItem::externalPicked);
    retranslateUi();
}

void ASSubtitleViewItem::setModel(ASVideoSettingSubtitle* model)
{
    m_model = model;
    reload();
}

void ASSubtitleViewItem::readEmbedSubtitleFrom(ASTranscodingSource* source)
{
    if (!m_model)
        return;
    // Entry 0 is the None choice, so stream i lands at index i + 1 and an embedded index of 0
    // means off.
    QStringList list{kNone};
    ASIOSource* io = source ? source->ioSource() : nullptr;
    if (io) {
        const unsigned count = io->getNumberOfSubpicStream();
        for (unsigned i = 0; i < count; ++i) {
            // The subpicture index is mapped to the source's overall stream index before asking
            // for its language. Streams without a language get a placeholder name.
            const char* language = io->getStreamLanguage(io->convertSubStreamIndexToAll(i));
            list << (language && *language ? QString::fromUtf8(language) : QStringLiteral("Unknown Contry"));
        }
    }
    m_model->setEmbeddedList(list);
    // The media path is kept only when the source reports a non-empty one.
    if (io && io->sourceUrl() && *io->sourceUrl())
        m_model->setMediaFilePath(QString::fromLocal8Bit(io->sourceUrl()));
    reload();
}

void ASSubtitleViewItem::reload()
{
    if (!m_model)
        return;
    m_loading = true;
    const QSignalBlocker b1(m_embedded), b2(m_external);
    m_embedded->clear();
    m_embedded->addItems(m_model->embeddedList());
    // The stored index is clamped into the list: an index past the end selects the last entry, and
    // an empty list gives 0.
    m_embedded->setCurrentIndex(std::max(0, std::min(m_model->embeddedSubTitleIdx(), m_embedded->count() - 1)));
    // The external list is filled from the model only once, so later reloads keep the entries
    // inserted for picked files.
    if (m_external->count() == 0)
        m_external->addItems(m_model->externalList());
    const QString path = m_model->isEmbedded() ? QString() : m_model->subTitlePath();
    // An embedded choice, or an empty or None path, selects entry 0; any other path selects the
    // entry whose data is that path.
    int index = path.isEmpty() || path == kNone ? 0 : m_external->findData(path);
    if (index < 0) {
        // A path not yet listed is inserted just before the last entry (the dialog entry), which
        // leaves it at count - 2.
        m_external->insertItem(m_external->count() - 1, QFileInfo(path).fileName(), path);
        index = m_external->count() - 2;
    }
    m_external->setCurrentIndex(index);
    m_loading = false;
}

void ASSubtitleViewItem::retranslateUi()
{
    m_embeddedTitle->setText(tr("Embedded Subtitles:"));
    m_externalTitle->setText(tr("External Subtitles:"));
}

void ASSubtitleViewItem::embeddedPicked(int index)
{
    if (m_loading || !m_model || index < 0)
        return;
    m_model->setEmbeddedSubTitleIdx(index);
    // Choosing an embedded stream sets the external box back to None without firing its signals.
    if (index > 0) {
        const QSignalBlocker block(m_external);
        m_external->setCurrentIndex(0);
    }
}

void ASSubtitleViewItem::externalPicked(int index)
{
    if (m_loading || !m_model)
        return;
    // The last entry opens the file dialog. If the dialog is cancelled or the file is unusable,
    // reload() puts the previous selection back.
    if (index == m_external->count() - 1) {
        const QString path = QFileDialog::getOpenFileName(this, tr("Subtitle"), QString(),
                                                          QStringLiteral("subtitle(*.srt *.ass *.ssa)"));
        if (path.isEmpty() || !chooseExternal(path))
            reload();
        return;
    }
    if (index == 0) {
        m_model->setSubTitlePathWith(kNone);
    } else {
        m_model->setSubTitlePathWith(m_external->itemData(index).toString());
        // The path comes from the item's data, not its text, because inserted items show only the
        // file name.
        m_model->setExternalSubTitleIdx(index);
    }
    // Any external choice, None included, resets the embedded box to None.
    const QSignalBlocker block(m_embedded);
    m_embedded->setCurrentIndex(0);
}

bool ASSubtitleViewItem::chooseExternal(const QString& path)
{
    if (!m_model || !QFileInfo(path).isFile())
        return false;
    const QString native = QDir::toNativeSeparators(path);
    m_model->setSubTitlePathWith(native);
    // reload() adds the new path to the list if needed and selects it, so currentIndex afterwards
    // is that file's entry.
    reload();
    m_model->setExternalSubTitleIdx(m_external->currentIndex());
    const QSignalBlocker block(m_embedded);
    m_embedded->setCurrentIndex(0);
    return true;
}
