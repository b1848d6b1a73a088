/*
 * Runs the player's snapshot on the thread, stores its status (-1 when there is no player) and
 * then signals completion.
 */
#include "ASScreenShotThread.h"

#include <QDir>

#include "ASVideoPlayerControl.h"

ASScreenShotThread::ASScreenShotThread(const QString& path, ASVideoPlayerControl* player, QObject* parent)
    : QThread(parent), m_path(path), m_player(player)
{
}

void ASScreenShotThread::run()
{
    m_result = m_player ? m_player->snapshotToPath(QDir::toNativeSeparators(m_path).toLocal8Bit().constData()) : -1;
    emit screenShotDone();
}
