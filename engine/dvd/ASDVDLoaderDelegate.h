#pragma once

#include <string>

class ASDVDContext;
class ASDVDLoader;

// Receives the loader's reports. Every call arrives on the loader's thread;
// the receiver re-posts them to its own thread. No virtual destructor: the
// loader never deletes its delegate.
class ASDVDLoaderDelegate {
public:
    virtual void loadStarted(ASDVDLoader* loader) = 0;
    // `fraction` of the titles checked so far, with a line to show.
    virtual void loadProgress(float fraction, const std::string& message, ASDVDLoader* loader) = 0;
    // The loaded disc (new, the receiver owns it), or null with the reason
    // when the path holds no DVD. With a context, `message` is empty, or
    // says why titles that were found cannot be read.
    virtual void loadCompleted(ASDVDContext* context, const std::string& message, ASDVDLoader* loader) = 0;

protected:
    ~ASDVDLoaderDelegate() = default;
};
