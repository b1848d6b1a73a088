#pragma once

#include <QRect>
#include <QSize>

struct AVFrame;

// Where a picture goes on screen: its display size (sample aspect ratio
// applied to the width, as the engine's frame tools do) and the letterboxed
// rectangle it fills inside a surface.
class ASPictureGeometry {
public:
    static QSize displaySize(int width, int height, int sarNum, int sarDen);
    // Empty for a null frame.
    static QSize displaySize(const AVFrame* frame);
    // The largest rectangle of `picture`'s aspect centred in `area`.
    static QRect letterbox(QSize picture, QSize area);
};
