/*
 * Translates codec identifiers between FFmpeg's AVCodecID and the engine's ASCodecID through two
 * tables searched linearly. Each direction scans its own table and returns the first matching row,
 * so entry order decides which row wins when one side repeats. The directions differ: FFmpeg's
 * PCM_S24LE reads as the engine's pcm, but pcm writes back as H.264; AMR-WB+ writes as AMR-WB,
 * while AMR-WB reads back only as AMR-WB; SRT and ASS can be written but read back as H.264.
 */
#include "ASCodecID.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace {

// One row of the translation tables, pairing an FFmpeg identifier with an engine identifier.
struct CodecPair {
    AVCodecID av;
    ASCodecID as;
};

// FFmpeg to engine, in lookup order. H.264 is the fallback, not an entry.
constexpr CodecPair kFromAV[] = {
    { AV_CODEC_ID_MPEG1VIDEO, ASCodecIDMPEG1Video },
    { AV_CODEC_ID_MPEG2VIDEO, ASCodecIDMPEG2Video },
    { AV_CODEC_ID_H263, ASCodecIDH263 },
    { AV_CODEC_ID_MJPEG, ASCodecIDMJPEG },
    { AV_CODEC_ID_MPEG4, ASCodecIDMPEG4 },
    { AV_CODEC_ID_MSMPEG4V2, ASCodecIDMSMPEG4V2 },
    { AV_CODEC_ID_MSMPEG4V3, ASCodecIDMSMPEG4V3 },
    { AV_CODEC_ID_WMV1, ASCodecIDWMV1 },
    { AV_CODEC_ID_WMV2, ASCodecIDWMV2 },
    { AV_CODEC_ID_FLV1, ASCodecIDFLV },
    { AV_CODEC_ID_DVVIDEO, ASCodecIDDVVideo },
    { AV_CODEC_ID_VP8, ASCodecIDVP8 },
    { AV_CODEC_ID_VP9, ASCodecIDVP9 },
    { AV_CODEC_ID_HEVC, ASCodecIDH265 },
    { AV_CODEC_ID_PCM_S16LE, ASCodecIDS16LE },
    { AV_CODEC_ID_PCM_S16BE, ASCodecIDS16BE },
    { AV_CODEC_ID_PCM_S24LE, ASCodecIDPCM },
    { AV_CODEC_ID_PCM_DVD, ASCodecIDPCMDVD },
    { AV_CODEC_ID_ADPCM_IMA_QT, ASCodecIDADPCMIMAQT },
    { AV_CODEC_ID_ADPCM_IMA_WAV, ASCodecIDADPCMIMAWAV },
    { AV_CODEC_ID_ADPCM_MS, ASCodecIDADPCMMS },
    { AV_CODEC_ID_AMR_NB, ASCodecIDAMRNB },
    { AV_CODEC_ID_AMR_WB, ASCodecIDAMRWB },
    { AV_CODEC_ID_MP2, ASCodecIDMP2 },
    { AV_CODEC_ID_MP3, ASCodecIDMP3 },
    { AV_CODEC_ID_AAC, ASCodecIDAAC },
    { AV_CODEC_ID_AC3, ASCodecIDAC3 },
    { AV_CODEC_ID_VORBIS, ASCodecIDVorbis },
    { AV_CODEC_ID_WMAV1, ASCodecIDWMAV1 },
    { AV_CODEC_ID_WMAV2, ASCodecIDWMAV2 },
    { AV_CODEC_ID_FLAC, ASCodecIDFLAC },
    { AV_CODEC_ID_ALAC, ASCodecIDALAC },
    { AV_CODEC_ID_OPUS, ASCodecIDOpus },
};

