#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class JTCliProgress;

// The inputs of "quenra-cli convert" once the folders among them have been
// looked through (see JTFolderScan): a file given stays as it is and its
// output goes to the output folder; a folder given becomes the media files
// in it (with `recursive`, below it), whose outputs go to the same
// subfolders under the output folder. DVDs found are named and left out;
// files that are not media are left out and counted.
//
// Main thread.
class JTCliFolderInputs {
public:
    struct Input {
        QString path;
        QString outputFolder;
    };

    // Messages go to `progress` (borrowed): a line per DVD found, one per
    // folder at its end, and on a terminal a line that counts while the
    // folder is looked through.
    explicit JTCliFolderInputs(JTCliProgress* progress);

    // The output folder itself is never looked through.
    std::vector<Input> expand(const QStringList& arguments, bool recursive, const QString& outputRoot);

private:
    void lookThrough(const QString& folder, bool recursive, const QString& outputRoot, std::vector<Input>* inputs);

    JTCliProgress* m_progress;
};
