#pragma once

// The DVD reading library the engine was built with.
class ASDVDLibrary {
public:
    // "libdvdread"
    static const char* name();
    // Its version, "6.1.3". libdvdread offers no call for it: this is the
    // version of the headers the engine was built against, which the
    // library's package keeps in step with.
    static const char* version();
};