// Engine to FFmpeg. AMR-WB+ is encoded as AMR-WB; "pcm", "nb", "xvid" and
// H.264 itself fall back to H.264.
constexpr CodecPair kToAV[] = {
    { AV_CODEC_ID_AAC, ASCodecIDAAC },
    { AV_CODEC_ID_MP3, ASCodecIDMP3 },
    { AV_CODEC_ID_MP2, ASCodecIDMP2 },
    { AV_CODEC_ID_AC3, ASCodecIDAC3 },
    { AV_CODEC_ID_PCM_S16LE, ASCodecIDS16LE },
    { AV_CODEC_ID_PCM_S16BE, ASCodecIDS16BE },
    { AV_CODEC_ID_WMAV1, ASCodecIDWMAV1 },
    { AV_CODEC_ID_WMAV2, ASCodecIDWMAV2 },
    { AV_CODEC_ID_ADPCM_IMA_WAV, ASCodecIDADPCMIMAWAV },
    { AV_CODEC_ID_ADPCM_IMA_QT, ASCodecIDADPCMIMAQT },
    { AV_CODEC_ID_ADPCM_MS, ASCodecIDADPCMMS },
    { AV_CODEC_ID_AMR_NB, ASCodecIDAMRNB },
    { AV_CODEC_ID_AMR_WB, ASCodecIDAMRWB },
    { AV_CODEC_ID_AMR_WB, ASCodecIDAMRWBPlus },
    { AV_CODEC_ID_VORBIS, ASCodecIDVorbis },
    { AV_CODEC_ID_ALAC, ASCodecIDALAC },
    { AV_CODEC_ID_PCM_DVD, ASCodecIDPCMDVD },
    { AV_CODEC_ID_OPUS, ASCodecIDOpus },
    { AV_CODEC_ID_FLAC, ASCodecIDFLAC },
    { AV_CODEC_ID_HEVC, ASCodecIDH265 },
    { AV_CODEC_ID_VP8, ASCodecIDVP8 },
    { AV_CODEC_ID_MPEG4, ASCodecIDMPEG4 },
    { AV_CODEC_ID_MSMPEG4V2, ASCodecIDMSMPEG4V2 },
    { AV_CODEC_ID_MSMPEG4V3, ASCodecIDMSMPEG4V3 },
    { AV_CODEC_ID_WMV1, ASCodecIDWMV1 },
    { AV_CODEC_ID_WMV2, ASCodecIDWMV2 },
    { AV_CODEC_ID_H263, ASCodecIDH263 },
    { AV_CODEC_ID_FLV1, ASCodecIDFLV },
    { AV_CODEC_ID_MPEG2VIDEO, ASCodecIDMPEG2Video },
    { AV_CODEC_ID_MPEG1VIDEO, ASCodecIDMPEG1Video },
    { AV_CODEC_ID_VP9, ASCodecIDVP9 },
    { AV_CODEC_ID_DVVIDEO, ASCodecIDDVVideo },
    { AV_CODEC_ID_MJPEG, ASCodecIDMJPEG },
    { AV_CODEC_ID_SRT, ASCodecIDSRT },
    { AV_CODEC_ID_ASS, ASCodecIDASS },
};

} // namespace

// Linear scan of kFromAV; AV_CODEC_ID_HEVC finds its row and gives ASCodecIDH265, while
// AV_CODEC_ID_H264 has no row and reaches the fallback.
ASCodecID codecIDFromAVCodecID(int avCodecID)
{
    for (const CodecPair& pair : kFromAV) {
        if (pair.av == avCodecID)
            return pair.as;
    }
    // Every unmatched value, including SRT, ASS and H.264 itself, lands here.
    return ASCodecIDH264;
}

// Linear scan of kToAV by engine identifier; AMR-WB+ finds the second AMR-WB row, while
// ASCodecIDPCM, NB, XVID or any unlisted value reach the fallback.
int avCodecIDFromCodecID(ASCodecID codecID)
{
    // Two rows share AV_CODEC_ID_AMR_WB, but their engine sides differ, so each engine value still
    // matches at most one row.
    for (const CodecPair& pair : kToAV) {
        if (pair.as == codecID)
            return pair.av;
    }
    return AV_CODEC_ID_H264;
}
