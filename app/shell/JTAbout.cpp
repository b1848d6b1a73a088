/*
 * Builds the About dialog: fills a fixed list of component rows (name, version, licence, link),
 * renders them as a rich-text table in licencesLabel, then asks yt-dlp for its version in the
 * background. When an answer, a failure or a missing tool comes back, setToolVersion overwrites
 * the last row's version and the table is redrawn, so the yt-dlp row must stay last.
 */
#include "JTAbout.h"

#include "ui_JTAbout.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTimer>
#include <QUrl>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include "ASDVDLibrary.h"
#include "ASPlatform.h"
#include "JTIconMgr.h"
#include "JTLinks.h"
#include "JTUtility.h"

namespace {

// yt-dlp answers --version at once; a tool that hangs is not waited for.
constexpr int kToolVersionWaitMs = 10000;

} // namespace

JTAbout::JTAbout(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::JTAboutUI)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("About"));
    ui->iconLabel->setPixmap(JTIconMgr::instance().appIcon().pixmap(QSize(96, 96)));
    ui->nameLabel->setText(QLatin1String(JTUtility::kProductName));
    ui->versionLabel->setText(tr("Version %1").arg(QLatin1String(JTUtility::kProductVersion)));
    // The yt-dlp row starts with a placeholder and must remain the final entry, since
    // setToolVersion writes to m_components.last().
    m_components = {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), tr("GNU LGPL version 3"),
         QStringLiteral("https://www.qt.io/licensing/")},
        {QStringLiteral("FFmpeg"), QString::fromLatin1(av_version_info()),
         // The build decides: Debian's links GPL encoders in.
         QString::fromLatin1(avcodec_license()), QStringLiteral("https://ffmpeg.org/legal.html")},
        {QString::fromLatin1(ASDVDLibrary::name()), QString::fromLatin1(ASDVDLibrary::version()),
         tr("GNU GPL version 2 or later"), QStringLiteral("https://www.videolan.org/developers/libdvdnav.html")},
        {QStringLiteral("yt-dlp"), tr("looking…"), tr("The Unlicense (public domain)"),
         QStringLiteral("https://github.com/yt-dlp/yt-dlp/blob/master/LICENSE")},
    };
    showComponents();
    readToolVersion();
}

JTAbout::~JTAbout() { delete ui; }

QString JTAbout::componentsText() const
{
    // Returns the label's HTML as last rendered, so before yt-dlp answers it still holds the
    // placeholder version.
    return ui->licencesLabel->text();
}

void JTAbout::showComponents()
{
    QString html = tr("<p><b>Built on</b></p>") + QStringLiteral("<table cellspacing=\"4\">");
    for (const Component& c : m_components) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td><a href=\"%3\">%4</a></td></tr>")
                    .arg(c.name.toHtmlEscaped(), c.version.toHtmlEscaped(), c.link, c.licence.toHtmlEscaped());
    }
    ui->licencesLabel->setText(html + QStringLiteral("</table>"));
}

// yt-dlp is a program of its own: it tells its version when asked.
void JTAbout::readToolVersion()
{
    // Parented to the dialog so it is destroyed with it even if it never finishes.
    auto* tool = new QProcess(this);
    connect(tool, &QProcess::finished, this, [this, tool](int code, QProcess::ExitStatus status) {
        const QString version = QString::fromLocal8Bit(tool->readAllStandardOutput()).trimmed();
        // Only a normal exit with code 0 and non-empty output counts; a killed, crashed or silent
        // run shows the failure text.
        setToolVersion(status == QProcess::NormalExit && code == 0 && !version.isEmpty() ? version
                                                                                          : tr("not found"));
        tool->deleteLater();
    });
    connect(tool, &QProcess::errorOccurred, this, [this, tool](QProcess::ProcessError error) {
        // Other errors are left to the finished handler; a process that fails to start emits no
        // finished, so it must clean up here.
        if (error == QProcess::FailedToStart) {
            setToolVersion(tr("not installed"));
            tool->deleteLater();
        }
    });
    const QString program = ASPlatform::findTool(QStringLiteral("yt-dlp"));
    if (program.isEmpty()) {
        setToolVersion(tr("not installed"));
        tool->deleteLater();
        return;
    }
    tool->start(program, {QStringLiteral("--version")});
    // The timer is parented to the process, so it is dropped if the process is deleted first; a
    // kill makes finished report a crash exit.
    QTimer::singleShot(kToolVersionWaitMs, tool, [tool]() { tool->kill(); });
}

void JTAbout::setToolVersion(const QString& version)
{
    m_components.last().version = version;
    showComponents();
}

void JTAbout::on_moreInfoButton_clicked() { QDesktopServices::openUrl(QUrl(JTLinks::kProductPage)); }
