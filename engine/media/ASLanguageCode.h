#pragma once

// Language codes as outputs want them: FFmpeg's "language" tag holds an
// ISO 639-2 code (three letters, the bibliographic form: "ger", "fre"),
// while DVDs name their tracks with ISO 639-1 codes (two letters: "de").
class ASLanguageCode {
public:
    // The ISO 639-2 code (static text) for the two-letter `code`; null for
    // an unknown code or anything but two letters.
    static const char* iso639_2(const char* code);
};
