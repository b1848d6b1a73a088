/*
 * Checks ASVideoSurfaceChoice. isSoftwareRenderer classifies OpenGL renderer strings. decide
 * combines a parsed preference with a renderer query that is run only when the preference leaves
 * the choice open. The second test records whether that query ran, so it checks that a forced
 * choice never needs a GL context.
 */
#include <gtest/gtest.h>

#include "ASVideoSurfaceChoice.h"

namespace {
using Choice = ASVideoSurfaceChoice;
}  // namespace

TEST(ASVideoSurfaceChoiceTest, SoftwareRenderersAreToldByTheirNames)
{
    struct Case {
        const char* renderer;
        bool software;
    };
    // llvmpipe, softpipe and swrast count in any letter case. "LLVM" inside a hardware driver's
    // string (the AMD case) does not, and neither does an empty string.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"Gallium 0.4 on softpipe", true},
        {"Mesa DRI swrast", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"virgl", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Choice::isSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}

TEST(ASVideoSurfaceChoiceTest, APreferenceWinsElseTheRendererDecides)
{
    struct Case {
        const char* preference;
        const char* renderer;  // null: no OpenGL context can be made
        Choice::Kind kind;
        bool rendererAsked;
    };
    // "gl" and "raster" force the kind regardless of case and surrounding spaces, without asking
    // the renderer. "auto", empty and unknown words such as "vulkan" ask it: hardware gives
    // OpenGL, and software or no renderer gives Raster.
    const Case cases[] = {
        {"gl", "llvmpipe (LLVM 15.0.6, 256 bits)", Choice::OpenGL, false},
        {" GL ", nullptr, Choice::OpenGL, false},
        {"raster", "NVIDIA GeForce GTX 1060/PCIe/SSE2", Choice::Raster, false},
        {"Raster", "llvmpipe", Choice::Raster, false},
        {"auto", "NVIDIA GeForce GTX 1060/PCIe/SSE2", Choice::OpenGL, true},
        {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", Choice::OpenGL, true},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", Choice::Raster, true},
        {"", "Gallium 0.4 on softpipe", Choice::Raster, true},
        {"", nullptr, Choice::Raster, true},
        {"vulkan", "llvmpipe", Choice::Raster, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preference '" << c.preference << "' renderer "
                                        << (c.renderer ? c.renderer : "(none)"));
        bool asked = false;
        // The renderer comes as a callback so decide can skip it; asked records whether it was
        // called.
        const Choice::Kind kind = Choice::decide(Choice::preferenceFrom(QString::fromLatin1(c.preference)), [&] {
            asked = true;
            // No context is passed as an empty QString. isSoftwareRenderer calls that not
            // software, yet decide still picks Raster for it.
            return c.renderer ? QString::fromLatin1(c.renderer) : QString();
        });
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(asked, c.rendererAsked);
    }
}
