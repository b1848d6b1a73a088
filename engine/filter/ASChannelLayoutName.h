#pragma once

#include <cstdint>
#include <string>

// Channel-layout text for filter strings (aformat, pan, abuffer).
// FFmpeg's own name ("stereo", "5.1(side)") when FFmpeg reads that name back
// as the same mask, else the mask in hexadecimal ("0x40f"), which every
// libavfilter layout option accepts. A mask of 0 stands for the default
// layout of `channels`; with neither, the text is empty.
std::string ASChannelLayoutName(uint64_t mask, int channels = 0);
