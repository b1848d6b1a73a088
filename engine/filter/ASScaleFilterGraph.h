#pragma once

#include "ASObject.h"

class ASBufferSrcParameter;
class ASFilterGraph;
class ASVideoDescription;
class ASVideoFrame;

// Fits pictures into an output size and pixel format, keeping their display
// aspect: the scaled picture is centred on black bars (letterbox or
// pillarbox), never cropped. Create with new, free with release(); inert
// until setUpFilters. One thread at a time.
class ASScaleFilterGraph : public ASObject {
public:
    // The numbers of one fit of an input into an output.
    struct Letterbox {
        int scaledWidth;
        int scaledHeight;
        int padX;
        int padY;
    };

    // Copies both descriptions. `flag` is kept for the caller and not used.
    ASScaleFilterGraph(const ASVideoDescription& input, const ASVideoDescription& output, bool flag);
    // The input is a copy of the video description of `source` (borrowed).
    ASScaleFilterGraph(const ASBufferSrcParameter* source, const ASVideoDescription& output);
    ~ASScaleFilterGraph() override;
    ASScaleFilterGraph(const ASScaleFilterGraph&) = delete;
    ASScaleFilterGraph& operator=(const ASScaleFilterGraph&) = delete;

    // Builds the graph: a scale step to the fitted size and output pixel
    // format, then a pad step to the output size. The buffer source is
    // `source` (borrowed; the graph keeps a reference of its own), or with
    // null a new one made from the input description. False when a size is
    // not positive or the graph does not configure.
    bool setUpFilters(const ASBufferSrcParameter* source);

    // Both descriptions equal the stored ones (ASVideoDescription ==).
    bool checkInputOutput(const ASVideoDescription& input, const ASVideoDescription& output) const;

    // Moves the frame's picture into the graph (the frame is left empty).
    // 1 when the graph took it, 0 when it did not or there is no graph.
    int sendFrame(ASVideoFrame* frame);
    // The next fitted frame (caller releases), or null.
    ASVideoFrame* receiveFrame();

    // The fit of `input` into `output`: pillarbox when the input's display
    // aspect is not wider than the output's, else letterbox. Sizes are
    // clamped to the output so float rounding never asks for a negative bar.
    static Letterbox computeLetterbox(const ASVideoDescription& input, const ASVideoDescription& output);

    // Borrowed; null before setUpFilters.
    const ASFilterGraph* graph() const { return m_graph; }
    bool flag() const { return m_flag; }

private:
    ASVideoDescription* m_outputDes = nullptr;
    ASVideoDescription* m_inputDes = nullptr;
    bool m_flag = false;
    ASFilterGraph* m_graph = nullptr;
};
