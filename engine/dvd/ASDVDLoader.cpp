/*
 * Runs a DVD load on the loader's own thread. StartLoad stores the path and starts the thread, and
 * execute then opens the disc and walks every title of every title set in order. Each title goes
 * through validation, a duplicate check against its set's kept titles, and stream probing, and
 * then openTitle builds its demuxer source and thumbnail. A title that fails any step is released
 * and skipped. Progress is reported once per title, and the finished ASDVDContext, or null with a
 * reason, goes to the delegate through NotifyComplete.
 */
#include "ASDVDLoader.h"

#include <cstdio>

#include "ASDVDContext.h"
#include "ASDVDContextPrivate.h"
#include "ASDVDLoaderDelegate.h"
#include "ASDVDTitle.h"
#include "ASDVDTitleSet.h"
#include "ASDemuxerSource.h"
#include "ASLog.h"
#include "ASVideoFrame.h"

const char* const ASDVDLoader::kEncryptedMessage = "this DVD is encrypted and cannot be read without libdvdcss";

ASDVDLoader::ASDVDLoader(ASDVDLoaderDelegate* delegate) : m_delegate(delegate) {}

// Waiting here keeps the thread from outliving the object it runs in.
ASDVDLoader::~ASDVDLoader() { waitUntilExit(); }

void ASDVDLoader::StartLoad(const std::string& path)
{
    // Joins any earlier load before m_path is overwritten, because the running thread reads
    // m_path. StartLoad therefore blocks until a previous load has finished.
    waitUntilExit();
    m_path = path;
    start(nullptr);
}

void ASDVDLoader::NotifyStarted()
{
    if (m_delegate)
        m_delegate->loadStarted(this);
}

void ASDVDLoader::NotifyProgress(float fraction, const std::string& message)
{
    if (m_delegate)
        m_delegate->loadProgress(fraction, message, this);
}

// Ownership of the context passes to the delegate. With no delegate it is released here, so a load
// with no receiver does not keep it alive.
void ASDVDLoader::NotifyComplete(ASDVDContext* context, const std::string& message)
{
    if (m_delegate)
        m_delegate->loadCompleted(context, message, this);
    else if (context)
        context->release();
}

namespace {

// A demuxer source for `title` with its thumbnail, or null (then the title
// is left out). Takes over the caller's reference to the title.
ASDemuxerSource* openTitle(ASDVDTitle* title)
{
    // On failure, releasing the source is what drops the title reference it took over, so the
    // caller must not release the title again.
    auto* source = new ASDemuxerSource(title);
    if (source->openIOSource(true) != 0) {
        ASLog::error("dvd", title, "failed to open title %s\n", title->sourceName());
        source->release();
        return nullptr;
    }
    // Moves the title's reading position to the thumbnail sector, so the next video frame comes
    // from there and not from the title's start.
    title->SeekToGetBestThumbnail();
    ASVideoFrame* frame = source->nextVideo();
    // Where a damaged disc cannot be read, the title's start may still be.
    if (!frame && source->seekTo(0))
        frame = source->nextVideo();
    if (!frame) {
        source->release();
        return nullptr;
    }
    // SetTitleThumbnail retains the frame, so the loader's own reference is released straight
    // after.
    title->SetTitleThumbnail(frame);
    frame->release();
    // Rewinds so that the kept source starts from the title's beginning and not from the thumbnail
    // point.
    source->seekTo(0);
    return source;
}

}  // namespace

void ASDVDLoader::execute(void*)
{
    NotifyStarted();
    auto* disc = new ASDVDContextPrivate(m_path);
    // A disc that fails to open is deleted here and never reaches a context. The delegate gets
    // null and a message naming the path, plus the disc's own reason when it gives one.
    if (!disc->Open()) {
        const std::string problem = disc->GetOpenProblem();
        delete disc;
        // With path /d and problem "x" the text is "Failed to find any title in dvd /d: x". With
        // an empty problem the colon part is left out.
        NotifyComplete(nullptr, "Failed to find any title in dvd " + m_path + (problem.empty() ? "" : ": " + problem));
        return;
    }
    // From here on the loader never deletes disc; it is handed to the context that goes to the
    // delegate.
    auto* context = new ASDVDContext(m_path, disc);
    const int total = disc->GetTitleCount();
    // number counts titles across all sets from 1, so the progress fraction reaches 1 at the last
    // title. With total 8, the third title reports 3/8 = 0.375.
    int number = 0;
    bool encrypted = false;
    for (ASDVDTitleSet* titleSet : disc->GetTitleSets()) {
        for (int j = 0; j < titleSet->GetTitleCount(); ++j) {
            ++number;
            char message[64];
            snprintf(message, sizeof(message), "Loading title %d of %d", number, total);
            NotifyProgress(static_cast<float>(number) / static_cast<float>(total), message);
            auto* title = new ASDVDTitle(titleSet, j);
            if (!title->IsValidate()) {
                ASLog::error("dvd", this, "titleset %d title %d is invalid.\n", titleSet->GetNumber(), j + 1);
                title->release();
                continue;
            }
            // Only titles already kept in this same set are compared, and IsEqualTo returns false
            // for titles of different sets anyway.
            bool duplicated = false;
            for (const ASDVDTitle* kept : titleSet->GetKeptTitles())
                duplicated = duplicated || title->IsEqualTo(kept);
            if (duplicated) {
                ASLog::error("dvd", this, "titleset %d title %d is duplicated.\n", titleSet->GetNumber(), j + 1);
                title->release();
                continue;
            }
            // FindStreamInfo fails both for scrambled packs and for missing video or audio. Only
            // the encrypted case is remembered, for the final message.
            if (!title->FindStreamInfo()) {
                encrypted = encrypted || title->IsEncrypted();
                title->release();
                continue;
            }
            // openTitle has already released the title when it fails, so nothing is released here.
            ASDemuxerSource* source = openTitle(title);
            if (!source)
                continue;
            // A title is recorded as kept only once it has a source, so later titles are compared
            // only against titles that reached the context.
            titleSet->AddKeptTitle(title);
            context->AddSource(source);
        }
    }
    // A single encrypted title anywhere makes the result carry kEncryptedMessage, even when other
    // titles loaded.
    NotifyComplete(context, encrypted ? kEncryptedMessage : "");
}
