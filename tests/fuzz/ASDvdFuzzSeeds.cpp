// Packs a disc folder of one title set into the DVD fuzzer's input layout:
//   dvd_fuzz_seeds FOLDER OUTPUT
// where FOLDER holds VIDEO_TS with VIDEO_TS.IFO, VTS_01_0.IFO, VTS_01_1.VOB.

#include "DvdFuzzInput.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool readFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dvd_fuzz_seeds FOLDER OUTPUT\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/VIDEO_TS/";
    dvdfuzz::DiscFiles files;
    if (!readFile(folder + "VIDEO_TS.IFO", &files.managerIfo) || !readFile(folder + "VTS_01_0.IFO", &files.titleSetIfo) ||
        !readFile(folder + "VTS_01_1.VOB", &files.titleVob)) {
        std::fprintf(stderr, "dvd_fuzz_seeds: %s lacks a file of title set 1\n", argv[1]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << dvdfuzz::pack(files);
    return out ? 0 : 1;
}
