#pragma once

#include <cstdint>
#include <vector>

// Splits one 2048-byte program-stream pack of a DVD into its elementary
// stream pieces. Stateless; any thread.
class ASDVDPackParser {
public:
    // Stream keys: the PES stream ID, or for private stream 1 the sub-stream
    // ID plus kPrivateStream (0x180 + n AC-3, 0x188 + n DTS, 0x1A0 + n LPCM,
    // 0x120 + n sub-picture).
    static constexpr int kPrivateStream = 0x100;
    static constexpr int kVideoKey = 0xE0;

    struct Piece {
        int key = 0;
        // 90 kHz, -1 when the PES header carries none.
        int64_t pts = -1;
        int64_t dts = -1;
        // Borrowed from the pack buffer, without the PES and the private
        // sub-stream headers.
        const uint8_t* data = nullptr;
        int size = 0;
        // The PES scrambling-control bits are set: the payload is CSS
        // encrypted.
        bool scrambled = false;
        // AC-3 and DTS: where in `data` the first audio frame starting in
        // this packet begins, -2 when none starts in it. -1 for other streams.
        int firstAccess = -1;
    };

    // The pieces of `pack` (2048 bytes) in order; false when it is no
    // program-stream pack. Navigation, padding and system headers give none.
    static bool Parse(const uint8_t* pack, std::vector<Piece>* pieces);
    // Whether `pack` starts with an MPEG-2 pack header, as every sector of a
    // VOB does; zeroed or overwritten sectors do not.
    static bool IsPack(const uint8_t* pack);
    // Whether `pack` is a navigation pack (PCI and DSI).
    static bool IsNavigationPack(const uint8_t* pack);
    // The key's kind: 0 video, 1 audio, 2 sub-picture, -1 other.
    static int KindOfKey(int key);

private:
    static int64_t readTimestamp(const uint8_t* bytes);
};
