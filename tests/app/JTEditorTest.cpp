// The editor host: the item's Edit button opens the editor on that item,
// Cancel gives the item back its saved context, "Apply to all" reaches
// every item of the list.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "ASVideoEditorContext.h"
#include "ASVideoEditorForm.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingWaterMark.h"
#include "ASEffectViewItem.h"
#include "ASRotateViewItem.h"
#include "ASVolumeViewItem.h"
#include "ASWaterMarkViewItem.h"
#include "JTConvertItemWidget.h"
#include "JTConvertWidget.h"
#include "JTEditor.h"
#include "JTMedia.h"
#include "JTTestSupport.h"
#include "JTUtility.h"
#include "QuenraTestClick.h"

namespace {

// Runs ffprobe on the file's first video stream and returns the requested entries as bare CSV
// values without field names, trimmed. For example, "stream=width,height" gives "W,H". It waits up
// to 30 s and returns whatever it read, which can be empty.
QString probe(const QString& path, const QString& entries)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of",
                                              "csv=p=0", path});
    ffprobe.waitForFinished(30000);
    return QString::fromLatin1(ffprobe.readAllStandardOutput()).trimmed();
}

} // namespace

// Qt Test runs only the private slots, in the order they are declared. listWithTwo sits under
// private: rather than private slots, so it is only a helper and never runs as a test.
class JTEditorTest : public QObject {
    Q_OBJECT
private slots:
    void editButtonOpensTheEditorAndCancelRestores();
    void applyToAllReachesEveryItem();
    void convertedAfterEditingEqualsTheCommandLine();

private:
    std::unique_ptr<JTConvertWidget> listWithTwo();
};

// Builds a shown 1200×700 list holding two generated two-second clips, one blue and one green. It
// then waits until the list has finished loading them. The unique_ptr hands the widget to the
// caller, so each test gets a fresh list that is destroyed when the test ends; the callers check
// medias().size() themselves.
std::unique_ptr<JTConvertWidget> JTEditorTest::listWithTwo()
{
    auto list = std::make_unique<JTConvertWidget>();
    list->resize(1200, 700);
    list->show();
    list->addVideos({JTTestSupport::media(QStringLiteral("edit-a.mp4"), 2, QStringLiteral("blue")),
                     JTTestSupport::media(QStringLiteral("edit-b.mp4"), 2, QStringLiteral("green"))});
    JTTestSupport::waitUntil([&] { return !list->isLoading(); });
    return list;
}

// The editor form opens asynchronously, so the test polls the JTEditor singleton for up to 30 s.
// The form works on the media's own context object, so a slider change shows up in it at once.
// Cancel must then put a different context on the media, whose brightness is back at 0.
void JTEditorTest::editButtonOpensTheEditorAndCancelRestores()
{
    auto list = listWithTwo();
    QCOMPARE(list->medias().size(), 2);
    JTConvertItemWidget* item = list->items().first();
    JTMedia* media = item->media();
    ASVideoEditorContext* before = media->editorContext();

    QT_CLICK(item->findChild<QPushButton*>(QStringLiteral("editButton")));
    QVERIFY(JTTestSupport::waitUntil([] { return JTEditor::instance()->form() != nullptr; }, 30000));
    ASVideoEditorForm* form = JTEditor::instance()->form();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // The form edits the very context the item holds, not a copy of it.
    QCOMPARE(form->context(), before);
    QCOMPARE(form->tabWidget()->count(), 7);
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("captureButton"))->isVisible());

    // Setting the value directly, with no mouse, already reaches the context; the next line checks
    // this before anything is saved.
    form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(30);
    QCOMPARE(before->effectItem()->brightness(), 30);
    QT_CLICK(form->findChild<QPushButton*>(QStringLiteral("cancelButton")));
    QVERIFY(!form->isVisible());
    // After Cancel the media holds another context object, not the one that was edited.
    QVERIFY(media->editorContext() != before);
    QVERIFY(media->editorContext()->effectItem());
    QCOMPARE(media->editorContext()->effectItem()->brightness(), 0);
}

// Edits are started from the first item only, and each "apply to all" step must copy them into the
// second item's context. The effect step is reached through a button, and the watermark step
// through waterMarkItemApplytoall(). Save then closes the form, and the first item still holds the
// saturation it was given.
void JTEditorTest::applyToAllReachesEveryItem()
{
    auto list = listWithTwo();
    QCOMPARE(list->medias().size(), 2);
    JTMedia* first = list->medias().at(0);
    JTMedia* second = list->medias().at(1);
    QT_CLICK(list->items().at(0)->findChild<QPushButton*>(QStringLiteral("editButton")));
    QVERIFY(JTTestSupport::waitUntil([] { return JTEditor::instance()->form() != nullptr; }, 30000));
    ASVideoEditorForm* form = JTEditor::instance()->form();
    QVERIFY(form);
    QT_CHOOSE_TAB(form->tabWidget(), form->effectItem());
    form->effectItem()->slider(ASEffectViewItem::Saturation)->setValue(180);
    // This takes the last push button under the effect page as its apply-to-all button. Adding or
    // reordering buttons on that page changes which one is clicked.
    QT_CLICK(form->effectItem()->findChildren<QPushButton*>().last());
    QVERIFY(second->editorContext()->effectItem());
    QCOMPARE(second->editorContext()->effectItem()->saturation(), 180);

    QVERIFY(form->waterMarkItem()->applyText(QStringLiteral("Quenra")));
    form->waterMarkItemApplytoall();
    ASVideoSettingWaterMark* copied = second->editorContext()->waterMarkItem();
    QVERIFY(copied);
    // The copied watermark must report imageWaterMark() of 1 and share the first item's frame,
    // rather than being empty.
    QCOMPARE(copied->imageWaterMark(), 1);
    QCOMPARE(copied->imageFrame(), first->editorContext()->waterMarkItem()->imageFrame());
    QT_CLICK(form->findChild<QPushButton*>(QStringLiteral("saveButton")));
    QVERIFY(!form->isVisible());
    QCOMPARE(first->editorContext()->effectItem()->saturation(), 180);
}

