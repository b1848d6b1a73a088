// Writes the fuzzer's seed corpus: sound storage files made by the writer
// itself, plus the older header form, into the folder given as argument.

#include "ASStorage.h"
#include "ASStorageFileIO.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Releases its own I/O reference right after building the storage; body fills the storage, and
// endWrite runs before release so each seed is finished even when body writes nothing.
void writeSeed(const std::string& path, const std::function<void(ASStorage*)>& body)
{
    ASStorageIO* io = new ASStorageFileIO(path.c_str(), true);
    auto* storage = new ASStorage(io);
    io->release();
    body(storage);
    storage->endWrite();
    storage->release();
}

void writeOlderHeaderSeed(const std::string& path)
{
    // Version 11 and table offset 24 as 8-byte fields, one value, root + key.
    unsigned char bytes[16 + 8 + 2 * 148] = {11};
    // Bytes not set stay zero from the brace initializer, so the version field reads 11 across its
    // eight bytes.
    bytes[8] = 24;
    bytes[16] = 42;
    const unsigned char rootName[] = "root";
    for (size_t i = 0; i < 4; ++i)
        bytes[24 + 16 + i] = rootName[i];
    bytes[24 + 144] = 1;
    // The key record starts after the first 148-byte record, at offset 24 + 148 = 172.
    unsigned char* key = bytes + 24 + 148;
    key[0] = 8;
    key[8] = 16;
    key[16] = 'v';
    // If the file can't open, this seed is skipped silently and main still returns 0.
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return;
    fwrite(bytes, 1, sizeof bytes, file);
    fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    writeSeed(dir + "/empty.fcfg", [](ASStorage*) {});
    writeSeed(dir + "/section.fcfg", [](ASStorage* s) {
        s->startSection("A");
        s->writeIntForKey("x", 5);
        s->endSection("A");
    });
    writeSeed(dir + "/mixed.fcfg", [](ASStorage* s) {
        s->startSection("ASFormatDescription_0");
        s->writeStringForKey("name", "MP4");
        // Zeros sit between the letters, so this string's length comes only from the stored size,
        // not a terminator.
        const char fixed[8] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
        s->writeStringForKey("fixed", fixed, sizeof fixed);
        s->writeBytesForKey("blob", "\x01\x02\x03", 3);
        s->startSection("inner");
        // A value above 32 bits, then the same key again, puts a wide integer and a repeated key
        // in the seed.
        s->writeIntForKey("k", (uint64_t{1} << 32) + 7);
        s->writeIntForKey("k", 1);
        s->endSection("inner");
        s->endSection("ASFormatDescription_0");
        s->startSection("ASFormatDescription_1");
        s->endSection("ASFormatDescription_1");
    });
    writeOlderHeaderSeed(dir + "/older.fcfg");
    return 0;
}
