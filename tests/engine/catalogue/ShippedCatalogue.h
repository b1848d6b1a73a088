#pragma once

// The catalogue the build ships ("format.fcfg" and "format.res" in the bin
// dir, beside the programs), read the way the program reads it, plus a walk
// over every preset with its category path.

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "ASFormatDescriptionCategory.h"
#include "ASFormatDescription.h"
#include "ASFormatDescriptionMgr.h"
#include "ASImageResourceMgr.h"
#include "ASImageResourceStorage.h"
#include "StorageTestFile.h"

namespace cataloguetest {

inline std::string shippedPath(const char* name) { return std::string(QUENRA_BINARY_DIR) + "/bin/" + name; }

inline std::string catalogueSourcePath() { return std::string(QUENRA_SOURCE_DIR) + "/tools/catalogue/catalogue.json"; }

struct ShippedCatalogue {
    ShippedCatalogue()
        : fcfgPath(shippedPath("format.fcfg")),
          resPath(shippedPath("format.res")),
          blob(resPath.c_str()),
          images(blob),
          catalogue(&images)
    {
        read = catalogue.readFromStorage(quenratest::openStorageFile(fcfgPath, false).get(), 0);
    }

    const ASFormatDescriptionCategory* root() const { return catalogue.getRootCategory(); }

    // Calls `visit` for every preset, with its category path and index.
    void forEachPreset(const std::function<void(const QList<int>&, int, const ASFormatDescription*)>& visit) const
    {
        walk(root(), {}, visit);
    }

    std::string fcfgPath;
    std::string resPath;
    ASImageResourceStorage blob;
    ASImageResourceMgr images;
    ASFormatDescriptionMgr catalogue;
    bool read = false;

private:
    static void walk(const ASFormatDescriptionCategory* category, const QList<int>& path,
                     const std::function<void(const QList<int>&, int, const ASFormatDescription*)>& visit)
    {
        for (int i = 0; i < category->getNumOfSubCategories(); ++i)
            walk(category->getDescriptionCategoryWith(i), QList<int>(path) << i, visit);
        for (int i = 0; i < category->getNumOfFormatDescriptions(); ++i)
            visit(path, i, category->getDescriptionWith(i));
    }
};

// "[3,1] 2 Android Tablet": names a preset in failure messages.
inline std::string presetLabel(const QList<int>& path, int index, const ASFormatDescription* preset)
{
    std::string text = "[";
    for (int i = 0; i < path.size(); ++i)
        text += (i ? "," : "") + std::to_string(path[i]);
    return text + "] " + std::to_string(index) + " " + preset->getName();
}

} // namespace cataloguetest
