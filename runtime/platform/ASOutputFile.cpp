/*
 * create picks a free temporary name beside the wanted one by exclusive creation, and commit
 * renames that file through renameNoReplace to the wanted name or a numbered one, trying numbers
 * in order until one is free. Both derive folder, base and extension from the wanted path the same
 * way and shorten the base with fitBase first, so every name they try fits. The temporary path is
 * cleared once the file is committed or discarded, which keeps discard, and so the destructor,
 * from touching a finished file.
 */
#include "ASOutputFile.h"

#include "ASPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constexpr int kMaxNameBytes = 255;
// The longest addition to a base: ".partial-XXXXXX" (15 bytes) is longer
// than any " N" suffix we try.
constexpr int kReservedBytes = 15;
// The highest number commit tries; " 9999" adds 5 bytes, well within the reserve.
constexpr int kMaxNumber = 9999;

QString randomTag()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return tag;
}

// The base and extension of the wanted name: "clip.mp4.mkv" -> "clip.mp4", "mkv".
void split(const QString& path, QString* folder, QString* base, QString* extension)
{
    const QFileInfo info(path);
    *folder = info.absolutePath();
    const QString name = info.fileName();
    // A dot at index 0 is not a separator: ".profile" has base ".profile" and no extension.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    *base = dot > 0 ? name.left(dot) : name;
    *extension = dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

ASOutputFile::ASOutputFile(const QString& wantedPath)
    : m_wantedPath(wantedPath)
{
}

ASOutputFile::~ASOutputFile()
{
    discard();
}

QString ASOutputFile::numberedName(const QString& base, const QString& extension, int number)
{
    QString name = number > 0 ? QStringLiteral("%1 %2").arg(base).arg(number) : base;
    if (!extension.isEmpty())
        name += QLatin1Char('.') + extension;
    return name;
}

QString ASOutputFile::fitBase(const QString& base, const QString& extension)
{
    // With extension "mkv": 255 - 15 - 4 = 236 bytes are left for the base.
    const int room = kMaxNameBytes - kReservedBytes - (extension.isEmpty() ? 0 : QFile::encodeName(extension).size() + 1);
    QString fitted = base;
    // Bytes are measured in the file-system encoding, where one character may take several.
    while (!fitted.isEmpty() && QFile::encodeName(fitted).size() > room) {
        fitted.chop(1);
        // Never leave half of a surrogate pair.
        if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
            fitted.chop(1);
    }
    return fitted;
}

bool ASOutputFile::create(QString* problem)
{
    QString folder, base, extension;
    split(m_wantedPath, &folder, &base, &extension);
    base = fitBase(base, extension);
    // Each attempt draws a new tag; an existing entry means another try, and any other failure
    // ends the search at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + QStringLiteral(".partial-") + randomTag()
            + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_temporaryPath = path;
            return true;
        }
        if (ASPlatform::entryExists(path))
            continue;
        *problem = QStringLiteral("cannot create a file in %1: %2").arg(QDir::toNativeSeparators(folder), file.errorString());
        return false;
    }
    *problem = QStringLiteral("cannot find a free temporary name in %1").arg(QDir::toNativeSeparators(folder));
    return false;
}

bool ASOutputFile::commit(QString* problem)
{
    if (m_temporaryPath.isEmpty()) {
        *problem = QStringLiteral("the output was never created");
        return false;
    }
    QString folder, base, extension;
    split(m_wantedPath, &folder, &base, &extension);
    base = fitBase(base, extension);
    // Number 0 is the plain name, then "base 1.ext" and so on.
    for (int number = 0; number <= kMaxNumber; ++number) {
        const QString candidate = QDir(folder).filePath(numberedName(base, extension, number));
        QString error;
        switch (ASPlatform::renameNoReplace(m_temporaryPath, candidate, &error)) {
        case ASPlatform::Renamed:
            m_finalPath = candidate;
            m_temporaryPath.clear();
            return true;
        case ASPlatform::NameTaken:
            continue;
        case ASPlatform::RenameFailed:
            // A folder that has gone is reported as such; otherwise the system's error is passed
            // on.
            if (!QFileInfo(folder).isDir())
                *problem = QStringLiteral("the output folder %1 no longer exists").arg(QDir::toNativeSeparators(folder));
            else
                *problem = QStringLiteral("cannot name the output %1: %2").arg(QDir::toNativeSeparators(candidate), error);
            // The temporary file that could not be named is removed before returning.
            discard();
            return false;
        }
    }
    *problem = QStringLiteral("no free name for the output in %1").arg(QDir::toNativeSeparators(folder));
    discard();
    return false;
}

void ASOutputFile::discard()
{
    if (m_temporaryPath.isEmpty())
        return;
    QFile::remove(m_temporaryPath);
    m_temporaryPath.clear();
}
