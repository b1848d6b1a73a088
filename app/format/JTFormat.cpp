/*
 * Serves a single popup format picker built over a preset catalogue and an image resource file.
 * instance() constructs it, loads the presets, recent list and icon source, and fills the
 * two-level category tree. show() then selects a category, lists its presets as rows that store
 * their category path and index, places the popup and records a callback. Clicking a row or
 * choosing a custom preset closes the popup and hands that callback either a path and index or the
 * preset itself.
 */
#include "JTFormat.h"

#include "ui_JTFormat.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASImageInfo.h"
#include "ASImageResourceItem.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASTranscodingSource.h"
#include "JTFormatItemWidget.h"
#include "JTUtility.h"

namespace {
// These data roles start at Qt::UserRole. Tree items keep the top-level index under kPathRole and,
// for sub-categories only, the child index under kIndexRole. List rows keep the whole path as a
// variant list plus the preset index.
constexpr int kPathRole = 256;
constexpr int kIndexRole = 257;
// Empty means the application folder is used; it must be set before the first instance() call,
// since load runs only then.
QString g_catalogueFolder;

QVariantList toVariant(const QList<int>& path)
{
    QVariantList list;
    for (int i : path)
        list << i;
    return list;
}

QList<int> fromVariant(const QVariant& value)
{
    QList<int> path;
    for (const QVariant& v : value.toList())
        path << v.toInt();
    return path;
}

QWidget* mainWindowOf()
{
    // Only a visible window named JTMainWindow counts, and the first one found is returned.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("JTMainWindow") && w->isVisible())
            return w;
    }
    return nullptr;
}
} // namespace

void JTFormat::setCatalogueFolder(const QString& folder) { g_catalogueFolder = folder; }

JTFormat* JTFormat::instance()
{
    static JTFormat* picker = nullptr;
    if (!picker) {
        picker = new JTFormat();
        picker->load();
        picker->fillCategoryTree();
    }
    return picker;
}

JTFormat::JTFormat()
    : QWidget(nullptr, Qt::Popup)
    , ui(new Ui::JTFormatUI)
{
    ui->setupUi(this);
    connect(ui->formatList, &QListWidget::itemClicked, this, &JTFormat::formatChanged);
    connect(ui->categoryList, &QTreeWidget::itemClicked, this, &JTFormat::categoryChanged);
}

JTFormat::~JTFormat()
{
    delete ui;
    if (m_recent)
        m_recent->release();
    if (m_images)
        m_images->release();
    if (m_imageStore)
        m_imageStore->release();
    if (m_itemSource)
        m_itemSource->release();
}

void JTFormat::load()
{
    const QString folder = g_catalogueFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_catalogueFolder;
    const QString res = folder + QStringLiteral("/format.res");
    m_imageStore = new ASImageResourceStorage(QFile::encodeName(res).constData());
    m_images = new ASImageResourceMgr(*m_imageStore);
    QString problem;
    // On failure the error box is shown and loadRecent is skipped, so no recent list is made;
    // fillCategoryTree then leaves the tree empty.
    if (!m_presets.load(folder, &problem, m_images)) {
        qWarning().noquote() << problem;
        QMessageBox box(QMessageBox::Critical, tr("Error"),
                        tr("Can't find format config file, please reinstall the application."), QMessageBox::Ok);
        box.exec();
        return;
    }
    loadRecent();
}

void JTFormat::loadRecent()
{
    const QString path = JTUtility::cachePath() + QStringLiteral("recent_formats.data");
    m_recent = new ASFormatDescriptionMgr(m_images);
    if (QFile::exists(path)) {
        ASStorageIO* io = new ASStorageFileIO(QFile::encodeName(path).constData(), false);
        ASStorage* storage = new ASStorage(io);
        // The local io reference is dropped once the storage has been built over it.
        io->release();
        m_recent->readFromStorage(storage, 0);
        storage->release();
    }
    // This gives the recent list at least one category, "Recently", whether the file was absent or
    // held no category.
    if (m_recent->getRootCategory()->getNumOfSubCategories() == 0) {
        m_recent->getRootCategory()->addCategory(
            new ASFormatDescriptionCategory("Recently", "Recently", 0, m_recent->getRootCategory()));
    }
}

