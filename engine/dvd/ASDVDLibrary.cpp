/*
 * Gives the DVD reading library's name and the version string from the dvdread headers it was
 * built with.
 */
#include "ASDVDLibrary.h"

#include <dvdread/version.h>

const char* ASDVDLibrary::name() { return "libdvdread"; }

const char* ASDVDLibrary::version() { return DVDREAD_VERSION_STRING; }
