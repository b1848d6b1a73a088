/*
 * Copies a source stream's language and title tags onto an output stream. carry finds the current
 * video or audio stream of the source's I/O layer and hands its index to carryStream. carryStream
 * prefers the stream's language tag over the I/O layer's own language and widens two-letter codes.
 * For MP4-family muxers it also writes the title as handler_name.
 */
#include "ASStreamTags.h"

#include <cstring>

#include "ASIOSource.h"
#include "ASLanguageCode.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Compares the muxer's short name with the MP4 and QuickTime family names; a missing context,
// format or name gives false.
bool writesHandlerName(const AVFormatContext* output)
{
    if (!output || !output->oformat || !output->oformat->name)
        return false;
    const char* name = output->oformat->name;
    for (const char* muxer : { "mp4", "mov", "ipod", "3gp", "3g2", "psp", "f4v" }) {
        if (std::strcmp(name, muxer) == 0)
            return true;
    }
    return false;
}

} // namespace

void ASStreamTags::carry(const ASTranscodingSource* source, ASMediaType type, const AVFormatContext* output,
                         AVStream* out)
{
    if (!source || !out)
        return;
    // ioSource() only hands out the source's I/O layer; nothing is changed.
    ASIOSource* io = const_cast<ASTranscodingSource*>(source)->ioSource();
    if (!io)
        return;
    const int stream = type == ASMediaTypeVideo ? io->getCurrentVideoStream() : io->getCurrentAudioStream();
    if (stream < 0)
        return;
    carryStream(io, static_cast<unsigned>(stream), output, out);
}

void ASStreamTags::carryStream(ASIOSource* io, unsigned index, const AVFormatContext* output, AVStream* out)
{
    if (!io || !out)
        return;
    const char* language = io->getStreamTag(index, "language");
    if (!language)
        language = io->getStreamLanguage(index);
    if (language && std::strlen(language) == 2)
        language = ASLanguageCode::iso639_2(language);
    // An empty language or "und" (undetermined) is not written, so the output stream gets no
    // language tag.
    if (language && language[0] && std::strcmp(language, "und") != 0)
        av_dict_set(&out->metadata, "language", language, 0);
    if (const char* title = io->getStreamTag(index, "title")) {
        av_dict_set(&out->metadata, "title", title, 0);
        if (writesHandlerName(output))
            av_dict_set(&out->metadata, "handler_name", title, 0);
    }
}
