#pragma once

#include <QString>

// The command line's view of the program's settings (QSettings of
// organisation "Orvane", application "Quenra", set in main). The folders are
// the stored ones or their defaults; an empty stored text counts as absent.
// Each getter creates its folder when missing.
class JTCliSettings {
public:
    JTCliSettings() = delete;

    // "videoconvert-savepath"; default home + "/Videos/Orvane Video Converter/Converted".
    static QString convertedPath();
    // "videodownload-savepath"; default home + "/Videos/Orvane Video Converter/Download".
    static QString downloadPath();
    // The preset a page starts with, as an address for the catalogue ("0/0"):
    // the stored category path and index of the converter page
    // ("videoconvert-categoryindexpath", "videoconvert-formatindex") or of the
    // DVD-rip page ("videoconvert-rip-..."), "0" and 0 unless stored.
    static QString presetAddress(bool ripPage);
};