void JTFormat::fillCategoryTree()
{
    ui->categoryList->clear();
    if (!m_presets.isLoaded())
        return;
    const ASFormatDescriptionCategory* root = m_presets.manager()->getRootCategory();
    for (int i = 0; i < root->getNumOfSubCategories(); ++i) {
        const ASFormatDescriptionCategory* top = root->getDescriptionCategoryWith(i);
        auto* item = new QTreeWidgetItem();
        item->setText(0, QString::fromUtf8(top->getDescription()));
        const QPixmap icon = iconForFace(top->getFaceID());
        if (!icon.isNull())
            item->setIcon(0, icon);
        item->setData(0, kPathRole, i);
        for (int j = 0; j < top->getNumOfSubCategories(); ++j) {
            const ASFormatDescriptionCategory* sub = top->getDescriptionCategoryWith(j);
            auto* child = new QTreeWidgetItem(item);
            child->setText(0, QString::fromUtf8(sub->getDescription()));
            const QPixmap subIcon = iconForFace(sub->getFaceID());
            if (!subIcon.isNull())
                child->setIcon(0, subIcon);
            // Children repeat their parent's index under kPathRole and add their own under
            // kIndexRole, which is how top items are told apart.
            child->setData(0, kPathRole, i);
            child->setData(0, kIndexRole, j);
        }
        // Each top item goes in at position 0, so the tree lists top-level categories in the
        // reverse of the catalogue's order.
        ui->categoryList->insertTopLevelItem(0, item);
    }
}

ASFormatDescription* JTFormat::findFormat(const QList<int>& categoryPath, int index) const
{
    return m_presets.at(categoryPath, index);
}

ASFormatDescription* JTFormat::defaultFormat() const
{
    return findFormat(JTUtility::categoryIndexPath(), JTUtility::formatIndex());
}

ASFormatDescription* JTFormat::ripDefaultFormat() const
{
    return findFormat(JTUtility::ripCategoryIndexPath(), JTUtility::ripFormatIndex());
}

bool JTFormat::locate(const ASFormatDescription* preset, QList<int>* path, int* index) const
{
    return m_presets.locate(preset, path, index);
}

QPixmap JTFormat::iconForFace(int64_t faceID) const
{
    if (!m_images)
        return QPixmap();
    // Failed decodes are cached as null pixmaps too, so a face ID is not decoded again.
    auto cached = m_icons.constFind(faceID);
    if (cached != m_icons.constEnd())
        return *cached;
    const QPixmap icon = decodeIcon(faceID);
    m_icons.insert(faceID, icon);
    return icon;
}

QPixmap JTFormat::decodeIcon(int64_t faceID) const
{
    const ASImageResourceItem* item = m_images->getItemWithID(faceID);
    if (!item)
        return QPixmap();
    const ASImageInfo* info = item->bestImageForSize(32, 32);
    // The stored image nearest 32x32 is picked, and empty ones or any over 16 MiB are refused
    // before a buffer is allocated for them.
    if (!info || info->getLengthOfStorage() == 0 || info->getLengthOfStorage() > 16 * 1024 * 1024)
        return QPixmap();
    QByteArray data(static_cast<int>(info->getLengthOfStorage()), '\0');
    // A negative return means the read failed.
    if (m_images->readImageWith(data.data(), info->getLengthOfStorage(), info->getOffsetInStorage()) < 0)
        return QPixmap();
    QImage image;
    if (!image.loadFromData(data))
        return QPixmap();
    return QPixmap::fromImage(image);
}

QPixmap JTFormat::iconFor(const ASFormatDescription* preset) const
{
    return preset ? iconForFace(preset->getFaceID()) : QPixmap();
}

void JTFormat::fillFormats(const QList<int>& categoryPath)
{
    ui->formatList->clear();
    const ASFormatDescriptionCategory* category = m_presets.categoryAt(categoryPath);
    if (!category)
        return;
    auto addRows = [this](const ASFormatDescriptionCategory* from, const QList<int>& path) {
        for (int k = 0; k < from->getNumOfFormatDescriptions(); ++k) {
            ASFormatDescription* preset = from->getDescriptionWith(k);
            auto* row = new QListWidgetItem(ui->formatList);
            row->setSizeHint(QSize(518, 60));
            row->setData(kPathRole, toVariant(path));
            row->setData(kIndexRole, k);
            auto* widget = new JTFormatItemWidget(preset, path, k, this);
            ui->formatList->setItemWidget(row, widget);
        }
    };
    // A category with sub-categories lists all their presets, each row carrying path [top, j]; for
    // example, path [2] with two sub-categories gives rows under [2,0] and [2,1]. Otherwise the
    // rows carry the path as given.
    if (category->getNumOfSubCategories() > 0) {
        for (int j = 0; j < category->getNumOfSubCategories(); ++j)
            addRows(category->getDescriptionCategoryWith(j), categoryPath.mid(0, 1) << j);
    } else {
        addRows(category, categoryPath);
    }
}

