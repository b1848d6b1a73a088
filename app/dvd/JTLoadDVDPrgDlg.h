#pragma once

#include <QDialog>
#include <QString>

#include <string>

#include "ASDVDLoaderDelegate.h"

class ASDVDContext;
class JTDVDContext;

namespace Ui {
class JTLoadDVDPrgDlgClass;
}

// The one "Loading DVD" dialog: runs the engine's loader on a path, shows its
// progress while covering the window modally, and hands the loaded disc on
// through loadComplete. The loader reports on its own thread; everything the
// dialog does happens in queued slots on the GUI thread.
class JTLoadDVDPrgDlg : public QDialog, private ASDVDLoaderDelegate {
    Q_OBJECT
public:
    // The single dialog, made on first use without a parent.
    static JTLoadDVDPrgDlg* instance();
    ~JTLoadDVDPrgDlg() override;

    // Starts loading `path` (folder, image or disc device); returns at once.
    // Waits for a previous load to end first.
    void load(const QString& path);
    bool isLoading() const { return m_loader != nullptr; }
    QString labelText() const;
    int percent() const;

signals:
    void loadStarted();
    void loadProgress(float percent, QString info);
    // A new context the receiver owns (deleteLater or delete), or null with
    // the reason in errInfo. With a context, errInfo says why titles that
    // were found cannot be read, or is empty.
    void loadComplete(JTDVDContext* context, QString errInfo);

private slots:
    void startedOnMainThread();
    void progressOnMainThread(float percent, QString info);
    void completeOnMainThread(void* context, QString errInfo);

private:
    explicit JTLoadDVDPrgDlg(QWidget* parent = nullptr);
    void finishLoader();
    void centreOnMainWindow();

    // ASDVDLoaderDelegate, on the loader's thread.
    void loadStarted(class ASDVDLoader* loader) override;
    void loadProgress(float fraction, const std::string& message, class ASDVDLoader* loader) override;
    void loadCompleted(ASDVDContext* context, const std::string& message, class ASDVDLoader* loader) override;

    Ui::JTLoadDVDPrgDlgClass* ui;
    class ASDVDLoader* m_loader = nullptr;
};
