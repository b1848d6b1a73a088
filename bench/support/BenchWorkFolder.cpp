/*
 * Picks the folder a benchmark writes into: either a given path, made on demand, or a temporary
 * one owned through m_temporary, so it is removed only when this object is destroyed.
 */
#include "BenchWorkFolder.h"

#include <QDir>

#include <cstdio>

BenchWorkFolder::BenchWorkFolder(const char* bench, const QString& given)
{
    if (given.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        m_valid = m_temporary->isValid();
        m_path = m_temporary->path();
    } else {
        // mkpath also succeeds where the folder already exists, so a folder from an earlier run is
        // reused along with its files.
        m_valid = QDir().mkpath(given);
        m_path = given;
    }
    if (!m_valid)
        std::fprintf(stderr, "%s: could not make the work folder %s\n", bench, qPrintable(given));
}

bool BenchWorkFolder::isValid() const
{
    return m_valid;
}

QString BenchWorkFolder::path() const
{
    return m_path;
}

QString BenchWorkFolder::filePath(const QString& name) const
{
    return QDir(m_path).filePath(name);
}
