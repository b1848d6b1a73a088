/*
 * Makes test DVD folders and images on demand and caches each one under the shared test media
 * directory, named by a label and a hash of the generating shell script. Base discs come from
 * make-test-dvd.sh. Derived ones copy a base disc, or start from nothing, and damage the result:
 * they rewrite bytes in place, truncate or resize files, or put FIFOs in place of files.
 * QuenraTestDvd::path finds a disc's recipe, makes its base first by calling itself, builds into a
 * uniquely named temporary folder and renames that into place, so a finished folder appears whole.
 * A recursive mutex serializes generation within the process; the rename settles races between
 * processes.
 */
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

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>

namespace {

using Disc = QuenraTestDvd::Disc;

const char* const kScript = QUENRA_SOURCE_DIR "/tests/support/make-test-dvd.sh";

// The first 8 hex digits of the script's MD5 go into every folder name, so editing the script
// produces fresh folders instead of reusing old ones. An unreadable script yields "noscript".
QByteArray scriptHash()
{
    QFile script(QString::fromUtf8(kScript));
    if (!script.open(QIODevice::ReadOnly))
        return "noscript";
    return QCryptographicHash::hash(script.readAll(), QCryptographicHash::Md5).toHex().left(8);
}

// The process id plus a per-process counter keep temporary names apart across threads and
// processes, e.g. ".tmp-4120-0-dvd-ntsc-1a2b3c4d".
QString temporaryName(const QString& finalName)
{
    static std::atomic<int> counter{0};
    return QString(".tmp-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(counter++).arg(finalName);
}

bool runScript(const QString& disc, const QString& folder, std::string* error)
{
    QProcess process;
    // Output and errors share one channel, so a failure message quotes both.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("bash", {QString::fromUtf8(kScript), disc, folder});
    // The script gets 30 s to start and 300 s to finish; a hung script is killed and reaped before
    // the failure is reported.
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

// Copies depth first and stops at the first entry that fails, leaving a partial copy inside the
// temporary folder that the caller removes.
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

// A fixed seed gives the same bytes on every run, so a damaged disc is identical wherever it is
// made.
bool writeRandom(const QString& path, int size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xff);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == size;
}

// VOBs are walked in units of this size, and IFO table pointers are sector numbers multiplied by
// it.
constexpr int kSector = 2048;

// Rewrites the file at `path` through `change`; false when it cannot be read
// or written, or `change` says so.
bool rewrite(const QString& path, const std::function<bool(QByteArray*)>& change)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = file.readAll();
    if (!change(&data))
        return false;
    // Every change in this file keeps the data's size, so writing it back from offset 0 over the
    // old bytes needs no truncation. A change that returns false leaves the file as it was.
    file.seek(0);
    return file.write(data) == data.size();
}

// Calls `visit` with each PES header (pointing at its 00 00 01) of the video
// and audio packets of a VOB, and whether it is audio.
void forEachPes(QByteArray* data, const std::function<void(unsigned char*, bool audio)>& visit)
{
    // Each 2048-byte sector must start with 00 00 01 BA; other sectors are skipped. The first
    // header follows the fixed 14 bytes plus the count held in the low three bits of byte 13.
    auto* bytes = reinterpret_cast<unsigned char*>(data->data());
    for (int pack = 0; pack + kSector <= data->size(); pack += kSector) {
        unsigned char* p = bytes + pack;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
            continue;
        int pos = 14 + (p[13] & 7);
        // Headers are walked while each starts with 00 00 01 and its first 9 bytes fit in the
        // sector. The next header lies 6 plus the 16-bit length (bytes 4-5) further on, so a
        // length of 2000 moves pos by 2006.
        while (pos + 9 <= kSector && p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1) {
            const int id = p[pos + 3];
            const int length = (p[pos + 4] << 8) | p[pos + 5];
            // Audio is an id from 0xC0 to 0xDF, or id 0xBD whose first payload byte is 0x80 or
            // more; that byte is found by skipping the header-data length held in byte 8. Only id
            // 0xE0 counts as video.
            const bool audio = (id >= 0xC0 && id <= 0xDF) ||
                               (id == 0xBD && pos + 9 + p[pos + 8] < kSector && p[pos + 9 + p[pos + 8]] >= 0x80);
            if (id == 0xE0 || audio)
                visit(p + pos, audio);
            pos += 6 + length;
        }
    }
}

// Calls `visit` with each navigation pack of a VOB; the DSI starts at
// offset 0x407.
void forEachNavigationPack(QByteArray* data, const std::function<void(unsigned char*)>& visit)
{
    auto* bytes = reinterpret_cast<unsigned char*>(data->data());
    for (int pack = 0; pack + kSector <= data->size(); pack += kSector) {
        unsigned char* p = bytes + pack;
        // Only sectors whose second header, at offset 38, carries id 0xBF are visited.
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA && p[38] == 0 && p[39] == 0 && p[40] == 1 &&
            p[41] == 0xBF)
            visit(p);
    }
}

