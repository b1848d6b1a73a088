// A long list costs little while nothing converts: items that are not
// converting hold no open decoder, cache or thread.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

#include "JTConvertWidget.h"
#include "JTTestSupport.h"

namespace {

// VmRSS of this process in MiB.
double residentMiB()
{
    // The VmRSS line is given in kB. For VmRSS:   12345 kB, the text after the label is trimmed,
    // its first word 12345 is taken and divided by 1024, giving about 12.1 MiB. A missing file or
    // line gives -1, which the size check rejects.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the memory bound is skipped, since the sanitizer's own bookkeeping swells
// the resident size.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

} // namespace

class JTMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void fiftyListedItemsStaySmall();
};

void JTMemoryTest::fiftyListedItemsStaySmall()
{
    const QString clip = JTTestSupport::media(QStringLiteral("five-720p.mp4"), 5, QStringLiteral("hd"),
                                              QStringLiteral("1280x720"));
    QVERIFY(!clip.isEmpty());
    const QString folder = JTTestSupport::scratch() + QStringLiteral("/fifty");
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < 50; ++i) {
        // Fifty symbolic links named clip-00 to clip-49 point at one clip, making a long list
        // without copying any file data.
        const QString copy = folder + QStringLiteral("/clip-%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
        QFile::link(clip, copy);
        files << copy;
    }
    auto list = std::make_unique<JTConvertWidget>();
    list->resize(1200, 700);
    list->show();
    list->addVideos(files);
    // Loading fifty files may take long, hence the five-minute limit.
    QVERIFY(JTTestSupport::waitUntil([&] { return !list->isLoading(); }, 300000));
    QCOMPARE(list->medias().size(), 50);
    // Loader threads wind down once idle.
    QVERIFY(JTTestSupport::waitUntil([] { return JTTestSupport::threadCount() <= 20; }, 60000));
    const double rss = residentMiB();
    qInfo("50 listed items: %.0f MiB resident, %d threads", rss, JTTestSupport::threadCount());
    QVERIFY(JTTestSupport::threadCount() <= 20);
    if (!kSanitized)
        QVERIFY2(rss > 0 && rss <= 300, qPrintable(QStringLiteral("%1 MiB resident").arg(rss)));
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("memory");
    QApplication app(argc, argv);
    JTMemoryTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTMemoryTest.moc"
