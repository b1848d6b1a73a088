#pragma once

#include <QOpenGLWidget>

#include <functional>
#include <memory>

class ASVideoFrame;

// The OpenGL path of ASVideoWidget, a child covering it: the picture's YUV
// planes go to the GPU as textures and a shader turns them into RGB with the
// frame's colour matrix and range, letterboxed in black. GUI thread only.
class ASVideoGLSurface : public QOpenGLWidget {
    Q_OBJECT
public:
    // What the owning widget hands over on the GUI thread.
    struct Feed {
        // The frame to draw now (borrowed until the next call), or null.
        std::function<const ASVideoFrame*()> frame;
        // A frame not drawn before has just been drawn.
        std::function<void(const ASVideoFrame*)> drawn;
    };

    ASVideoGLSurface(Feed feed, QWidget* parent);
    ~ASVideoGLSurface() override;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