// Sets the PES scrambling bits of every video and audio packet, leaving the
// navigation packs alone, as CSS does.
bool scrambleVob(const QString& path)
{
    return rewrite(path, [](QByteArray* data) {
        // Only bit 0x10 of byte 6 changes in each header; lengths and stamps stay, so the stream
        // still parses.
        forEachPes(data, [](unsigned char* pes, bool) { pes[6] |= 0x10; });
        return true;
    });
}

// Spreads a 33-bit value over five bytes. Byte 0 keeps its high nibble and takes bits 32-30. Bytes
// 2 and 4 take 7 bits each, shifted left. Bytes 0, 2 and 4 get a 1 in their low bit. For value 1,
// byte 4 becomes 0x03, bytes 1 and 3 become 0, and byte 2 becomes 0x01.
void writeTimestamp(unsigned char* at, uint64_t value)
{
    const int prefix = at[0] & 0xf0;
    at[0] = static_cast<unsigned char>(prefix | ((value >> 29) & 0x0e) | 1);
    at[1] = static_cast<unsigned char>(value >> 22);
    at[2] = static_cast<unsigned char>(((value >> 14) & 0xfe) | 1);
    at[3] = static_cast<unsigned char>(value >> 7);
    at[4] = static_cast<unsigned char>(((value << 1) & 0xfe) | 1);
}

// Puts random 33-bit values into the presentation and decoding stamps of the
// audio packets, and of the video packets unless `audioOnly`; the navigation
// packs keep their times.
bool randomizeStamps(const QString& path, bool audioOnly, unsigned seed)
{
    return rewrite(path, [audioOnly, seed](QByteArray* data) {
        std::mt19937_64 generator(seed);
        forEachPes(data, [&](unsigned char* pes, bool audio) {
            // The top two bits of byte 7 select the stamps. With bit 2 set, a stamp sits at byte
            // 9; with value 3, another also sits at byte 14. Byte 8 must report at least 5 header
            // bytes for the first and 10 for the second. The generator advances only on writes, so
            // one seed and one file give the same stamps every time.
            const int flags = pes[7] >> 6;
            if (audioOnly && !audio)
                return;
            if ((flags & 2) && pes[8] >= 5)
                writeTimestamp(pes + 9, generator() & 0x1ffffffffull);
            if (flags == 3 && pes[8] >= 10)
                writeTimestamp(pes + 14, generator() & 0x1ffffffffull);
        });
        return true;
    });
}

// Zeroes `data` from byte `from` (rounded down to a sector) to its end.
bool zeroTail(QByteArray* data, qint64 from)
{
    // With from = 5000, start becomes 4096, so the whole sector holding byte 5000 is zeroed. The
    // function returns false when start is at or past the end.
    const qint64 start = from / kSector * kSector;
    if (start < 0 || start >= data->size())
        return false;
    data->replace(start, data->size() - start, QByteArray(data->size() - start, '\0'));
    return true;
}

