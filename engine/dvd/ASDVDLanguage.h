#pragma once

#include <cstdint>

// The process-wide table of ISO 639-1 language codes a DVD may name for its
// audio and sub-picture streams, with their English names. Built when the
// library loads; read-only afterwards, so any thread may use it.
//
// A code is a 16-bit number with the first letter in the high byte, as the
// IFO stores it ("en" is 0x656e).
class ASDVDLanguage {
public:
    struct Entry {
        uint16_t code;
        const char* name;
    };

    // Borrowed English name of `code`, or null when the table lacks it.
    static const char* NameForCode(uint16_t code);
    // The rows in table order, ended by the row with code 0 and the name
    // "unknown". Borrowed.
    static const Entry* Table();
    static int Count();
    static uint16_t CodeFromText(const char* twoLetters);
};
