/*
 * Loads a disc synchronously on top of an asynchronous loader. run starts the loader with this
 * object as its delegate, then blocks until loadCompleted, called on the loader thread, stores the
 * context and message under the mutex and sets the completion flag. Progress callbacks pass the
 * fraction, scaled to percent, to the optional bar.
 */
#include "JTCliDvdLoad.h"

#include "JTCliProgress.h"

#include "ASDVDContext.h"
#include "ASDVDLoader.h"

#include <QDir>
#include <QFile>

JTCliDvdLoad::JTCliDvdLoad(JTCliProgress* progress) : m_progress(progress) {}

ASDVDContext* JTCliDvdLoad::run(const QString& path)
{
    if (m_progress)
        m_bar = m_progress->addJob(QStringLiteral("Loading DVD"));
    {
        // The inner block ends the loader's life before the bar is finished and the result
        // returned.
        ASDVDLoader loader(this);
        loader.StartLoad(QFile::encodeName(QDir::toNativeSeparators(path)).toStdString());
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers both a spurious wakeup and a completion that arrives before the
        // wait starts.
        m_done.wait(lock, [this] { return m_completed; });
    }
    if (m_progress)
        m_progress->finish(m_bar, m_context != nullptr, m_context ? QString() : m_message);
    return m_context;
}

// Loader thread.
void JTCliDvdLoad::loadStarted(ASDVDLoader*) {}

// Loader thread.
void JTCliDvdLoad::loadProgress(float fraction, const std::string& message, ASDVDLoader*)
{
    if (m_progress)
        m_progress->update(m_bar, fraction * 100.0, QString::fromStdString(message));
}

// Loader thread.
void JTCliDvdLoad::loadCompleted(ASDVDContext* context, const std::string& message, ASDVDLoader*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_context = context;
    m_message = QString::fromStdString(message);
    m_completed = true;
    m_done.notify_all();
}