void JTFormat::selectCategory(const QList<int>& path)
{
    if (path.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(ui->categoryList); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const bool top = !item->data(0, kIndexRole).isValid();
        if (item->data(0, kPathRole).toInt() != path[0])
            continue;
        // A one-entry path matches only a top item, and a longer one only the child whose
        // kIndexRole equals path[1]; entries past the second are not looked at.
        if ((path.size() == 1 && top) || (path.size() > 1 && !top && item->data(0, kIndexRole).toInt() == path[1])) {
            ui->categoryList->setCurrentItem(item);
            if (item->parent())
                item->parent()->setExpanded(true);
            return;
        }
    }
}

QList<int> JTFormat::currentCategoryPath() const
{
    QList<int> path;
    const QTreeWidgetItem* item = ui->categoryList->currentItem();
    if (!item)
        return path;
    path << item->data(0, kPathRole).toInt();
    if (item->data(0, kIndexRole).isValid())
        path << item->data(0, kIndexRole).toInt();
    return path;
}

void JTFormat::show(const QList<int>& categoryPath, ASFormatDescription* itemPreset, const QRect& anchor,
                    Callback callback, const QString& caption, ASTranscodingSource* itemSource)
{
    m_callback = std::move(callback);
    m_itemPreset = itemPreset;
    // Retaining the new source before releasing the old keeps it alive when the same source is
    // passed again.
    if (itemSource)
        itemSource->retain();
    if (m_itemSource)
        m_itemSource->release();
    m_itemSource = itemSource;
    ui->captionLabel->setText(!caption.isEmpty() ? caption
                              : itemPreset      ? tr("Output format")
                                                : tr("Output format for every item"));
    QList<int> path = categoryPath;
    int index = -1;
    // With an item preset, locate can set the path and row to highlight; index stays -1, and no
    // row is selected, unless locate succeeds.
    if (itemPreset)
        locate(itemPreset, &path, &index);
    selectCategory(path);
    fillFormats(path);
    if (index >= 0) {
        for (int row = 0; row < ui->formatList->count(); ++row) {
            QListWidgetItem* item = ui->formatList->item(row);
            // Rows are matched on both stored path and index, since rows from different
            // sub-categories share indexes.
            if (fromVariant(item->data(kPathRole)) == path && item->data(kIndexRole).toInt() == index) {
                ui->formatList->setCurrentItem(item);
                ui->formatList->scrollToItem(item);
                break;
            }
        }
    }
    place(anchor);
    QWidget::show();
    raise();
}

QString JTFormat::caption() const
{
    return ui->captionLabel->text();
}

void JTFormat::place(const QRect& anchor)
{
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // On screens taller than 1000 pixels the popup hangs below the anchor, centred on it and
    // clamped into the screen, and flips above when it would pass the bottom. For example, width
    // 600 on a 0..1919 screen with anchor centre 1800 gives x 1500, clamped to 1320. Smaller
    // screens centre it on the main window instead.
    if (area.height() > 1000) {
        int x = anchor.center().x() - width() / 2;
        // The max keeps the upper bound at or above the left edge when the popup is wider than the
        // screen, as std::clamp requires.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - width()));
        int y = anchor.bottom();
        if (y + height() > area.bottom())
            y = anchor.top() - height();
        move(x, y);
        return;
    }
    const QWidget* main = mainWindowOf();
    const QRect frame = main ? main->frameGeometry() : area;
    move(frame.center().x() - width() / 2, frame.center().y() - height() / 2);
}

void JTFormat::categoryChanged(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    QList<int> path{item->data(0, kPathRole).toInt()};
    if (item->data(0, kIndexRole).isValid())
        path << item->data(0, kIndexRole).toInt();
    fillFormats(path);
}

void JTFormat::formatChanged(QListWidgetItem* item)
{
    // Closing comes first and happens even for a null item.
    close();
    if (!item)
        return;
    const QList<int> path = fromVariant(item->data(kPathRole));
    if (path.isEmpty()) {
        qInfo() << "error, can't get category index";
        return;
    }
    const int index = item->data(kIndexRole).toInt();
    // The callback is copied before the call so that it survives a show() from inside it replacing
    // m_callback.
    Callback callback = m_callback;
    if (callback)
        callback(path, index, nullptr);
}

void JTFormat::customFormatChosen(ASFormatDescription* preset)
{
    close();
    Callback callback = m_callback;
    // An empty path and index -1 mark a custom preset passed directly.
    if (callback)
        callback(QList<int>(), -1, preset);
}
