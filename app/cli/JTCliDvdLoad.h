#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>

#include "ASDVDLoaderDelegate.h"

class ASDVDContext;
class JTCliProgress;

// Loads a DVD for quenra-cli: runs the engine's loader, shows its
// "Loading title n of N" progress as a bar (on a terminal) and waits for the
// result.
//
//   JTCliDvdLoad load(&progress);
//   ASDVDContext* context = load.run(path);  // new, caller releases; or null
//   if (!context) print(load.message());
class JTCliDvdLoad : public ASDVDLoaderDelegate {
public:
    // `progress` is borrowed and may be null (no bar).
    explicit JTCliDvdLoad(JTCliProgress* progress);

    // The loaded disc (new, the caller releases it), or null when `path`
    // holds no DVD.
    ASDVDContext* run(const QString& path);
    // The loader's completion text: why nothing was found, or why titles
    // could not be read; empty otherwise.
    const QString& message() const { return m_message; }

    // Loader thread.
    void loadStarted(ASDVDLoader* loader) override;
    void loadProgress(float fraction, const std::string& message, ASDVDLoader* loader) override;
    void loadCompleted(ASDVDContext* context, const std::string& message, ASDVDLoader* loader) override;

private:
    JTCliProgress* m_progress;
    int m_bar = -1;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_completed = false;
    ASDVDContext* m_context = nullptr;
    QString m_message;
};
