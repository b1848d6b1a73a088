/*
 * Decodes the MPEG-2 program-stream layout of a DVD sector. IsPack and IsNavigationPack test fixed
 * byte positions, and Parse walks the PES packets after the pack header, keeping only video, MPEG
 * audio and private stream 1 payloads. Each kept payload becomes a Piece whose key folds in the
 * private sub-stream ID and whose timestamps come from readTimestamp. Its data points into the
 * caller's buffer, so a piece stays valid only as long as that buffer does. KindOfKey classifies
 * those keys for callers.
 */
#include "ASDVDPackParser.h"

namespace {

constexpr int kPackSize = 2048;

}  // namespace

// Rebuilds the 33-bit timestamp spread over five bytes with marker bits. Bits 30-32 come from byte
// 0, 22-29 from byte 1, 15-21 from byte 2, 7-14 from byte 3 and 0-6 from byte 4, and each marker
// bit is masked or shifted out.
int64_t ASDVDPackParser::readTimestamp(const uint8_t* b)
{
    return (static_cast<int64_t>(b[0] & 0x0e) << 29) | (static_cast<int64_t>(b[1]) << 22) |
           (static_cast<int64_t>(b[2] & 0xfe) << 14) | (static_cast<int64_t>(b[3]) << 7) | (b[4] >> 1);
}

bool ASDVDPackParser::IsPack(const uint8_t* pack)
{
    // DVDs use MPEG-2 pack headers only.
    return pack[0] == 0 && pack[1] == 0 && pack[2] == 1 && pack[3] == 0xBA && (pack[4] & 0xC0) == 0x40;
}

// Only the four start codes at offsets 0, 38 and 1024 are checked, not the packet lengths;
// readNavigation still has libdvdread decode the contents.
bool ASDVDPackParser::IsNavigationPack(const uint8_t* pack)
{
    // Pack header (14), system header (24), then PCI and DSI as private
    // stream 2 at fixed places.
    return pack[0] == 0 && pack[1] == 0 && pack[2] == 1 && pack[3] == 0xBA && pack[38] == 0 && pack[39] == 0 &&
           pack[40] == 1 && pack[41] == 0xBF && pack[1024] == 0 && pack[1025] == 0 && pack[1026] == 1 &&
           pack[1027] == 0xBF;
}

// The key ranges are 0xE0-0xEF for MPEG video, 0xC0-0xDF for MPEG audio, 0x180-0x1AF for
// private-stream audio, and 0x120-0x13F for sub-pictures. Any other key, padding included, gives
// -1.
int ASDVDPackParser::KindOfKey(int key)
{
    if (key >= 0xE0 && key <= 0xEF)
        return 0;
    if ((key >= 0xC0 && key <= 0xDF) || (key >= 0x180 && key <= 0x1AF))
        return 1;
    if (key >= 0x120 && key <= 0x13F)
        return 2;
    return -1;
}

bool ASDVDPackParser::Parse(const uint8_t* pack, std::vector<Piece>* pieces)
{
    // Cleared first, so a rejected pack never leaves pieces from an earlier call.
    pieces->clear();
    if (!IsPack(pack))
        return false;
    // The low three bits of byte 13 count the stuffing bytes after the 14-byte pack header. A
    // value of 0xF8 gives 0, so the first packet then starts at offset 14.
    int pos = 14 + (pack[13] & 7);
    // Each packet needs its 6-byte start code and length inside the 2048 bytes. Anything malformed
    // stops the walk, and the pieces found so far are kept.
    while (pos + 6 <= kPackSize) {
        const uint8_t* p = pack + pos;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1)
            break;
        const int id = p[3];
        const int length = (p[4] << 8) | p[5];
        const int end = pos + 6 + length;
        // IDs below 0xBB are not stream packets (0xB9 ends the program stream and 0xBA starts a
        // pack), so they also end the walk.
        if (end > kPackSize || id < 0xBB)
            break;
        // pos moves on before any filtering, so a packet that is skipped still leads on to the
        // next one.
        pos = end;
        const bool elementary = id == 0xBD || (id >= 0xC0 && id <= 0xEF);
        if (!elementary || length < 3)
            continue;
        // The top bits 10 mark an MPEG-2 PES header; packets without one are skipped.
        if ((p[6] & 0xC0) != 0x80)
            continue;
        Piece piece;
        piece.scrambled = (p[6] & 0x30) != 0;
        // A value of 2 means PTS only and 3 means PTS and DTS, taken from the PTS_DTS_flags bits.
        const int flags = p[7] >> 6;
        const int headerLength = p[8];
        // The payload follows the 6 start and length bytes, 3 fixed header bytes and the optional
        // fields. With header length 5 (PTS only) it starts at byte 14 of the packet. A header
        // that claims more than the packet holds is dropped.
        int payload = 9 + headerLength;
        if (payload > 6 + length)
            continue;
        if ((flags & 2) && headerLength >= 5)
            piece.pts = readTimestamp(p + 9);
        if (flags == 3 && headerLength >= 10)
            piece.dts = readTimestamp(p + 14);
        piece.key = id;
        // In private stream 1 the first payload byte is a sub-stream ID. It sets the key and how
        // many sub-header bytes are skipped, and IDs outside the three handled ranges are dropped.
        if (id == 0xBD) {
            if (payload >= 6 + length)
                continue;
            const int sub = p[payload];
            piece.key = kPrivateStream + sub;
            // Sub-picture: only the ID byte is skipped.
            if (sub >= 0x20 && sub <= 0x3F)
                payload += 1;
            else if (sub >= 0x80 && sub <= 0x8F) {
                if (payload + 4 > 6 + length)
                    continue;
                // Counted from the last byte of the pointer itself.
                const int pointer = (p[payload + 2] << 8) | p[payload + 3];
                // The pointer counts from its own last byte, which is byte 3 after the sub-stream
                // ID, while data starts at byte 4. So pointer 1 means offset 0, and a zero pointer
                // means no frame starts here, which gives -2.
                piece.firstAccess = pointer > 0 ? pointer - 1 : -2;
                payload += 4;  // sub-stream, frame count, first access unit
            }
            else if (sub >= 0xA0 && sub <= 0xAF)
                payload += 4;  // the LPCM header stays for the decoder
            else
                continue;
        }
        // Whatever follows the headers becomes the piece; an empty remainder yields none.
        const int size = 6 + length - payload;
        if (size <= 0)
            continue;
        piece.data = p + payload;
        piece.size = size;
        pieces->push_back(piece);
    }
    return true;
}
