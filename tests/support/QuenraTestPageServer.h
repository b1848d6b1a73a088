#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// A web server on 127.0.0.1 for tests that run the real yt-dlp: python3's
// http.server over one folder, on a free port the system picks. It is
// stopped (killed and waited for) when the object is destroyed.
//
//   QuenraTestPageServer server(siteFolder);
//   ASSERT_TRUE(server.isRunning());
//   Lintrow downloader(server.url("clip.html"), ...);
class QuenraTestPageServer {
public:
    // Waits at most startWaitMs in all for the server to listen; isRunning()
    // then tells whether it does. The server gets `environment`.
    explicit QuenraTestPageServer(const QString& folder, int startWaitMs = 15000,
                                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~QuenraTestPageServer();
    QuenraTestPageServer(const QuenraTestPageServer&) = delete;
    QuenraTestPageServer& operator=(const QuenraTestPageServer&) = delete;

    // Whether python3 is there to serve at all.
    static bool isAvailable();
    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT/" followed by `path`.
    QString url(const QString& path) const;

private:
    QProcess m_process;
    int m_port = 0;
};