// Reads `bytes` bytes most significant first, e.g. 00 00 01 02 gives 258.
uint32_t bigEndian(const unsigned char* at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | at[i];
    return value;
}

// Marks every cell of every program chain of a title set's IFO (and its
// backup) interleaved, as the cells of an angle block are.
bool markCellsInterleaved(const QString& ifoPath)
{
    return rewrite(ifoPath, [](QByteArray* data) {
        auto* bytes = reinterpret_cast<unsigned char*>(data->data());
        // The 4-byte sector number at 0xCC, times 2048, is the table's byte offset; sector 3, for
        // instance, puts it at 6144.
        const qint64 table = qint64(bigEndian(bytes + 0xCC, 4)) * kSector;
        if (table + 8 > data->size())
            return false;
        const int chains = static_cast<int>(bigEndian(bytes + table, 2));
        for (int i = 0; i < chains; ++i) {
            // The table begins with a 2-byte chain count. From byte 8 it holds 8-byte entries, and
            // the last 4 bytes of each entry give that chain's offset from the table.
            const qint64 chain = table + bigEndian(bytes + table + 8 + 8 * i + 4, 4);
            // The 2-byte field at chain+0xE8 locates the chain's 24-byte cell entries, and byte 3
            // of the chain gives how many cells there are. Writing stops at the data's end.
            const qint64 cells = chain + bigEndian(bytes + chain + 0xE8, 2);
            for (int c = 0; c < bytes[chain + 3] && cells + 24 * (c + 1) <= data->size(); ++c)
                bytes[cells + 24 * c] |= 0x04;
        }
        // A table with no chains changes nothing, and that counts as failure.
        return chains > 0;
    });
}

// Makes the table whose sector an IFO gives at `pointer` claim to end
// 4 GiB after its start (its last-byte field, at `lastByteAt` in its header).
bool oversizeTable(const QString& ifoPath, int pointer, int lastByteAt)
{
    return rewrite(ifoPath, [pointer, lastByteAt](QByteArray* data) {
        const qint64 table = qint64(bigEndian(reinterpret_cast<const unsigned char*>(data->constData()) + pointer, 4)) *
                             kSector;
        // A sector number of 0 gives no table; the 4-byte field must also lie inside the file.
        if (table == 0 || table + lastByteAt + 4 > data->size())
            return false;
        data->replace(table + lastByteAt, 4, QByteArray(4, '\xff'));
        return true;
    });
}

// Puts random values into the pointer to the next VOBU of every navigation
// pack after the first `kept`.
bool breakNextVOBUPointers(const QString& path, int kept, unsigned seed)
{
    return rewrite(path, [kept, seed](QByteArray* data) {
        std::mt19937 generator(seed);
        int count = 0;
        forEachNavigationPack(data, [&](unsigned char* pack) {
            // Packs are counted in file order, and the first `kept` keep their pointers. With kept
            // = 3, packs 0 to 2 stay intact.
            if (count++ < kept)
                return;
            // vobu_sri.next_vobu: after dsi_gi, sml_pbi, sml_agli, next_video
            // and the 19 forward pointers.
            const uint32_t value = generator() & 0x3fffffffu;
            // The 30-bit random value is stored big-endian 314 bytes into the DSI.
            unsigned char* at = pack + 0x407 + 314;
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
        });
        // Succeeds only when at least one pack past the kept ones was changed.
        return count > kept;
    });
}

