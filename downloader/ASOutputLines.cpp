/*
 * Splits a byte stream into bounded lines. m_partial carries an unfinished line across append
 * calls, m_dropping marks that the current line already overflowed, and m_cut records that any
 * line ever did.
 */
#include "ASOutputLines.h"

#include <algorithm>

ASOutputLines::ASOutputLines(qsizetype maxLineBytes)
    : m_maxLineBytes(qMax<qsizetype>(1, maxLineBytes))
{
}

QByteArray ASOutputLines::append(const QByteArray& bytes)
{
    QByteArray complete;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* at = begin;
    while (at < end) {
        const char* const stop = std::find_if(at, end, [](char c) { return c == '\n' || c == '\r'; });
        const qsizetype length = stop - at;
        if (!m_dropping) {
            // With a limit of 4, a partial "ab" and a chunk "cdef\n": room is 2, so "abcd" is
            // kept, "ef" is dropped and both flags are set, yet the "\n" still ends the line.
            const qsizetype room = m_maxLineBytes - m_partial.size();
            m_partial.append(at, qMin(length, room));
            if (length > room) {
                m_dropping = true;
                m_cut = true;
            }
        }
        if (stop == end)
            break;
        complete.append(m_partial);
        // "\r\n" therefore yields two lines, the second of them empty.
        complete.append(*stop);
        m_partial.clear();
        m_dropping = false;
        at = stop + 1;
    }
    return complete;
}

QByteArray ASOutputLines::finish()
{
    QByteArray rest;
    rest.swap(m_partial);
    m_dropping = false;
    return rest;
}
