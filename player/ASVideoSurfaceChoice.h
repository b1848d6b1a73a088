#pragma once

#include <QString>

#include <functional>

// Which surface draws the player's pictures, chosen once per process: the
// OpenGL shader path where OpenGL runs on a graphics processor, the raster
// path (libswscale on the player's thread, a plain widget painting the
// result) where OpenGL is a software renderer or cannot be had at all, since
// there the shader pass and Qt's composition of a GL widget each cost more
// than the whole raster path.
class ASVideoSurfaceChoice {
public:
    enum Kind { OpenGL, Raster };
    enum Preference { Automatic, PreferOpenGL, PreferRaster };

    // The environment variable and settings key that force a kind ("gl",
    // "raster" or "auto"); the variable wins over the key.
    static const char* const kEnvironmentVariable;
    static const char* const kSettingsKey;

    // The kind of this process. The first call decides (reading the
    // environment, the settings and, when neither forces a kind, the renderer
    // of an offscreen OpenGL context); it must come from the GUI thread, later
    // ones may come from any thread.
    static Kind current();

    // "gl", "raster" or "auto" (any case) as a preference; anything else,
    // an empty text included, is Automatic.
    static Preference preferenceFrom(const QString& text);
    // Whether the OpenGL renderer string names a software rasteriser (Mesa's
    // llvmpipe, softpipe or swrast).
    static bool isSoftwareRenderer(const QString& renderer);
    // The kind `preference` gives; `renderer` is asked only for Automatic and
    // answers the OpenGL renderer string, empty when no context can be made.
    static Kind decide(Preference preference, const std::function<QString()>& renderer);
    // "gl" or "raster".
    static const char* name(Kind kind);
    // The renderer string of a new offscreen context; empty when none can be
    // made. GUI thread.
    static QString probeRenderer();
};