// Zeroes a VOB from the first navigation pack of VOB number `vobId` on.
bool zeroFromVob(const QString& path, int vobId)
{
    return rewrite(path, [vobId](QByteArray* data) {
        int from = -1;
        // The first pack whose 2-byte VOB id, 24 bytes into the DSI, equals `vobId` fixes the
        // offset; later matches are ignored.
        forEachNavigationPack(data, [&](unsigned char* pack) {
            // dsi_gi.vobu_vob_idn, after the pack's SCR and address and the
            // four end addresses of the VOBU and its reference pictures.
            if (from < 0 && static_cast<int>(bigEndian(pack + 0x407 + 24, 2)) == vobId)
                from = static_cast<int>(pack - reinterpret_cast<unsigned char*>(data->data()));
        });
        return zeroTail(data, from);
    });
}

// Keeps only the first `size` bytes. A 10 MiB image cut at two fifths keeps its first 4 MiB.
bool cutFile(const QString& from, const QString& to, qint64 size)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray part = in.read(size);
    return out.write(part) == part.size();
}

// Copies the disc folder at `from` to `folder`/disc and changes the copy
// with `change` (given the copy's VIDEO_TS folder).
bool changedCopy(const QString& from, const QString& folder, QString* result,
                 const std::function<bool(const QString& videoTs)>& change)
{
    *result = QDir(folder).filePath("disc");
    // `result` is set before copying, so the caller learns the intended path even when the copy or
    // change fails. Like base folders, the copy is named "disc".
    return copyFolder(from, *result) && change(*result + "/VIDEO_TS");
}

