#pragma once

#include <QString>
#include <QThread>

class ASVideoPlayerControl;

// Writes the player's current picture to an image file on a thread of its
// own, then emits screenShotDone(). The player is borrowed and must outlive
// the thread.
class ASScreenShotThread : public QThread {
    Q_OBJECT
public:
    ASScreenShotThread(const QString& path, ASVideoPlayerControl* player, QObject* parent = nullptr);
    // The snapshot's result (0 written); valid after screenShotDone.
    int result() const { return m_result; }

signals:
    void screenShotDone();

protected:
    // Runs on the thread.
    void run() override;

private:
    QString m_path;
    ASVideoPlayerControl* m_player;
    int m_result = -1;
};
