#pragma once

#include <QWidget>

class JTGridWidget;

// The download page: a web-address bar over a grid of downloads. Until the
// downloader is wired in, it shows its empty state and says so.
class JTDownloadWidget : public QWidget {
    Q_OBJECT
public:
    explicit JTDownloadWidget(QWidget* parent = nullptr);
    void setBackgroundImage(const QString& path);
    void removeSelected();
    bool isDownloading() const { return false; }
    JTGridWidget* grid() const { return m_grid; }

private:
    JTGridWidget* m_grid;
};
