#pragma once

#include <string>

// Small DVDs for tests, authored at test time with ffmpeg, spumux,
// dvdauthor and genisoimage (tests/support/make-test-dvd.sh) into the build
// tree the first time a test asks for them, and reused afterwards. Like
// QuenraTestMedia, each disc is made under a temporary name and renamed into
// place, so test programs running at once do not collide.
class QuenraTestDvd {
public:
    enum Disc {
        // PAL 352x288, 25 fps. Title set 1: AC-3 tracks "en" (stereo), "de"
        // (5.1) and "qq" (stereo, a code outside the language table);
        // sub-picture tracks "en" (a white 160x32 block at 96,224 shown 2-4 s
        // into title 1) and "de" (a yellow 96x24 block at 32,32 shown 5-6 s);
        // titles of 35 s (cells of 12, 12 and 11 s, each with its own clock;
        // 4 chapters), 9 s and 15 s (one cell). Title set 2: one MP2 track
        // "fr" (stereo); titles of 11 s and 12 s. Volume "QUENRA_TEST" in
        // the image.
        TwoTitleSets,
        // The same disc as an ISO image.
        TwoTitleSetsIso,
        // NTSC 352x240, 29.97 fps, one MP2 track "en": titles of 11 s and 6 s.
        Ntsc,
        // PAL: titles of 3 s and 4 s only.
        AllShort,
        // PAL 352x288, one 12 s title with an LPCM track "en" (stereo,
        // 16 bit, a 220 Hz tone) and a DTS track "de" (5.1, a 440 Hz tone in
        // the centre channel).
        LpcmAndDts,
        // Ntsc with the scrambling bits set in every audio and video PES
        // header, as a CSS-protected disc reads without libdvdcss.
        Encrypted,
        // The first 40 % of TwoTitleSetsIso.
        TruncatedIso,
        // AllShort with VIDEO_TS.IFO and its backup replaced by random bytes.
        RandomIfo,
        // Ntsc with its title VOB emptied to zero bytes.
        EmptyVob,
        // 1 MiB of random bytes named .iso.
        RandomIso,
        // A folder holding an empty VIDEO_TS folder.
        EmptyVideoTs,
        // Ntsc as an ISO image.
        NtscIso,
        // Ntsc with VIDEO_TS.IFO cut after its first 2048 bytes, so that
        // the title search table behind them cannot be read.
        CutManagerIfo,
        // The same with VIDEO_TS.BUP cut as well.
        CutManagerIfoAndBackup,
        // Ntsc with its title VOB, or its title set's IFO, replaced by a FIFO.
        FifoVob,
        FifoIfo,
        // Ntsc with random values in every audio and video presentation and
        // decoding stamp; the navigation packs keep their times.
        RandomStamps,
        // The same for the audio stamps only.
        RandomAudioStamps,
        // The first half of NtscIso: the 11 s title breaks off after about
        // 6.8 s.
        HalfIso,
        // Ntsc with its VOB zeroed from 40 % of its size on (about 6.8 s
        // into the 11 s title).
        ZeroedVobTail,
        // Ntsc with its cells marked interleaved (as an angle block's are)
        // and the next-VOBU pointers of all but its first three navigation
        // packs randomised.
        BrokenAnglePointers,
        // Ntsc with the title search table of VIDEO_TS.IFO (and its backup)
        // claiming to be 4 GiB long.
        OversizedManagerTable,
        // Ntsc with the VOBU map of its title set's IFO (and backup)
        // claiming to be 4 GiB long.
        OversizedTitleSetTable,
        // TwoTitleSets with the VOB of title set 1 zeroed from its second
        // VOB on: title 1 (35 s) can be read for its first cell, 12 s.
        CutAfterFirstCell,
    };

    // The disc folder (the one holding VIDEO_TS) or the image file, made on
    // first use. Empty (and a test failure naming the reason) when it could
    // not be made.
    static std::string path(Disc disc);
};
