#pragma once

#include <string>

#include "ASThread.h"

class ASDVDContext;
class ASDVDLoaderDelegate;

// Opens a DVD on a thread of its own and checks every title of every title
// set: titles of 10 s or less, duplicates, titles without video or audio
// and titles that cannot be decoded are left out; each kept title gets a
// demuxer source and a thumbnail. Reports start, progress per title and the
// resulting ASDVDContext to the delegate.
//
// One load per StartLoad. The owner keeps the loader alive until
// loadCompleted has arrived; the destructor waits for the thread.
class ASDVDLoader : public ASThread {
public:
    // The text loadCompleted carries when titles were left out because their
    // packs are CSS-encrypted.
    static const char* const kEncryptedMessage;

    // `delegate` is borrowed and may be null.
    explicit ASDVDLoader(ASDVDLoaderDelegate* delegate);
    ~ASDVDLoader() override;

    // Stores the path (a folder with VIDEO_TS, an image file or a disc
    // device) and starts the thread; returns at once.
    void StartLoad(const std::string& path);

protected:
    // Runs on the loader's thread.
    void execute(void* param) override;

private:
    void NotifyStarted();
    void NotifyProgress(float fraction, const std::string& message);
    void NotifyComplete(ASDVDContext* context, const std::string& message);

    std::string m_path;
    ASDVDLoaderDelegate* m_delegate;
};
