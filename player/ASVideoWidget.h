#pragma once

#include <QOpenGLWidget>
#include <QPointer>

#include <memory>

class ASVideoFrame;
class ASVideoPlayerControl;

// A surface showing a player's frames. The picture's YUV planes go to the GPU
// as textures and a shader turns them into RGB with the frame's colour matrix
// and range; the picture keeps its display aspect (sample aspect ratio
// honoured) and is letterboxed in black.
class ASVideoWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit ASVideoWidget(QWidget* parent = nullptr);
    ~ASVideoWidget() override;

    // Attaches this surface to `control` (detaching it from a previous one);
    // null detaches. Not owned.
    void setPlayerControl(ASVideoPlayerControl* control);
    ASVideoPlayerControl* playerControl() const;

    // Shows `frame` (retained; null clears the picture). Safe on any thread:
    // the drawing happens on the GUI thread.
    void showFrame(const ASVideoFrame* frame);
    // A new reference to the frame on screen, or null. Safe on any thread.
    const ASVideoFrame* currentFrame() const;
    // Whether the surface is shown, so that its paints will come. Safe on
    // any thread.
    bool isOnScreen() const;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
