/*
 * A QOpenGLWidget that paints the current frame of its feed. initializeGL picks texture formats
 * from the context version, builds the shader and creates one luma texture and one texture of U,V
 * pairs. Each paint asks the feed for its frame and uploads it only when it is a different frame
 * object. It then clears any border, draws the letterboxed quad with the frame's colour matrix,
 * and tells the feed the frame was drawn. The first paint after each initialisation draws a tiny
 * picture first so the driver compiles its code early.
 */
#include "ASVideoGLSurface.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>

#include <vector>

#include "ASColorMatrix.h"
#include "ASPictureGeometry.h"
#include "ASVideoFrame.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#ifndef GL_UNPACK_ROW_LENGTH
// These enum values are used only when initializeGL found a context that has them
// (singleChannelRed, canSetRowLength).
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif
#ifndef GL_RED
#define GL_RED 0x1903
#endif
#ifndef GL_R8
#define GL_R8 0x8229
#endif
#ifndef GL_RG
#define GL_RG 0x8227
#endif
#ifndef GL_RG8
#define GL_RG8 0x822B
#endif

namespace {

// The GLSL precision line and CHROMA_PAIR define are prepended by buildProgram.
const char* const kVertexShader = R"(
attribute vec2 position;
attribute vec2 texCoord;
varying vec2 vTexCoord;
void main()
{
    vTexCoord = texCoord;
    gl_Position = vec4(position, 0.0, 1.0);
}
)";

// Chroma always arrives as one texture of U,V pairs (NV12 as decoded,
// planar pictures interleaved on upload): a software rasteriser then reads two
// textures per pixel instead of three.
const char* const kFragmentShader = R"(
varying vec2 vTexCoord;
uniform sampler2D planeY;
uniform sampler2D planeUV;
uniform mat3 yuvToRgb;
uniform vec3 yuvOffset;
void main()
{
    vec3 yuv = vec3(texture2D(planeY, vTexCoord).r, texture2D(planeUV, vTexCoord).CHROMA_PAIR) - yuvOffset;
    gl_FragColor = vec4(clamp(yuvToRgb * yuv, 0.0, 1.0), 1.0);
}
)";

// A picture of odd sizes: the rasteriser builds its code per texture shape
// class (power-of-two sizes or not), and video is rarely a power of two.
constexpr int kWarmWidth = 6;
constexpr int kWarmHeight = 6;

}  // namespace

// Everything here touches GL only while the widget's context is current.
struct ASVideoGLSurface::Private {
    Feed feed;

    // With the context current.
    struct Program {
        std::unique_ptr<QOpenGLShaderProgram> shader;
        // −1 until the program links; draw uses them only when usable().
        int yuvToRgb = -1;
        int yuvOffset = -1;
        bool usable() const { return shader && shader->isLinked(); }
    };
    QOpenGLFunctions* gl = nullptr;
    Program program;
    bool warmed = false;
    // Luma, and chroma as U,V pairs.
    static constexpr int kPlanes = 2;
    // Zero until initializeGL; the destructor takes a non-zero first name to mean GL objects
    // exist.
    GLuint textures[kPlanes] = {0, 0};
    // Stored as bytes per row by rows, reset to empty on initialisation so the next upload
    // reallocates.
    QSize textureSizes[kPlanes];
    bool singleChannelRed = false;
    bool canSetRowLength = true;
    // Only compared against the feed's current frame to skip uploads, never read through.
    const ASVideoFrame* uploaded = nullptr;  // borrowed from the feed
    QSize pictureSize;
    // BT.601 limited until the first frame is uploaded; the warm-up draw uses it.
    ASColorMatrix matrix = ASColorMatrix::make(0.299f, 0.114f, false);
    // Scratch buffers kept between frames so repacking does not allocate each time.
    std::vector<unsigned char> packed;
    std::vector<unsigned char> chromaPairs;

    void buildProgram(const QByteArray& header);
    void warmUp();
    void draw();
    void upload(const AVFrame* frame);
    // Fills `chromaPairs` with the U and V samples side by side.
    void interleave(const uint8_t* u, int uStride, const uint8_t* v, int vStride, int width, int height);
    // `channels` is 1 for a plane of one component, 2 for U,V pairs.
    void uploadPlane(int index, const uint8_t* data, int stride, int width, int height, int channels = 1);
};

ASVideoGLSurface::ASVideoGLSurface(Feed feed, QWidget* parent) : QOpenGLWidget(parent), d(new Private)
{
    d->feed = std::move(feed);
    // Every paint draws the whole surface; nothing of the last one is kept.
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
}

ASVideoGLSurface::~ASVideoGLSurface()
{
    // makeCurrent is needed because texture and program deletion acts on the current context.
    if (d->textures[0] && context()) {
        makeCurrent();
        d->gl->glDeleteTextures(Private::kPlanes, d->textures);
        d->program.shader.reset();
        doneCurrent();
    }
}