// The form is given brightness 30, saturation 160, two right turns and volume 80, then saved, and
// the item is converted. The bundled command-line tool is then run with the same settings on the
// same clip. Both outputs must agree on suffix, size and duration (within 0.1 s), and on colour at
// 1 s.
void JTEditorTest::convertedAfterEditingEqualsTheCommandLine()
{
    const QString clip = JTTestSupport::media(QStringLiteral("edit-c.mp4"), 2, QStringLiteral("orange"));
    auto list = std::make_unique<JTConvertWidget>();
    list->resize(1200, 700);
    list->show();
    list->addVideos({clip});
    QVERIFY(JTTestSupport::waitUntil([&] { return !list->isLoading(); }));
    QCOMPARE(list->medias().size(), 1);
    JTMedia* media = list->medias().first();

    QT_CLICK(list->items().first()->findChild<QPushButton*>(QStringLiteral("editButton")));
    QVERIFY(JTTestSupport::waitUntil([] { return JTEditor::instance()->form() != nullptr; }, 30000));
    ASVideoEditorForm* form = JTEditor::instance()->form();
    QVERIFY(form && form->isVisible());
    form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(30);
    form->effectItem()->slider(ASEffectViewItem::Saturation)->setValue(160);
    // Two right turns make 180°, which matches "--rotate 180" passed to the command line below.
    form->rotateItem()->rotateRight();
    form->rotateItem()->rotateRight();
    form->volumeItem()->volumeSlider()->setValue(80);
    QT_CLICK(form->findChild<QPushButton*>(QStringLiteral("saveButton")));

    list->on_convertButton_clicked();
    // The wait ends on either final state, so a failed conversion stops waiting at once; the next
    // check tells the two states apart.
    QVERIFY(JTTestSupport::waitUntil([&] { return media->state() == JTMediaStateCompleted
                                                  || media->state() == JTMediaStateFailed; }, 120000));
    QCOMPARE(media->state(), JTMediaStateCompleted);
    const QString edited = media->outputPath();

    const QString folder = JTTestSupport::scratch() + QStringLiteral("/cli-equal");
    // The folder is cleared first so that entryList sees only this run's output; exactly one file
    // is expected.
    QDir(folder).removeRecursively();
    QProcess cli;
    // The tool is looked for next to the test binary, in QCoreApplication::applicationDirPath().
    cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quenra-cli"),
              {"convert", "--out", folder, "--brightness", "30", "--saturation", "160", "--rotate", "180", "--volume",
               "80", clip});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    const QStringList outputs = QDir(folder).entryList(QDir::Files);
    QCOMPARE(outputs.size(), 1);
    const QString reference = QDir(folder).filePath(outputs.first());

    QCOMPARE(QFileInfo(edited).suffix(), QFileInfo(reference).suffix());
    QCOMPARE(probe(edited, "stream=width,height"), probe(reference, "stream=width,height"));
    QVERIFY(qAbs(JTTestSupport::probeDuration(edited) - JTTestSupport::probeDuration(reference)) < 0.1);
    const QList<int> a = JTTestSupport::colourAt(edited, 1.0);
    const QList<int> b = JTTestSupport::colourAt(reference, 1.0);
    const QList<int> plain = JTTestSupport::colourAt(clip, 1.0);
    QCOMPARE(a.size(), 3);
    QCOMPARE(b.size(), 3);
    // Each of the three channels may differ by at most 6. For example, 120 against 126 passes and
    // 120 against 127 fails. The message names the channel and both values.
    for (int c = 0; c < 3; ++c)
        QVERIFY2(qAbs(a[c] - b[c]) <= 6, qPrintable(QStringLiteral("channel %1: %2 vs %3").arg(c).arg(a[c]).arg(b[c])));
    // The edited frame must differ from the unedited source at the same time, so the edits
    // actually changed the picture.
    QVERIFY(a != plain);
}

int main(int argc, char** argv)
{
    // Runs before QApplication exists, so whatever it sets up is in place when the application
    // starts.
    JTTestSupport::prepare("editor");
    // The editor's previews draw through OpenGL: the X server CTest starts,
    // not offscreen.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // When DISPLAY is set, QT_QPA_PLATFORM is already set to xcb here, because the platform is
    // chosen when QApplication is constructed.
    QApplication app(argc, argv);
    JTEditorTest test;
    return JTTestSupport::exec(&test, argc, argv);
}

#include "JTEditorTest.moc"
