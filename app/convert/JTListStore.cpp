/*
 * Saves the list as one JSON object with a version and an items array, and reads it back. Presets
 * and edits are kept as base64 of the product's storage format; storageBytes and readStorageBytes
 * round-trip them through a temporary file because that storage writes only files. load checks the
 * file and sets a damaged one aside; restore then applies one entry to a media opened from its
 * path.
 */
#include "JTListStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include "ASFormatDescription.h"
#include "ASStorage.h"
#include "ASStorageFileIO.h"
#include "ASVideoEditorContext.h"
#include "JTMedia.h"

namespace {

constexpr int kFormatVersion = 1;

const char* stateName(JTMediaState state)
{
    // Paused is stored as converting, and every state other than completed, failed and converting
    // as ready.
    switch (state) {
    case JTMediaStateCompleted:
        return "completed";
    case JTMediaStateFailed:
        return "failed";
    case JTMediaStateConverting:
    case JTMediaStatePaused:
        return "converting";
    default:
        return "ready";
    }
}

JTMediaState stateFromName(const QString& name)
{
    // Unknown or missing names read as Ready.
    if (name == QLatin1String("completed"))
        return JTMediaStateCompleted;
    if (name == QLatin1String("failed"))
        return JTMediaStateFailed;
    if (name == QLatin1String("converting"))
        return JTMediaStateConverting;
    return JTMediaStateReady;
}

// A storage object in the product's storage format, through a scratch file:
// the format is a file format.
QByteArray storageBytes(ASStorageObject* object)
{
    // The temporary file is opened only to fix its name, then closed so the storage layer can
    // write the file by that name.
    QTemporaryFile scratch;
    if (!scratch.open())
        return QByteArray();
    scratch.close();
    const QByteArray name = QFile::encodeName(scratch.fileName());
    auto* io = new ASStorageFileIO(name.constData(), true);
    auto* storage = new ASStorage(io);
    object->writeToStorage(storage, 0);
    storage->endWrite();
    storage->release();
    const bool written = !io->writeFailed();
    io->release();
    // Reopening reads the just-written bytes from the start; an empty array stands for any
    // failure.
    if (!written || !scratch.open())
        return QByteArray();
    return scratch.readAll();
}

bool readStorageBytes(const QByteArray& bytes, ASStorageObject* object)
{
    // Empty bytes, as from an absent field, read as failure.
    if (bytes.isEmpty())
        return false;
    QTemporaryFile scratch;
    if (!scratch.open() || scratch.write(bytes) != bytes.size())
        return false;
    scratch.close();
    const QByteArray name = QFile::encodeName(scratch.fileName());
    ASStorageIO* io = new ASStorageFileIO(name.constData(), false);
    auto* storage = new ASStorage(io);
    io->release();
    const bool read = object->readFromStorage(storage, 0);
    storage->release();
    return read;
}

QJsonObject entryOf(JTMedia* media)
{
    QJsonObject item;
    item.insert(QStringLiteral("path"), media->path());
    if (!media->outputSubfolder().isEmpty())
        item.insert(QStringLiteral("subfolder"), media->outputSubfolder());
    item.insert(QStringLiteral("state"), QLatin1String(stateName(media->state())));
    if (media->state() == JTMediaStateCompleted)
        item.insert(QStringLiteral("output"), media->outputPath());
    if (media->state() == JTMediaStateFailed)
        item.insert(QStringLiteral("failure"), media->failureReason());
    if (!media->temporaryOutputPath().isEmpty())
        item.insert(QStringLiteral("temporary"), media->temporaryOutputPath());
    item.insert(QStringLiteral("enabled"), media->isEnabled());
    // An item without its own preset stores no "preset" field.
    if (ASFormatDescription* preset = media->formatDescription())
        item.insert(QStringLiteral("preset"), QString::fromLatin1(storageBytes(preset).toBase64()));
    // Edits are always stored; an empty storage result gives an empty string.
    item.insert(QStringLiteral("edits"), QString::fromLatin1(storageBytes(media->editorContext()).toBase64()));
    return item;
}

} // namespace

