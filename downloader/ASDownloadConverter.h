#pragma once

#include "ASDownloaderGlobal.h"

#include <QObject>
#include <QString>

#include <memory>

class QProcess;

// Runs an external converter once: `program -i <input> <output>`, for
// example Lintrow::pathForFFMpeg(). A bare program name is looked up beside
// the running program first, then on PATH.
//
// completeSignal comes exactly once per convert call, after convert has
// returned, and also when the program could not be started (exitCode -1 and
// errorString tell which). The notification needs a running event loop in
// the thread that called convert.
class LINTROW_EXPORT ASDownloadConverter : public QObject {
    Q_OBJECT
public:
    ASDownloadConverter(const QString& program, const QString& input, const QString& output, QObject* parent = nullptr);
    // Stops a program still running.
    ~ASDownloadConverter() override;

    // Starts the program and returns at once. Called again, it first stops
    // and discards the earlier run, whose completeSignal then never comes.
    void convert();

    // After completeSignal: the program's exit code, or -1 when it could not
    // be started or crashed.
    int exitCode() const { return m_exitCode; }
    // After completeSignal: empty on exit code 0, else why it failed.
    QString errorString() const { return m_errorString; }

signals:
    void completeSignal();

private:
    void discardProcess();

    std::unique_ptr<QProcess> m_process;
    QString m_program;
    QString m_input;
    QString m_output;
    int m_exitCode = -1;
    QString m_errorString;
    // Counts convert calls, so that a late notice of a replaced run is dropped.
    quint64 m_run = 0;
};
