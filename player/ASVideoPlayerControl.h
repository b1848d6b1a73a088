#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "ASObject.h"
#include "ASThread.h"
#include "WendloStatus.h"

class ASVideoFrame;
class ASVideoPlayerDataSource;
class ASVideoWidget;
class WendloDelegate;

// Figures of one controller since its data source was set, for benchmarks
// and diagnostics.
struct WendloStatistics {
    long long framesShown = 0;    // handed to the first surface
    long long framesDropped = 0;  // late on the clock, never shown
    long long framesPainted = 0;  // drawn by the first surface
    std::vector<long long> framesPaintedBySurface;  // drawn by each, in attach order
    // Position of the clock minus the frame's time when the first surface
    // drew it, in ticks, one entry per painted frame while playing.
    std::vector<long long> displayErrors;
    bool audioClock = false;      // true when an audio device drives the clock
};

// The playback controller: pulls decoded frames from a data source on its own
// thread, keeps them in time with a clock (the audio device when there is
// sound and a device opens, the monotonic system clock otherwise) and hands
// them to the attached surfaces.
//
// Owned by its QObject parent (or deleted by whoever made it without one);
// the ASObject base only lets delegates tell controllers apart — never
// release its last reference. Destruction stops the thread and frees every
// frame it holds. All public operations are for the GUI thread unless noted;
// only setDataSource and setDelegate wait for the player's thread (which may
// be inside a data source or delegate call), and detaching a surface for the
// frame being handed to it; the rest return at once.
class ASVideoPlayerControl : public QObject, public ASObject, private ASThread {
    Q_OBJECT
public:
    explicit ASVideoPlayerControl(QObject* parent = nullptr);
    ~ASVideoPlayerControl() override;

    // Not owned; called on the player's thread. Null removes it. Waits for a
    // callback in progress, so the old delegate may be destroyed afterwards.
    void setDelegate(WendloDelegate* delegate);
    // Not owned; must outlive the controller or be replaced first (null
    // detaches, waiting until the player's thread no longer uses the old
    // one). Setting a source stops playback and clears the picture.
    void setDataSource(ASVideoPlayerDataSource* source);

    // Starts or resumes playback; 0, or −1 without a data source.
    int play();
    // true pauses a playing controller, false resumes a paused one.
    void pause(bool paused);
    // Returns at once; the next frame shown is the first one at or after
    // `ticks`. While paused or stopped that frame is shown straight away; a
    // refreshNextFrame() right after the seek shows that same frame rather
    // than the one after. 0, or −1 without a data source.
    int seek(long long ticks);
    // Ends playback: status stopped, playerDidStopped on the player's thread.
    // The picture stays until a seek and refreshNextFrame replace it.
    void stop();
    // 0.0–1.5; values above 1.0 amplify, with clipping protection.
    void setVolume(float volume);
    float volume() const;
    // Draws the current frame again on every surface (the delegate's hook
    // runs again, so changed effects show).
    void refresh();
    // Shows the next frame (after a seek: the first at or after its target)
    // while paused or stopped.
    void refreshNextFrame();
    // Safe on any thread.
    WendloStatus status() const;
    // Writes the picture on the first surface (the delegate's replacement if
    // any; without surfaces the last frame read) at its display size. JPEG for
    // ".jpg"/".jpeg", PNG for ".png", other known image suffixes by their
    // format. 0 on success, −1 without a picture, −2 when the file cannot be
    // written. Safe on any thread.
    int snapshotToPath(const char* path);
    // Detach the surface at `index` (attach order); the widget itself stays
    // with its owner. 0, or −1 for a bad index.
    int removeWidget(int index);
    int removePlayerViewAtIndex(int index);
    // Current position in ticks. Safe on any thread.
    long long position() const;

    // A copy of the figures so far. Safe on any thread.
    WendloStatistics statistics() const;

    // For ASVideoWidget: attach / detach a surface. Attaching twice does
    // nothing. Detaching waits while the player's thread hands that surface
    // a frame (a raster surface converts it meanwhile), so the surface may go
    // right after.
    void attachView(ASVideoWidget* view);
    void detachView(ASVideoWidget* view);
    // For ASVideoWidget: the player's thread hands `view` its current frame
    // again (after a resize, or when it is shown).
    void viewNeedsFrame(ASVideoWidget* view);
    // Called by the first surface when it has drawn a frame of time `ticks`.
    void viewDidPaintFrame(ASVideoWidget* view, long long ticks);
    // Number of attached surfaces.
    int viewCount() const;

private:
    // Runs on the player's thread.
    void execute(void* param) override;

    struct Private;
    std::unique_ptr<Private> d;
};
