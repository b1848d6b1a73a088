/*
 * Deleters behind the owning pointer types: each hands its object to the matching FFmpeg free
 * call, or drops one ASObject reference.
 */
#include "ASFFmpegPointers.h"

#include "ASObject.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

void AVCodecContextDeleter::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void AVPacketDeleter::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

void AVOutputContextDeleter::operator()(AVFormatContext* context) const
{
    if (!context)
        return;
    // Closes the output's I/O only when the muxer writes through one; avio_closep also nulls pb
    // before the context is freed.
    if (context->oformat && !(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

void AVInputContextDeleter::operator()(AVFormatContext* context) const
{
    // avformat_close_input closes the input and frees the context in one call.
    avformat_close_input(&context);
}

void ASObjectReleaser::operator()(const ASObject* object) const
{
    if (object)
        object->release();
}
