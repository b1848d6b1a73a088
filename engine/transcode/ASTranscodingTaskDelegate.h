#pragma once

#include <cstdint>

#include "ASObject.h"

// Where a task's worker loop stands.
enum ASTranscodingState : int32_t {
    // Constructed; the worker loop has not started.
    ASTranscodingStateIdle = 0,
    // The worker loop runs (also restored after each pause wait).
    ASTranscodingStateRunning = 1,
    // The worker loop waits because the task is paused.
    ASTranscodingStatePaused = 2,
    // The loop has ended, the output is finished and the delegate told.
    ASTranscodingStateFinished = 3,
};

// How a job ended; the argument of taskCompleteWithResultCode.
enum ASTranscodingCompleteResult : int32_t {
    // Both streams reached their end and every frame was taken.
    ASTranscodingCompleteSuccess = 0,
    // stopTranscoding ended the job; the output is valid and shorter.
    ASTranscodingCompleteCanceled = 1,
    // The destination refused a frame or could not write the output.
    ASTranscodingCompleteFailed = 2,
};

// Observer of one ASTranscodingTask. Every notification arrives on the
// task's worker thread; an observer that touches user-interface objects
// marshals to its own thread. The task does not retain its delegate.
class ASTranscodingTaskDelegate : public ASObject {
public:
    ~ASTranscodingTaskDelegate() override = default;

    // The worker loop has begun (the state is already Running).
    virtual void taskStart() = 0;
    // Fraction of the job done, 0.0 to 1.0.
    virtual void taskProcessAtPercent(float percent) = 0;
    // Part of the interface; the engine never issues it.
    virtual void taskProcessPaused() = 0;
    // The job has ended; always preceded by taskProcessAtPercent(1.0).
    virtual void taskCompleteWithResultCode(ASTranscodingCompleteResult result) = 0;
};
