/*
 * Decides once per process whether video is drawn through OpenGL or raster: the environment
 * variable wins, then the settings value, and only when both are Automatic does an offscreen
 * OpenGL context report its renderer. decide takes the renderer as a callable so the probe runs
 * only when needed.
 */
#include "ASVideoSurfaceChoice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>

const char* const ASVideoSurfaceChoice::kEnvironmentVariable = "QUENRA_VIDEO_SURFACE";
const char* const ASVideoSurfaceChoice::kSettingsKey = "videoplayer-surface";

ASVideoSurfaceChoice::Kind ASVideoSurfaceChoice::current()
{
    // A function-local static is initialised once, thread-safely, so only the first call reads the
    // environment, the settings and the renderer.
    static const Kind kind = [] {
        Preference preference = preferenceFrom(qEnvironmentVariable(kEnvironmentVariable));
        if (preference == Automatic)
            preference = preferenceFrom(QSettings().value(QLatin1String(kSettingsKey)).toString());
        return decide(preference, probeRenderer);
    }();
    return kind;
}

ASVideoSurfaceChoice::Preference ASVideoSurfaceChoice::preferenceFrom(const QString& text)
{
    // Trimmed and lowercased first, so " GL " gives PreferOpenGL; "auto" and unknown text fall
    // through to Automatic.
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("gl"))
        return PreferOpenGL;
    if (value == QLatin1String("raster"))
        return PreferRaster;
    return Automatic;
}

bool ASVideoSurfaceChoice::isSoftwareRenderer(const QString& renderer)
{
    for (const char* software : {"llvmpipe", "softpipe", "swrast"})
        if (renderer.contains(QLatin1String(software), Qt::CaseInsensitive))
            return true;
    return false;
}

ASVideoSurfaceChoice::Kind ASVideoSurfaceChoice::decide(Preference preference,
                                                        const std::function<QString()>& renderer)
{
    if (preference != Automatic)
        return preference == PreferOpenGL ? OpenGL : Raster;
    const QString name = renderer();
    // Empty means no usable context, e.g. "llvmpipe" also gives Raster.
    return name.isEmpty() || isSoftwareRenderer(name) ? Raster : OpenGL;
}

const char* ASVideoSurfaceChoice::name(Kind kind)
{
    return kind == OpenGL ? "gl" : "raster";
}

QString ASVideoSurfaceChoice::probeRenderer()
{
    QOpenGLContext context;
    // Each failure returns empty text, which decide turns into Raster.
    if (!context.create())
        return QString();
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return QString();
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}
