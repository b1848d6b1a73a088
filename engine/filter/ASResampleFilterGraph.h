#pragma once

#include "ASObject.h"

class ASAudioDescription;
class ASAudioFrame;
class ASFilterGraph;

// Converts audio to an output sample format, rate and channel layout,
// optionally changing the volume by gainDb decibels. Create with new, free
// with release(); the graph is built by the constructor and is invalid when
// that failed. One thread at a time.
class ASResampleFilterGraph : public ASObject {
public:
    ASResampleFilterGraph(const ASAudioDescription& input, const ASAudioDescription& output, int gainDb);
    ~ASResampleFilterGraph() override;
    ASResampleFilterGraph(const ASResampleFilterGraph&) = delete;
    ASResampleFilterGraph& operator=(const ASResampleFilterGraph&) = delete;

    // Input, output and gain all equal the stored ones.
    bool checkInputOutput(const ASAudioDescription& input, const ASAudioDescription& output, int gainDb) const;

    // Moves the frame's samples into the graph (the frame is left empty);
    // null marks the end of the input. 1 when taken, 0 when refused or the
    // graph is not valid.
    int sendFrame(ASAudioFrame* frame);
    // The next converted frame (caller releases), labelled with the input
    // description's time base, or null.
    ASAudioFrame* receiveFrame();

    bool valid() const;
    // Borrowed.
    const ASFilterGraph* graph() const { return m_graph; }
    int gainDb() const { return m_gainDb; }

private:
    ASAudioDescription* m_outputDes = nullptr;
    ASAudioDescription* m_inputDes = nullptr;
    ASFilterGraph* m_graph = nullptr;
    int m_gainDb = 0;
};
