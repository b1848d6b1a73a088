// libFuzzer target for the storage reader: any bytes as a file must open,
// walk and read without a crash, a leak, a hang or an unbounded allocation.

#include "ASStorage.h"
#include "ASStorageEntry.h"
#include "ASStorageFileIO.h"
#include "ASStorageMemoryIO.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string inputPath;

class ReadingMemoryIO : public ASStorageMemoryIO {
public:
    bool isOut() override { return false; }
};

// Visits every key and every first-of-its-name section once; later sections
// of a repeated name are unreachable through lookups by name.
void walk(ASStorage* storage)
{
    const ASStorageEntry* current = storage->getCurrentEntry();
    for (size_t i = 0; i < current->childCount(); ++i) {
        const ASStorageEntry* child = current->childAt(i);
        const char* name = child->name();
        storage->readIntForKey(name);
        free(storage->readStringForKey(name));
        uint64_t length = 0;
        free(storage->readBytesForKey(name, &length));
        char fixed[16];
        storage->readStringForKey(name, fixed, sizeof fixed);
        if (child->childCount() && current->childNamed(name) == child && storage->startReadSection(name)) {
            walk(storage);
            storage->endReadSection(name);
        }
    }
}

void removeInput()
{
    std::remove(inputPath.c_str());
}

} // namespace

// The scratch input lives beside the fuzzer (in the build tree), not in
// whatever folder it is started from, and goes when the run ends.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    std::string folder = ".";
    if (*argc > 0) {
        const std::string program = (*argv)[0];
        const size_t slash = program.rfind('/');
        if (slash != std::string::npos)
            folder = program.substr(0, slash);
    }
    inputPath = folder + "/storage-fuzz-input-" + std::to_string(getpid()) + ".fcfg";
    std::atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(inputPath.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    ASStorageIO* io = new ASStorageFileIO(inputPath.c_str(), false);
    auto* storage = new ASStorage(io);
    io->release();
    walk(storage);
    storage->release();

    auto* memory = new ReadingMemoryIO;
    memory->writeBytes(reinterpret_cast<const char*>(data), size);
    memory->seek(0);
    storage = new ASStorage(memory);
    memory->release();
    walk(storage);
    storage->release();
    return 0;
}