void ASVideoGLSurface::initializeGL()
{
    d->gl = context()->functions();
    d->gl->initializeOpenGLFunctions();
    const QSurfaceFormat format = context()->format();
    const bool es = context()->isOpenGLES();
    const bool core = format.profile() == QSurfaceFormat::CoreProfile;
    // GL_LUMINANCE is gone from core profiles; GL_RED needs GL 3 or ES 3.
    d->singleChannelRed = core || (es && format.majorVersion() >= 3);
    // Desktop GL and ES 3 accept a row length; on ES 2 padded rows are copied into packed instead.
    d->canSetRowLength = !es || format.majorVersion() >= 3;
    QByteArray header;
    // ES fragment shaders need a default float precision.
    if (es)
        header = "precision mediump float;\n";
    // Two-channel textures are RG where GL_RED exists, luminance-alpha before.
    header += d->singleChannelRed ? "#define CHROMA_PAIR rg\n" : "#define CHROMA_PAIR ra\n";
    // If the link fails, usable() stays false and every paint only clears to black.
    d->buildProgram(header);
    // Linear filtering scales the picture smoothly; clamping keeps edge texels from blending with
    // the opposite edge.
    d->gl->glGenTextures(Private::kPlanes, d->textures);
    for (GLuint texture : d->textures) {
        d->gl->glBindTexture(GL_TEXTURE_2D, texture);
        d->gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        d->gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        d->gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        d->gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // A recreated context has empty textures: forgetting the uploaded frame and sizes forces a
    // full upload, and warmed reruns the warm-up.
    d->uploaded = nullptr;
    for (QSize& size : d->textureSizes)
        size = QSize();
    d->warmed = false;
}

void ASVideoGLSurface::Private::buildProgram(const QByteArray& header)
{
    // Replaces any program from an earlier context.
    program.shader.reset(new QOpenGLShaderProgram);
    program.shader->addShaderFromSourceCode(QOpenGLShader::Vertex, header + kVertexShader);
    program.shader->addShaderFromSourceCode(QOpenGLShader::Fragment, header + kFragmentShader);
    // Bound before linking so they match the attribute indices 0 and 1 that draw uses.
    program.shader->bindAttributeLocation("position", 0);
    program.shader->bindAttributeLocation("texCoord", 1);
    if (!program.shader->link()) {
        qWarning("Wendlo: the video shader does not link: %s", qPrintable(program.shader->log()));
        return;
    }
    // The samplers never change units.
    program.shader->bind();
    program.shader->setUniformValue("planeY", 0);
    program.shader->setUniformValue("planeUV", 1);
    program.shader->release();
    // Looked up once; draw sets them every paint because each frame can carry another matrix.
    program.yuvToRgb = program.shader->uniformLocation("yuvToRgb");
    program.yuvOffset = program.shader->uniformLocation("yuvOffset");
}

// Draws a tiny picture of each layout once, into the surface's own
// framebuffer, so that the driver compiles what it needs on the first paint
// (usually before playback starts) and not while the first frames are due.
void ASVideoGLSurface::Private::warmUp()
{
    // Two bytes per pixel covers both the luma rows (6 bytes) and the chroma-pair rows (12 bytes).
    std::vector<uint8_t> pixels(kWarmWidth * kWarmHeight * 2, 128);
    uploadPlane(0, pixels.data(), kWarmWidth, kWarmWidth, kWarmHeight);
    uploadPlane(1, pixels.data(), kWarmWidth * 2, kWarmWidth, kWarmHeight, 2);
    // Only one pixel is touched; the real paint then covers it with its clear or its draw.
    gl->glViewport(0, 0, 1, 1);
    draw();
}

void ASVideoGLSurface::Private::draw()
{
    if (!program.usable())
        return;
    // Two triangles cover clip space. Texture row 0 maps to the top, since frames store their top
    // line first.
    static const GLfloat positions[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat texCoords[] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    QOpenGLShaderProgram* shader = program.shader.get();
    shader->bind();
    shader->setUniformValue(program.yuvToRgb, QMatrix3x3(matrix.matrix));
    shader->setUniformValue(program.yuvOffset, QVector3D(matrix.offset[0], matrix.offset[1], matrix.offset[2]));
    // Unit i matches the sampler units fixed in buildProgram: luma on 0, U,V pairs on 1.
    for (int i = 0; i < kPlanes; ++i) {
        gl->glActiveTexture(GL_TEXTURE0 + i);
        gl->glBindTexture(GL_TEXTURE_2D, textures[i]);
    }
    shader->enableAttributeArray(0);
    shader->enableAttributeArray(1);
    shader->setAttributeArray(0, GL_FLOAT, positions, 2);
    shader->setAttributeArray(1, GL_FLOAT, texCoords, 2);
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    shader->disableAttributeArray(0);
    shader->disableAttributeArray(1);
    shader->release();
    gl->glActiveTexture(GL_TEXTURE0);
}

void ASVideoGLSurface::resizeGL(int, int)
{
    // The letterbox is worked out on every paint from the widget's size.
}

void ASVideoGLSurface::Private::uploadPlane(int index, const uint8_t* data, int stride, int width, int height,
                                         int channels)
{
    // Each plane stays on its own unit, so draw finds them where it binds them.
    gl->glActiveTexture(GL_TEXTURE0 + index);
    gl->glBindTexture(GL_TEXTURE_2D, textures[index]);
    // Rows of single-byte samples are not 4-byte aligned in general, for example a width of 721.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint8_t* pixels = data;
    const int rowBytes = width * channels;
    // A 1920-wide luma plane with linesize 1984 is padded: the row length is set to 1984. An NV12
    // chroma plane with linesize 1984 gets 1984 / 2 = 992 pairs.
    const bool padded = stride != rowBytes;
    if (padded) {
        // The row length counts pixels, so a stride that is not a whole number of pixels can only
        // be handled by copying rows.
        if (canSetRowLength && stride % channels == 0) {
            gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / channels);
        } else {
            packed.resize(static_cast<size_t>(rowBytes) * height);
            for (int row = 0; row < height; ++row)
                std::copy(data + static_cast<size_t>(row) * stride,
                          data + static_cast<size_t>(row) * stride + rowBytes,
                          packed.data() + static_cast<size_t>(row) * rowBytes);
            pixels = packed.data();
        }
    }
    GLenum format = singleChannelRed ? GL_RED : GL_LUMINANCE;
    GLint internal = singleChannelRed ? GL_R8 : GL_LUMINANCE;
    if (channels == 2) {
        format = singleChannelRed ? GL_RG : GL_LUMINANCE_ALPHA;
        internal = singleChannelRed ? GL_RG8 : GL_LUMINANCE_ALPHA;
    }
    // Same size as before: refill the texture instead of reallocating it.
    if (textureSizes[index] == QSize(width * channels, height)) {
        gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        gl->glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        textureSizes[index] = QSize(width * channels, height);
    }
    // The row length is reset only when it was set, so later unpadded uploads read rows back to
    // back.
    if (padded && pixels == data)
        gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void ASVideoGLSurface::Private::interleave(const uint8_t* u, int uStride, const uint8_t* v, int vStride, int width,
                                         int height)
{
    // 1920×1080 in 4:2:0 gives 960×540 chroma, so 1,036,800 bytes.
    chromaPairs.resize(static_cast<size_t>(width) * 2 * height);
    uint8_t* out = chromaPairs.data();
    for (int row = 0; row < height; ++row) {
        const uint8_t* uRow = u + static_cast<size_t>(row) * uStride;
        const uint8_t* vRow = v + static_cast<size_t>(row) * vStride;
        for (int x = 0; x < width; ++x) {
            *out++ = uRow[x];
            *out++ = vRow[x];
        }
    }
}

void ASVideoGLSurface::Private::upload(const AVFrame* frame)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc)
        return;
    // Rounded up, so an odd width of 1921 with halved chroma gives 961 columns.
    const int chromaWidth = AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w);
    const int chromaHeight = AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h);
    uploadPlane(0, frame->data[0], frame->linesize[0], frame->width, frame->height);
    // NV12 already stores U,V pairs; any other format is read as separate U and V planes in
    // data[1] and data[2].
    if (frame->format == AV_PIX_FMT_NV12) {
        uploadPlane(1, frame->data[1], frame->linesize[1], chromaWidth, chromaHeight, 2);
    } else {
        interleave(frame->data[1], frame->linesize[1], frame->data[2], frame->linesize[2], chromaWidth, chromaHeight);
        uploadPlane(1, chromaPairs.data(), chromaWidth * 2, chromaWidth, chromaHeight, 2);
    }
    // Taken per upload, so a change of tags or aspect mid-stream shows up on the next frame.
    matrix = ASColorMatrix::forFrame(frame);
    pictureSize = ASPictureGeometry::displaySize(frame);
}

