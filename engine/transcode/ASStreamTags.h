#pragma once

#include "ASTranscodingSource.h"

class ASIOSource;
struct AVFormatContext;
struct AVStream;

// The tags of a stream that players show when choosing a track: its
// language and its title. A converted stream keeps those of the source
// stream it comes from.
class ASStreamTags {
public:
    // Copies the language and title of `source`'s current stream of `type`
    // onto `out`, a stream of the output `output`. MP4-family muxers write a
    // track's name from its handler name, so the title goes there as well.
    // Nothing happens without a source, its I/O source or such a stream.
    static void carry(const ASTranscodingSource* source, ASMediaType type, const AVFormatContext* output,
                      AVStream* out);
    // The same for container stream `stream` of `io`. A two-letter
    // language code (a DVD's) becomes the three-letter one outputs carry.
    static void carryStream(ASIOSource* io, unsigned stream, const AVFormatContext* output, AVStream* out);
};
