#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "ASVideoSurfaceChoice.h"

class ASVideoFrame;
class ASVideoPlayerControl;

// A surface showing a player's frames. The picture keeps its display aspect
// (sample aspect ratio honoured) and is letterboxed in black; child widgets
// (a control bar, editing rectangles) are drawn over it.
//
// It draws through one of two paths, ASVideoSurfaceChoice::current() unless
// told otherwise: OpenGL (an ASVideoGLSurface child turning YUV into RGB in a
// shader), or raster, where the thread that hands over a frame (the player's)
// converts and scales it with libswscale to the surface's size in device
// pixels, and the GUI thread only draws the finished image.
class ASVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ASVideoWidget(QWidget* parent = nullptr);
    ASVideoWidget(ASVideoSurfaceChoice::Kind kind, QWidget* parent = nullptr);
    ~ASVideoWidget() override;

    // Attaches this surface to `control` (detaching it from a previous one);
    // null detaches. Not owned.
    void setPlayerControl(ASVideoPlayerControl* control);
    ASVideoPlayerControl* playerControl() const;

    // Shows `frame` (retained; null clears the picture). Safe on any thread:
    // on the raster path the calling thread converts the frame (while the
    // surface is on screen), the drawing happens on the GUI thread.
    void showFrame(const ASVideoFrame* frame);
    // A new reference to the frame on screen, or null. Safe on any thread.
    const ASVideoFrame* currentFrame() const;
    // Whether the surface is shown, so that its paints will come. Safe on
    // any thread.
    bool isOnScreen() const;

    ASVideoSurfaceChoice::Kind surfaceKind() const;
    // The picture as drawn, without the child widgets over it, in device
    // pixels.
    QImage grabPicture();
    // How often the raster path has built its scaler (0 on the OpenGL path).
    int scalerBuilds() const;
    // How long before its time a frame should be handed over, in ticks: on
    // the raster path the time frames take from arriving (converting them
    // included) to being painted, a running average; 0 on the OpenGL path,
    // which uploads and draws in its paint. Safe on any thread.
    long long presentationLead() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // GUI thread: the pending frame (and image) becomes the current one.
    void takePending();
    // GUI thread: asks for the current frame to be converted again.
    void requestPicture();
    void reportPainted(const ASVideoFrame* frame);

    struct Private;
    std::unique_ptr<Private> d;
};
