#include "QuenraTestDvd.h"

#include "QuenraTestMedia.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>

namespace {

using Disc = QuenraTestDvd::Disc;

const char* const kScript = QUENRA_SOURCE_DIR "/tests/support/make-test-dvd.sh";

QByteArray scriptHash()
{
    QFile script(QString::fromUtf8(kScript));
    if (!script.open(QIODevice::ReadOnly))
        return "noscript";
    return QCryptographicHash::hash(script.readAll(), QCryptographicHash::Md5).toHex().left(8);
}

QString temporaryName(const QString& finalName)
{
    static std::atomic<int> counter{0};
    return QString(".tmp-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(counter++).arg(finalName);
}

bool runScript(const QString& disc, const QString& folder, std::string* error)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("bash", {QString::fromUtf8(kScript), disc, folder});
    if (!process.waitForStarted(30000) || !process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        *error = "make-test-dvd.sh did not run to its end";
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = "make-test-dvd.sh " + disc.toStdString() + " failed: " + process.readAll().toStdString();
        return false;
    }
    return true;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

bool writeRandom(const QString& path, int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == size;
}

// Sets the PES scrambling bits of every video and audio packet, leaving the
// navigation packs alone, as CSS does.
bool scrambleVob(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    for (int pack = 0; pack + 2048 <= data.size(); pack += 2048) {
        unsigned char* p = bytes + pack;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
            continue;
        int pos = 14 + (p[13] & 7);
        while (pos + 9 <= 2048 && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1) {
            const int id = p[pos + 3];
            const int length = (p[pos + 4] << 8) | p[pos + 5];
            if (id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xDF))
                p[pos + 6] |= 0x10;
            pos += 6 + length;
        }
    }
    file.seek(0);
    return file.write(data) == data.size();
}

struct Recipe {
    Disc disc;
    // For a base disc, the script's disc name; else a label of the recipe.
    const char* name;
    // The base disc a derived one is made from, or -1.
    int base;
    // Makes the derived disc in `folder` from the base disc at `from`;
    // returns the path inside the folder that the tests use.
    std::function<bool(const QString& from, const QString& folder, QString* result)> derive;
    // The part of the folder the tests use, for base discs.
    const char* result;
};

const std::vector<Recipe>& recipes()
{
    using Q = QuenraTestDvd;
    static const std::vector<Recipe> table = {
        {Q::TwoTitleSets, "two-title-sets", -1, nullptr, "disc"},
        {Q::TwoTitleSetsIso, "two-title-sets", -1, nullptr, "disc.iso"},
        {Q::Ntsc, "ntsc", -1, nullptr, "disc"},
        {Q::AllShort, "all-short", -1, nullptr, "disc"},
        {Q::Encrypted, "encrypted-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("disc");
             return copyFolder(from, *result) && scrambleVob(*result + "/VIDEO_TS/VTS_01_1.VOB");
         },
         nullptr},
        {Q::TruncatedIso, "truncated-v1", Q::TwoTitleSetsIso,
         [](const QString& from, const QString& folder, QString* result) {
             QFile image(from);
             if (!image.open(QIODevice::ReadOnly))
                 return false;
             *result = QDir(folder).filePath("truncated.iso");
             QFile out(*result);
             const QByteArray part = image.read(image.size() * 2 / 5);
             return out.open(QIODevice::WriteOnly) && out.write(part) == part.size();
         },
         nullptr},
        {Q::RandomIfo, "random-ifo-v1", Q::AllShort,
         [](const QString& from, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("disc");
             return copyFolder(from, *result) && writeRandom(*result + "/VIDEO_TS/VIDEO_TS.IFO", 6144, 11) &&
                    writeRandom(*result + "/VIDEO_TS/VIDEO_TS.BUP", 6144, 12);
         },
         nullptr},
        {Q::EmptyVob, "empty-vob-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("disc");
             return copyFolder(from, *result) && QFile::resize(*result + "/VIDEO_TS/VTS_01_1.VOB", 0);
         },
         nullptr},
        {Q::RandomIso, "random-iso-v1", -1,
         [](const QString&, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("random.iso");
             return writeRandom(*result, 1 << 20, 13);
         },
         nullptr},
        {Q::EmptyVideoTs, "empty-video-ts-v1", -1,
         [](const QString&, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("disc");
             return QDir().mkpath(*result + "/VIDEO_TS");
         },
         nullptr},
    };
    return table;
}

const Recipe* recipeFor(Disc disc)
{
    for (const Recipe& recipe : recipes()) {
        if (recipe.disc == disc)
            return &recipe;
    }
    return nullptr;
}

std::recursive_mutex& generationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::string QuenraTestDvd::path(Disc disc)
{
    std::lock_guard<std::recursive_mutex> lock(generationMutex());
    const Recipe* recipe = recipeFor(disc);
    if (!recipe) {
        ADD_FAILURE() << "No recipe for test DVD " << disc;
        return {};
    }
    QString from;
    if (recipe->base >= 0) {
        from = QString::fromStdString(path(static_cast<Disc>(recipe->base)));
        if (from.isEmpty())
            return {};
    }
    const QDir media(QString::fromStdString(QuenraTestMedia::directory()));
    const QString finalName = QString("dvd-%1-%2").arg(QString::fromUtf8(recipe->name), QString::fromLatin1(scriptHash()));
    const QString finalFolder = media.absoluteFilePath(finalName);
    // Derived discs name the path they use in a marker file.
    auto resultIn = [recipe](const QString& folder) {
        if (recipe->result)
            return QDir(folder).filePath(QString::fromUtf8(recipe->result));
        QFile marker(QDir(folder).filePath("path.txt"));
        if (!marker.open(QIODevice::ReadOnly))
            return QString();
        return QDir(folder).filePath(QString::fromUtf8(marker.readAll()));
    };
    if (QFileInfo::exists(finalFolder))
        return resultIn(finalFolder).toStdString();

    const QString temporary = media.absoluteFilePath(temporaryName(finalName));
    std::string error = "writing failed";
    bool made = false;
    if (!recipe->derive) {
        made = runScript(QString::fromUtf8(recipe->name), temporary, &error);
    } else {
        QString result;
        QDir().mkpath(temporary);
        made = recipe->derive(from, temporary, &result);
        QFile marker(QDir(temporary).filePath("path.txt"));
        made = made && marker.open(QIODevice::WriteOnly) &&
               marker.write(QFileInfo(result).fileName().toUtf8()) > 0;
    }
    if (!made || std::rename(temporary.toLocal8Bit().constData(), finalFolder.toLocal8Bit().constData()) != 0) {
        QDir(temporary).removeRecursively();
        if (QFileInfo::exists(finalFolder))
            return resultIn(finalFolder).toStdString();
        ADD_FAILURE() << "Could not make test DVD " << recipe->name << ": " << error;
        return {};
    }
    return resultIn(finalFolder).toStdString();
}