JTListStore::JTListStore(const QString& file) : m_file(file) {}

bool JTListStore::save(const QList<JTMedia*>& medias) const
{
    QJsonArray items;
    for (JTMedia* media : medias) {
        // Only files come back: a DVD title needs its disc, a merge its members.
        if (!media->path().isEmpty() && !media->isDVDTitle())
            items.append(entryOf(media));
    }
    QJsonObject list;
    list.insert(QStringLiteral("version"), kFormatVersion);
    list.insert(QStringLiteral("items"), items);
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile out(m_file);
    // QSaveFile writes a temporary file and renames it over the list only at commit, so a failed
    // write leaves the previous list.
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) >= 0
        && out.commit();
}

QList<JTListStore::Entry> JTListStore::load(QString* setAside) const
{
    // setAside is written on every call, so it must not be null.
    setAside->clear();
    QList<Entry> entries;
    QFile in(m_file);
    const QFileInfo info(m_file);
    // No file yet: an empty list, nothing set aside.
    if (!info.exists())
        return entries;
    QJsonParseError error{};
    QJsonDocument document;
    // A FIFO or a device in its place is never read: it could block.
    if (info.isFile() && in.open(QIODevice::ReadOnly))
        document = QJsonDocument::fromJson(in.read(64 << 20), &error);
    in.close();
    const QJsonObject list = document.object();
    // Readable needs a regular file, JSON that parsed, a top-level object and an "items" array; a
    // file that failed to open leaves a null document and so fails here too.
    const bool readable = info.isFile() && error.error == QJsonParseError::NoError && document.isObject()
        && list.value(QStringLiteral("items")).isArray();
    if (!readable) {
        *setAside = m_file + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        if (!QFile::rename(m_file, *setAside))
            setAside->clear();
        return entries;
    }
    for (const QJsonValue& value : list.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        Entry entry;
        entry.path = item.value(QStringLiteral("path")).toString();
        // Items without a path are skipped rather than failing the list.
        if (entry.path.isEmpty())
            continue;
        entry.subfolder = item.value(QStringLiteral("subfolder")).toString();
        entry.state = stateFromName(item.value(QStringLiteral("state")).toString());
        entry.output = item.value(QStringLiteral("output")).toString();
        entry.failure = item.value(QStringLiteral("failure")).toString();
        entry.temporary = item.value(QStringLiteral("temporary")).toString();
        // A missing "enabled" counts as enabled.
        entry.enabled = item.value(QStringLiteral("enabled")).toBool(true);
        entry.preset = QByteArray::fromBase64(item.value(QStringLiteral("preset")).toString().toLatin1());
        entry.edits = QByteArray::fromBase64(item.value(QStringLiteral("edits")).toString().toLatin1());
        entries << entry;
    }
    return entries;
}

void JTListStore::restore(const Entry& entry, JTMedia* media)
{
    media->setOutputSubfolder(entry.subfolder);
    media->setEnabled(entry.enabled);
    if (!entry.preset.isEmpty()) {
        auto* preset = new ASFormatDescription();
        if (readStorageBytes(entry.preset, preset))
            media->setFormat(preset);
        preset->release();
    }
    if (!entry.edits.isEmpty()) {
        auto* edits = new ASVideoEditorContext();
        if (readStorageBytes(entry.edits, edits))
            media->setEditorContext(edits);
        edits->release();
    }
    // The conversion under way when the program ended left a temporary file
    // that nothing will finish.
    if (!entry.temporary.isEmpty() && entry.temporary.contains(QLatin1String(".partial-")))
        QFile::remove(entry.temporary);
    const bool outputThere = QFileInfo::exists(entry.output);
    // A completed item whose output is gone, like one stored as converting or ready, is not marked
    // finished and keeps the state it was opened with, so it can be converted again.
    if (entry.state == JTMediaStateFailed || (entry.state == JTMediaStateCompleted && outputThere))
        media->restoreFinished(entry.state, entry.output, entry.failure);
}