// The copy with `name` in VIDEO_TS replaced by a FIFO.
bool fifoInstead(const QString& videoTs, const QString& name)
{
    const QString path = videoTs + "/" + name;
    // Removes the file, then makes a FIFO with mode 0600 at the same path; either step failing
    // fails the recipe.
    return QFile::remove(path) && mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A base disc has no `derive` and a fixed `result`. A derived disc has a `derive` and a null
// `result`; its path is kept in a marker file.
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

// The table is built once, on first use. A derived folder's name depends only on its label and the
// script hash, so changing what a `derive` writes without changing its label (the -v1 suffix)
// reuses the folder made before.
const std::vector<Recipe>& recipes()
{
    using Q = QuenraTestDvd;
    // TwoTitleSets and TwoTitleSetsIso share the script name "two-title-sets", and so do Ntsc and
    // NtscIso. Each pair therefore shares one folder and one script run, and differs only in the
    // path used inside it.
    static const std::vector<Recipe> table = {
        {Q::TwoTitleSets, "two-title-sets", -1, nullptr, "disc"},
        {Q::TwoTitleSetsIso, "two-title-sets", -1, nullptr, "disc.iso"},
        {Q::Ntsc, "ntsc", -1, nullptr, "disc"},
        {Q::NtscIso, "ntsc", -1, nullptr, "disc.iso"},
        {Q::AllShort, "all-short", -1, nullptr, "disc"},
        {Q::LpcmAndDts, "lpcm-dts", -1, nullptr, "disc"},
        {Q::Encrypted, "encrypted-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             // Only the title's first VOB is scrambled; the IFOs stay readable.
             return changedCopy(from, folder, result, [](const QString& v) { return scrambleVob(v + "/VTS_01_1.VOB"); });
         },
         nullptr},
        {Q::TruncatedIso, "truncated-v1", Q::TwoTitleSetsIso,
         [](const QString& from, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("truncated.iso");
             // Keeps the first two fifths of the two-title-set image.
             return cutFile(from, *result, QFileInfo(from).size() * 2 / 5);
         },
         nullptr},
        {Q::RandomIfo, "random-ifo-v1", Q::AllShort,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 // Seeds 11 and 12 differ, so the IFO and its backup are garbage that does not
                 // match either.
                 return writeRandom(v + "/VIDEO_TS.IFO", 6144, 11) && writeRandom(v + "/VIDEO_TS.BUP", 6144, 12);
             });
         },
         nullptr},
        {Q::EmptyVob, "empty-vob-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             // The VOB stays in place but has zero bytes.
             return changedCopy(from, folder, result, [](const QString& v) { return QFile::resize(v + "/VTS_01_1.VOB", 0); });
         },
         nullptr},
        {Q::RandomIso, "random-iso-v1", -1,
         [](const QString&, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("random.iso");
             // 1 MiB of seeded random bytes, made without any base disc.
             return writeRandom(*result, 1 << 20, 13);
         },
         nullptr},
        {Q::EmptyVideoTs, "empty-video-ts-v1", -1,
         [](const QString&, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("disc");
             // Only an empty VIDEO_TS folder, with no files in it.
             return QDir().mkpath(*result + "/VIDEO_TS");
         },
         nullptr},
        {Q::CutManagerIfo, "cut-manager-ifo-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             // The manager IFO is cut to one sector while its backup stays whole; the next recipe
             // cuts both.
             return changedCopy(from, folder, result,
                                [](const QString& v) { return QFile::resize(v + "/VIDEO_TS.IFO", kSector); });
         },
         nullptr},
        {Q::CutManagerIfoAndBackup, "cut-manager-ifo-and-backup-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 return QFile::resize(v + "/VIDEO_TS.IFO", kSector) && QFile::resize(v + "/VIDEO_TS.BUP", kSector);
             });
         },
         nullptr},
        {Q::FifoVob, "fifo-vob-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             // The title's VOB is a FIFO, so nothing comes from it until a writer appears.
             return changedCopy(from, folder, result, [](const QString& v) { return fifoInstead(v, "VTS_01_1.VOB"); });
         },
         nullptr},
        {Q::FifoIfo, "fifo-ifo-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) { return fifoInstead(v, "VTS_01_0.IFO"); });
         },
         nullptr},
        {Q::RandomStamps, "random-stamps-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result,
                                [](const QString& v) { return randomizeStamps(v + "/VTS_01_1.VOB", false, 21); });
         },
         nullptr},
        {Q::RandomAudioStamps, "random-audio-stamps-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result,
                                [](const QString& v) { return randomizeStamps(v + "/VTS_01_1.VOB", true, 22); });
         },
         nullptr},
        {Q::HalfIso, "half-iso-v1", Q::NtscIso,
         [](const QString& from, const QString& folder, QString* result) {
             *result = QDir(folder).filePath("half.iso");
             // Keeps the first half of the NTSC image.
             return cutFile(from, *result, QFileInfo(from).size() / 2);
         },
         nullptr},
        {Q::ZeroedVobTail, "zeroed-vob-tail-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 // Zeroes the VOB from two fifths of its size on, rounded down to a sector.
                 return rewrite(v + "/VTS_01_1.VOB", [](QByteArray* data) { return zeroTail(data, data->size() * 2 / 5); });
             });
         },
         nullptr},
        {Q::BrokenAnglePointers, "broken-angle-pointers-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 // The IFO and its backup both get interleaved cells, so they still agree. Then
                 // every next-VOBU pointer after the third navigation pack is made random.
                 return markCellsInterleaved(v + "/VTS_01_0.IFO") && markCellsInterleaved(v + "/VTS_01_0.BUP") &&
                        breakNextVOBUPointers(v + "/VTS_01_1.VOB", 3, 23);
             });
         },
         nullptr},
        {Q::OversizedManagerTable, "oversized-manager-table-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 // The manager's table pointer sits at 0xC4 with its last-byte field at 4; for the
                 // title set they are 0xE4 and 0.
                 return oversizeTable(v + "/VIDEO_TS.IFO", 0xC4, 4) && oversizeTable(v + "/VIDEO_TS.BUP", 0xC4, 4);
             });
         },
         nullptr},
        {Q::OversizedTitleSetTable, "oversized-title-set-table-v1", Q::Ntsc,
         [](const QString& from, const QString& folder, QString* result) {
             return changedCopy(from, folder, result, [](const QString& v) {
                 return oversizeTable(v + "/VTS_01_0.IFO", 0xE4, 0) && oversizeTable(v + "/VTS_01_0.BUP", 0xE4, 0);
             });
         },
         nullptr},
        {Q::CutAfterFirstCell, "cut-after-first-cell-v1", Q::TwoTitleSets,
         [](const QString& from, const QString& folder, QString* result) {
             // Zeroes the first title set's VOB from the first navigation pack of VOB 2 on.
             return changedCopy(from, folder, result, [](const QString& v) { return zeroFromVob(v + "/VTS_01_1.VOB", 2); });
         },
         nullptr},
    };
    return table;
}

