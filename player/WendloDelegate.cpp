/*
 * The default hooks do nothing; the two frame hooks return 0 and leave *out untouched, so every
 * frame is shown or played unchanged.
 */
#include "WendloDelegate.h"

void WendloDelegate::playerDidPaused(ASObject*) {}

void WendloDelegate::playerDidStopped(ASObject*) {}

void WendloDelegate::playerDidPlaying(ASObject*) {}

void WendloDelegate::playerProcess(ASObject*, long long) {}

int WendloDelegate::playerWillDisplayVideoFrame(ASObject*, const ASVideoFrame*, ASVideoFrame**, int)
{
    return 0;
}

int WendloDelegate::playerWillPlayAudioFrame(ASObject*, const ASAudioFrame*, ASAudioFrame**)
{
    return 0;
}
