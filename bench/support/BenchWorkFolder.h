#pragma once

// Where a benchmark writes its input and outputs: the folder the user gave
// (made where missing, kept afterwards, so its files can be looked at), or
// a temporary one removed with this object.

#include <QString>
#include <QTemporaryDir>

#include <memory>

class BenchWorkFolder {
public:
    // `given`: the folder to use; empty for a temporary one. Where it cannot
    // be made, says "<bench>: could not make the work folder ..." on stderr.
    BenchWorkFolder(const char* bench, const QString& given);

    bool isValid() const;
    QString path() const;
    QString filePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_path;
    bool m_valid = false;
};
