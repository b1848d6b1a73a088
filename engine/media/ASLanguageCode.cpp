/*
 * Maps a two-letter language code to its three-letter form by lowercasing the input and scanning a
 * fixed table of code pairs. Only strings of exactly two characters are looked up. The answer
 * points into the table's string literals, so it needs no freeing and stays valid for the
 * program's whole run.
 */
#include "ASLanguageCode.h"

#include <cctype>
#include <cstring>

namespace {

// One row of the table: the two-letter code and its three-letter form, both in lowercase.
struct Pair {
    const char* two;
    const char* three;
};

// The codes a DVD may name (see ASDVDLanguage).
const Pair kCodes[] = {
    { "aa", "aar" }, { "ab", "abk" }, { "af", "afr" }, { "am", "amh" }, { "ar", "ara" }, { "as", "asm" },
    { "ay", "aym" }, { "az", "aze" }, { "ba", "bak" }, { "be", "bel" }, { "bg", "bul" }, { "bh", "bih" },
    { "bi", "bis" }, { "bn", "ben" }, { "bo", "tib" }, { "br", "bre" }, { "ca", "cat" }, { "co", "cos" },
    { "cs", "cze" }, { "cy", "wel" }, { "da", "dan" }, { "de", "ger" }, { "dz", "dzo" }, { "el", "gre" },
    { "en", "eng" }, { "eo", "epo" }, { "es", "spa" }, { "et", "est" }, { "eu", "baq" }, { "fa", "per" },
    { "fi", "fin" }, { "fj", "fij" }, { "fo", "fao" }, { "fr", "fre" }, { "fy", "fry" }, { "ga", "gle" },
    { "gd", "gla" }, { "gl", "glg" }, { "gn", "grn" }, { "gu", "guj" }, { "ha", "hau" }, { "he", "heb" },
    { "hi", "hin" }, { "hr", "hrv" }, { "hu", "hun" }, { "hy", "arm" }, { "ia", "ina" }, { "ie", "ile" },
    { "ik", "ipk" }, { "id", "ind" }, { "is", "ice" }, { "it", "ita" }, { "ja", "jpn" }, { "jv", "jav" },
    { "ka", "geo" }, { "kk", "kaz" }, { "kl", "kal" }, { "km", "khm" }, { "kn", "kan" }, { "ko", "kor" },
    { "ks", "kas" }, { "ku", "kur" }, { "ky", "kir" }, { "la", "lat" }, { "lb", "ltz" }, { "ln", "lin" },
    { "lo", "lao" }, { "lt", "lit" }, { "lv", "lav" }, { "mg", "mlg" }, { "mi", "mao" }, { "mk", "mac" },
    { "ml", "mal" }, { "mn", "mon" }, { "mo", "mol" }, { "mr", "mar" }, { "ms", "may" }, { "mt", "mlt" },
    { "my", "bur" }, { "na", "nau" }, { "ne", "nep" }, { "nl", "dut" }, { "no", "nor" }, { "oc", "oci" },
    { "om", "orm" }, { "or", "ori" }, { "pa", "pan" }, { "pl", "pol" }, { "ps", "pus" }, { "pt", "por" },
    { "qu", "que" }, { "rm", "roh" }, { "rn", "run" }, { "ro", "rum" }, { "ru", "rus" }, { "rw", "kin" },
    { "sa", "san" }, { "sd", "snd" }, { "sg", "sag" }, { "sh", "hbs" }, { "si", "sin" }, { "sk", "slo" },
    { "sl", "slv" }, { "sm", "smo" }, { "sn", "sna" }, { "so", "som" }, { "sq", "alb" }, { "sr", "srp" },
    { "ss", "ssw" }, { "st", "sot" }, { "su", "sun" }, { "sv", "swe" }, { "sw", "swa" }, { "ta", "tam" },
    { "te", "tel" }, { "tg", "tgk" }, { "th", "tha" }, { "ti", "tir" }, { "tk", "tuk" }, { "tl", "tgl" },
    { "tn", "tsn" }, { "to", "ton" }, { "tr", "tur" }, { "ts", "tso" }, { "tt", "tat" }, { "tw", "twi" },
    { "uk", "ukr" }, { "ur", "urd" }, { "uz", "uzb" }, { "vi", "vie" }, { "vo", "vol" }, { "wo", "wol" },
    { "xh", "xho" }, { "yo", "yor" }, { "zh", "chi" }, { "zu", "zul" }
};

} // namespace

const char* ASLanguageCode::iso639_2(const char* code)
{
    // Null, empty and three-letter input such as "eng" all return null before any lookup.
    if (!code || std::strlen(code) != 2)
        return nullptr;
    // Each char goes through unsigned char first because tolower on a negative value is undefined;
    // with this, "DE" and "De" both look up "de".
    const char lower[3] = { static_cast<char>(std::tolower(static_cast<unsigned char>(code[0]))),
                            static_cast<char>(std::tolower(static_cast<unsigned char>(code[1]))), 0 };
    // A linear scan in table order where the first matching row wins, e.g. "de" returns "ger".
    for (const Pair& pair : kCodes) {
        if (std::strcmp(pair.two, lower) == 0)
            return pair.three;
    }
    // Well-formed two-letter codes that have no row, such as "zz", end here.
    return nullptr;
}
