/*
 * A player control that keeps no state and does no work: the commands that report a result (play,
 * seek, snapshootToPath, removeWidget, removePlayerViewAtIndex) give -1, the queries give fixed
 * answers (volume 1.0, status stopped, position 0, zero views, default statistics), and the
 * remaining setters and view calls ignore what they are given.
 */
#include "ASVideoPlayerControl.h"

struct ASVideoPlayerControl::Private {
};

ASVideoPlayerControl::ASVideoPlayerControl(QObject* parent) : QObject(parent), d(new Private) {}

ASVideoPlayerControl::~ASVideoPlayerControl()
{
    // Runs in the destructor body, so d and the QObject base still exist during this call.
    waitUtilExit();
}

void ASVideoPlayerControl::setDelegate(WendloDelegate*) {}
void ASVideoPlayerControl::setDataSource(ASVideoPlayerDataSource*) {}
int ASVideoPlayerControl::play() { return -1; }
void ASVideoPlayerControl::pause(bool) {}
int ASVideoPlayerControl::seek(long long) { return -1; }
void ASVideoPlayerControl::stop() {}
void ASVideoPlayerControl::setVolume(float) {}
float ASVideoPlayerControl::volume() const { return 1.0f; }
void ASVideoPlayerControl::refresh() {}
void ASVideoPlayerControl::refreshNextFrame() {}
WendloStatus ASVideoPlayerControl::status() const { return WendloStatusStopped; }
int ASVideoPlayerControl::snapshootToPath(const char*) { return -1; }
int ASVideoPlayerControl::removeWidget(int) { return -1; }
int ASVideoPlayerControl::removePlayerViewAtIndex(int) { return -1; }
long long ASVideoPlayerControl::position() const { return 0; }
WendloStatistics ASVideoPlayerControl::statistics() const { return {}; }
void ASVideoPlayerControl::attachView(ASVideoWidget*) {}
void ASVideoPlayerControl::detachView(ASVideoWidget*) {}
void ASVideoPlayerControl::viewDidPaintFrame(ASVideoWidget*, long long) {}
int ASVideoPlayerControl::viewCount() const { return 0; }
void ASVideoPlayerControl::excute(void*) {}
