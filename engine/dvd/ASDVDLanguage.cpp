#include "ASDVDLanguage.h"

namespace {

// Static data, so the table exists before any code of the library runs.
const ASDVDLanguage::Entry kLanguages[] = {
    {0x6161, "Afar"},  // aa
    {0x6162, "Abkhazian"},  // ab
    {0x6166, "Afrikaans"},  // af
    {0x616d, "Amharic"},  // am
    {0x6172, "Arabic"},  // ar
    {0x6173, "Assamese"},  // as
    {0x6179, "Aymara"},  // ay
    {0x617a, "Azerbaijani"},  // az
    {0x6261, "Bashkir"},  // ba
    {0x6265, "Byelorussian"},  // be
    {0x6267, "Bulgarian"},  // bg
    {0x6268, "Bihari"},  // bh
    {0x6269, "Bislama"},  // bi
    {0x626e, "Bengali, Bangla"},  // bn
    {0x626f, "Tibetan"},  // bo
    {0x6272, "Breton"},  // br
    {0x6361, "Catalan"},  // ca
    {0x636f, "Corsican"},  // co
    {0x6373, "Czech"},  // cs
    {0x6379, "Welsh"},  // cy
    {0x6461, "Danish"},  // da
    {0x6465, "German"},  // de
    {0x647a, "Bhutani"},  // dz
    {0x656c, "Greek"},  // el
    {0x656e, "English"},  // en
    {0x656f, "Esperanto"},  // eo
    {0x6573, "Spanish"},  // es
    {0x6574, "Estonian"},  // et
    {0x6575, "Basque"},  // eu
    {0x6661, "Persian"},  // fa
    {0x6669, "Finnish"},  // fi
    {0x666a, "Fiji"},  // fj
    {0x666f, "Faroese"},  // fo
    {0x6672, "French"},  // fr
    {0x6679, "Frisian"},  // fy
    {0x6761, "Irish"},  // ga
    {0x6764, "Scots Gaelic"},  // gd
    {0x676c, "Galician"},  // gl
    {0x676e, "Guarani"},  // gn
    {0x6775, "Gujarati"},  // gu
    {0x6861, "Hausa"},  // ha
    {0x6865, "Hebrew"},  // he
    {0x6869, "Hindi"},  // hi
    {0x6872, "Croatian"},  // hr
    {0x6875, "Hungarian"},  // hu
    {0x6879, "Armenian"},  // hy
    {0x6961, "Interlingua"},  // ia
    {0x6965, "Interlingue"},  // ie
    {0x696b, "Inupiak"},  // ik
    {0x6964, "Indonesian"},  // id
    {0x6973, "Icelandic"},  // is
    {0x6974, "Italian"},  // it
    {0x6a61, "Japanese"},  // ja
    {0x6a76, "Javanese"},  // jv
    {0x6b61, "Georgian"},  // ka
    {0x6b6b, "Kazakh"},  // kk
    {0x6b6c, "Greenlandic"},  // kl
    {0x6b6d, "Cambodian"},  // km
    {0x6b6e, "Kannada"},  // kn
    {0x6b6f, "Korean"},  // ko
    {0x6b73, "Kashmiri"},  // ks
    {0x6b75, "Kurdish"},  // ku
    {0x6b79, "Kirghiz"},  // ky
    {0x6c61, "Latin"},  // la
    {0x6c62, "Luxembourgish"},  // lb
    {0x6c6e, "Lingala"},  // ln
    {0x6c6f, "Laothian"},  // lo
    {0x6c74, "Lithuanian"},  // lt
    {0x6c76, "Latvian, Lettish"},  // lv
    {0x6d67, "Malagasy"},  // mg
    {0x6d69, "Maori"},  // mi
    {0x6d6b, "Macedonian"},  // mk
    {0x6d6c, "Malayalam"},  // ml
    {0x6d6e, "Mongolian"},  // mn
    {0x6d6f, "Moldavian"},  // mo
    {0x6d72, "Marathi"},  // mr
    {0x6d73, "Malay"},  // ms
    {0x6d74, "Maltese"},  // mt
    {0x6d79, "Burmese"},  // my
    {0x6e61, "Nauru"},  // na
    {0x6e65, "Nepali"},  // ne
    {0x6e6c, "Dutch"},  // nl
    {0x6e6f, "Norwegian"},  // no
    {0x6f63, "Occitan"},  // oc
    {0x6f6d, "(Afan) Oromo"},  // om
    {0x6f72, "Oriya"},  // or
    {0x7061, "Punjabi"},  // pa
    {0x706c, "Polish"},  // pl
    {0x7073, "Pashto, Pushto"},  // ps
    {0x7074, "Portuguese"},  // pt
    {0x7175, "Quechua"},  // qu
    {0x726d, "Rhaeto-Romance"},  // rm
    {0x726e, "Kirundi"},  // rn
    {0x726f, "Romanian"},  // ro
    {0x7275, "Russian"},  // ru
    {0x7277, "Kinyarwanda"},  // rw
    {0x7361, "Sanskrit"},  // sa
    {0x7364, "Sindhi"},  // sd
    {0x7367, "Sangho"},  // sg
    {0x7368, "Serbo-Croatian"},  // sh
    {0x7369, "Singhalese"},  // si
    {0x736b, "Slovak"},  // sk
    {0x736c, "Slovenian"},  // sl
    {0x736d, "Samoan"},  // sm
    {0x736e, "Shona"},  // sn
    {0x736f, "Somali"},  // so
    {0x7371, "Albanian"},  // sq
    {0x7372, "Serbian"},  // sr
    {0x7373, "Siswati"},  // ss
    {0x7374, "Sesotho"},  // st
    {0x7375, "Sundanese"},  // su
    {0x7376, "Swedish"},  // sv
    {0x7377, "Swahili"},  // sw
    {0x7461, "Tamil"},  // ta
    {0x7465, "Telugu"},  // te
    {0x7467, "Tajik"},  // tg
    {0x7468, "Thai"},  // th
    {0x7469, "Tigrinya"},  // ti
    {0x746b, "Turkmen"},  // tk
    {0x746c, "Tagalog"},  // tl
    {0x746e, "Setswana"},  // tn
    {0x746f, "Tonga"},  // to
    {0x7472, "Turkish"},  // tr
    {0x7473, "Tsonga"},  // ts
    {0x7474, "Tatar"},  // tt
    {0x7477, "Twi"},  // tw
    {0x756b, "Ukrainian"},  // uk
    {0x7572, "Urdu"},  // ur
    {0x757a, "Uzbek"},  // uz
    {0x7669, "Vietnamese"},  // vi
    {0x766f, "Volapuk"},  // vo
    {0x776f, "Wolof"},  // wo
    {0x7868, "Xhosa"},  // xh
    {0x796f, "Yoruba"},  // yo
    {0x7a68, "Chinese"},  // zh
    {0x7a75, "Zulu"},  // zu
    {0, "unknown"},
};

constexpr int kLanguageCount = static_cast<int>(sizeof(kLanguages) / sizeof(kLanguages[0])) - 1;

}  // namespace

const char* ASDVDLanguage::NameForCode(uint16_t code)
{
    if (code == 0)
        return nullptr;
    for (int i = 0; i < kLanguageCount; ++i) {
        if (kLanguages[i].code == code)
            return kLanguages[i].name;
    }
    return nullptr;
}

const ASDVDLanguage::Entry* ASDVDLanguage::Table() { return kLanguages; }

int ASDVDLanguage::Count() { return kLanguageCount; }

uint16_t ASDVDLanguage::CodeFromText(const char* twoLetters)
{
    if (!twoLetters || !twoLetters[0] || !twoLetters[1])
        return 0;
    return static_cast<uint16_t>((static_cast<unsigned char>(twoLetters[0]) << 8) |
                                 static_cast<unsigned char>(twoLetters[1]));
}
