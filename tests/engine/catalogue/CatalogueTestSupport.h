#pragma once

// Helpers shared by the catalogue tests: owned references, storage files in
// a temporary folder, and small descriptions built from the codec tables.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ASAudioDescription.h"
#include "ASCodecMeta.h"
#include "ASStorage.h"
#include "ASVideoDescription.h"
#include "QuenraTestRef.h"
#include "StorageTestFile.h"

namespace cataloguetest {

using quenratest::openStorageFile;
using quenratest::Ref;
using quenratest::writeStorageFile;

// A folder of its own for each test that writes files.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(m_dir.isValid()); }
    std::string path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)).toStdString(); }

private:
    QTemporaryDir m_dir;
};

inline std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A video description of `codec` with the codec's resolution and bit-rate
// options (new; the caller owns it).
inline ASVideoDescription* videoOf(ASCodecID codec)
{
    Ref<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codec));
    auto* video = new ASVideoDescription();
    video->setCodecID(codec);
    for (int i = 0; i < meta->getMaxResolutionNum(); ++i)
        video->addResolution(*meta->getResolutionWith(i));
    for (int i = 0; i < meta->getMaxFrameRateNum(); ++i)
        video->addFramerateList(meta->getFrameRateWith(i));
    for (int i = 0; i < meta->getMaxBitrateNum(); ++i)
        video->addBitrateList(meta->getBitrateWith(i));
    return video;
}

// An audio description of `codec` with the codec's options (new; the caller owns it).
inline ASAudioDescription* audioOf(ASCodecID codec)
{
    Ref<ASCodecMeta> meta(ASCodecMeta::ASCodecMetaFromID(codec));
    auto* audio = new ASAudioDescription();
    audio->setCodecID(codec);
    for (int i = 0; i < meta->getMaxSamplerateNum(); ++i)
        audio->addSamplerateList(meta->getSamplerateWith(i));
    for (int i = 0; i < meta->getMaxBitrateNum(); ++i)
        audio->addBitrateList(meta->getBitrateWith(i));
    for (int i = 0; i < meta->getMaxChannelNum(); ++i)
        audio->addChannelLayoutList(meta->getChannelWith(i));
    return audio;
}

} // namespace cataloguetest