// Linear search; returns nullptr for a disc that has no entry.
const Recipe* recipeFor(Disc disc)
{
    for (const Recipe& recipe : recipes()) {
        if (recipe.disc == disc)
            return &recipe;
    }
    return nullptr;
}

// Recursive because path() calls itself for a base disc while already holding the lock.
std::recursive_mutex& generationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::string QuenraTestDvd::path(Disc disc)
{
    // The lock covers the whole of generation, so two threads asking for one disc never both build
    // it.
    std::lock_guard<std::recursive_mutex> lock(generationMutex());
    const Recipe* recipe = recipeFor(disc);
    if (!recipe) {
        ADD_FAILURE() << "No recipe for test DVD " << disc;
        return {};
    }
    QString from;
    // The base is made first. An empty path means its failure was already reported, so no second
    // failure is added.
    if (recipe->base >= 0) {
        from = QString::fromStdString(path(static_cast<Disc>(recipe->base)));
        if (from.isEmpty())
            return {};
    }
    const QDir media(QString::fromStdString(QuenraTestMedia::directory()));
    // For example "dvd-ntsc-1a2b3c4d".
    const QString finalName = QString("dvd-%1-%2").arg(QString::fromUtf8(recipe->name), QString::fromLatin1(scriptHash()));
    const QString finalFolder = media.absoluteFilePath(finalName);
    // Derived discs name the path they use in a marker file.
    auto resultIn = [recipe](const QString& folder) {
        if (recipe->result)
            return QDir(folder).filePath(QString::fromUtf8(recipe->result));
        // The marker holds only a file name, e.g. "truncated.iso". It is joined to whichever
        // folder is read, so it stays valid after the rename.
        QFile marker(QDir(folder).filePath("path.txt"));
        if (!marker.open(QIODevice::ReadOnly))
            return QString();
        return QDir(folder).filePath(QString::fromUtf8(marker.readAll()));
    };
    // An existing final folder is taken as complete, since only a finished temporary folder is
    // ever renamed to it.
    if (QFileInfo::exists(finalFolder))
        return resultIn(finalFolder).toStdString();

    const QString temporary = media.absoluteFilePath(temporaryName(finalName));
    std::string error = "writing failed";
    bool made = false;
    // Only the script supplies details; a derived disc reports "writing failed".
    if (!recipe->derive) {
        made = runScript(QString::fromUtf8(recipe->name), temporary, &error);
    } else {
        QString result;
        QDir().mkpath(temporary);
        made = recipe->derive(from, temporary, &result);
        // The marker is written only if `derive` succeeded. An empty file name fails, because the
        // write must return more than 0 bytes.
        QFile marker(QDir(temporary).filePath("path.txt"));
        made = made && marker.open(QIODevice::WriteOnly) &&
               marker.write(QFileInfo(result).fileName().toUtf8()) > 0;
    }
    // Renaming fails when another process has already put a non-empty folder at that name. Then
    // this copy is removed and the other one is used; a failure is reported only when no folder
    // exists.
    if (!made || std::rename(temporary.toLocal8Bit().constData(), finalFolder.toLocal8Bit().constData()) != 0) {
        QDir(temporary).removeRecursively();
        if (QFileInfo::exists(finalFolder))
            return resultIn(finalFolder).toStdString();
        ADD_FAILURE() << "Could not make test DVD " << recipe->name << ": " << error;
        return {};
    }
    return resultIn(finalFolder).toStdString();
}