void ASVideoGLSurface::paintGL()
{
    QOpenGLFunctions* gl = d->gl;
    if (!d->warmed) {
        d->warmUp();
        d->warmed = true;
    }
    const qreal ratio = devicePixelRatioF();
    // Physical pixels: an 800×450 widget at ratio 1.5 gives 1200×675.
    const QSize area(qRound(width() * ratio), qRound(height() * ratio));

    const ASVideoFrame* frame = d->feed.frame();
    const AVFrame* av = frame ? frame->frame() : nullptr;
    // Without a picture or a linked program nothing is uploaded and the paint only clears.
    const bool drawable = av && av->data[0] && d->program.usable();
    // Repaints of the same frame (resize, expose) skip the upload.
    const bool fresh = drawable && d->uploaded != frame;
    if (fresh) {
        d->upload(av);
        d->uploaded = frame;
    }
    const QRect target = drawable ? ASPictureGeometry::letterbox(d->pictureSize, area) : QRect();
    // A picture covering the whole surface paints every pixel itself.
    if (target.isEmpty() || target.size() != area) {
        gl->glViewport(0, 0, area.width(), area.height());
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    if (target.isEmpty())
        return;
    // GL's origin is the bottom-left corner.
    gl->glViewport(target.x(), area.height() - target.y() - target.height(), target.width(), target.height());
    d->draw();

    // Reported once per uploaded frame, not on repaints of the same frame.
    if (fresh)
        d->feed.drawn(frame);
}
