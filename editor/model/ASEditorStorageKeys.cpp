/*
 * Writes a text as Latin-1 into a fixed-size, zero-filled storage field and reads it back, falling
 * back to a given text when the key is absent.
 */
#include "ASEditorStorageKeys.h"

#include <QByteArray>

#include <vector>

namespace ASEditorStorageKeys {

void writeFixedText(ASStorage* storage, const char* key, const QString& text, int size)
{
    // At most size - 1 bytes are copied, so the last byte stays 0. Example: size 8 and "watermark"
    // store "waterma" followed by a zero.
    std::vector<char> field(static_cast<size_t>(size), '\0');
    const QByteArray bytes = text.toLatin1();
    const int n = std::min<int>(bytes.size(), size - 1);
    std::copy(bytes.constData(), bytes.constData() + n, field.begin());
    storage->writeStringForKey(key, field.data(), size);
}

QString readFixedText(ASStorage* storage, const char* key, int size, const QString& fallback)
{
    if (!storage->validKeyOfCurrentEntry(key))
        return fallback;
    // The buffer is one byte larger and its last byte is forced to 0, so a stored field with no
    // terminator still ends.
    std::vector<char> field(static_cast<size_t>(size) + 1, '\0');
    storage->readStringForKey(key, field.data(), size);
    field[static_cast<size_t>(size)] = '\0';
    return QString::fromLatin1(field.data());
}

} // namespace ASEditorStorageKeys
