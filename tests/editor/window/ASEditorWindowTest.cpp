// The editor window on the real widgets: tabs bound to the context, the
// timeline strip, the crop and watermark overlays, the output preview and
// the interface language. Runs under a virtual X server.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "ASCropView.h"
#include "ASCropViewItem.h"
#include "ASDemuxerSource.h"
#include "ASEffectViewItem.h"
#include "ASLanguageMgr.h"
#include "ASRotateViewItem.h"
#include "ASSliderFrame.h"
#include "ASSliderFrameDelegate.h"
#include "ASVideoEditorContext.h"
#include "ASVideoEditorFormDelegate.h"
#include "ASVideoEditorForm.h"
#include "ASVideoFrame.h"
#include "ASVideoPlayerControl.h"
#include "ASVideoSettingCrop.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingRotate.h"
#include "ASVideoSettingVolume.h"
#include "ASVideoSettingWaterMark.h"
#include "ASVideoWidget.h"
#include "ASWaterMarkView.h"
#include "ASWaterMarkViewItem.h"
#include "QuenraTestMedia.h"
#include "QuenraTestClick.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// Records each callback so tests can check what the form handed out. It releases a held cancel
// context when another one arrives, and the last one in its destructor, so it ends up owning each
// context passed to videoCancelEdit.
struct RecordingDelegate : ASVideoEditorFormDelegate {
    ~RecordingDelegate() override
    {
        if (cancelled)
            cancelled->release();
    }
    // Where the form is told to write a captured picture; empty until a test sets it.
    QString videoCapturePath() override { return capturePath; }
    void videoCaptureFinished(const QString& path) override { captured << path; }
    void videoCancelEdit(ASVideoEditorContext* context) override
    {
        if (cancelled)
            cancelled->release();
        cancelled = context;
    }
    void videoEffectApplyToAll(ASVideoEditorContext* context) override { effectsToAll = context; }
    void videoWaterMarkApplyToAll(ASVideoEditorContext* context) override { markToAll = context; }
    void videoSave() override { ++saves; }

    QString capturePath;
    QStringList captured;
    ASVideoEditorContext* cancelled = nullptr;
    ASVideoEditorContext* effectsToAll = nullptr;
    ASVideoEditorContext* markToAll = nullptr;
    int saves = 0;
};

// Counts each slider callback so tests can check which kind of drag happened.
struct CountingSliderDelegate : ASSliderFrameDelegate {
    void knobValueChanged() override { ++knob; }
    void startKnobValueChanged() override { ++start; }
    void endKnobValueChanged() override { ++end; }
    int knob = 0, start = 0, end = 0;
};

// Averages the visible luma only: rows are stepped by linesize, so the padding at the end of each
// row is skipped.
double meanLuma(const ASVideoFrame* frame)
{
    const AVFrame* av = frame->frame();
    double sum = 0;
    for (int y = 0; y < av->height; ++y) {
        for (int x = 0; x < av->width; ++x)
            sum += av->data[0][y * av->linesize[0] + x];
    }
    return sum / (double(av->width) * av->height);
}

// Returns -1 while the surface has no frame, so a value of 0 or more also means a frame has
// arrived. It releases the frame it got from currentFrame.
double surfaceLuma(ASVideoWidget* surface)
{
    const ASVideoFrame* frame = surface->currentFrame();
    if (!frame)
        return -1;
    const double luma = meanLuma(frame);
    frame->release();
    return luma;
}

// Gives an empty array when the file cannot be opened, so an empty result also means a missing
// file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One open editor on the grey test clip (640x480, 4 s).
struct OpenEditor {
    // The host flag picks jtsetupFilterTab, which takes the subtitles flag; otherwise
    // setupFilterTab is used. opened is true only when openIOSource returned 0, and each test
    // checks it before relying on the media.
    explicit OpenEditor(const QString& cache, bool host = false, bool subtitles = true)
    {
        const std::string path = QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv);
        source = new ASDemuxerSource(path.c_str());
        opened = source->openIOSource(true) == 0;
        context = new ASVideoEditorContext();
        form.reset(new ASVideoEditorForm());
        form->setCachePath(cache);
        form->setDelegate(&delegate);
        form->setSourceItem(source, context);
        if (host)
            form->jtsetupFilterTab(subtitles);
        else
            form->setupFilterTab();
    }
    // The form is destroyed first, so it is gone before the context and source it was given are
    // released.
    ~OpenEditor()
    {
        form.reset();
        context->release();
        source->release();
    }
    // On screen, as a user sees it: only then can a test click its controls.
    void show()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Seeks to the start and asks for one frame, then waits up to 10 s until both the output and
    // the original surfaces show one.
    void showAndShowFrame()
    {
        show();
        form->playerControl()->seek(0);
        form->playerControl()->refreshNextFrame();
        QTRY_VERIFY_WITH_TIMEOUT(surfaceLuma(form->outputSurface()) >= 0 && surfaceLuma(form->originalSurface()) >= 0,
                                 10000);
    }

    ASDemuxerSource* source;
    bool opened = false;
    ASVideoEditorContext* context;
    RecordingDelegate delegate;
    std::unique_ptr<ASVideoEditorForm> form;
};

QPoint centreOf(const QRect& r)
{
    return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, so the stored-language test sees
// the German value that main writes before anything changes it.
class ASEditorWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Each test gets its own cache folder inside one temporary directory.
    QString cache(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(!QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv).empty());
    }

    // The stored language shows from the first window on; the other tests
    // start from English.
    void storedLanguageShowsAtStart()
    {
        // main stored "Deutsch" before the first window, so the first tab is German. Switching
        // back to English leaves the later tests starting from English.
        OpenEditor editor(cache("stored"), true);
        QCOMPARE(ASLanguageMgr::shareInstance(qApp)->language(), AS_LanguageGerman);
        QCOMPARE(editor.form->tabWidget()->tabText(0), QStringLiteral("Schneiden"));
        editor.form->setLanguage(QStringLiteral("English"));
        QCOMPARE(editor.form->tabWidget()->tabText(0), QStringLiteral("Trim"));
    }

    // Rotation rules and the buttons that apply them.
    void rotateButtonsTurnByQuarters()
    {
        // Quarter turns wrap around 360: left from 0 is 270 and right from 270 is 0.
        QCOMPARE(ASRotateViewItem::rotatedLeft(0), 270);
        QCOMPARE(ASRotateViewItem::rotatedLeft(90), 0);
        QCOMPARE(ASRotateViewItem::rotatedRight(270), 0);
        QCOMPARE(ASRotateViewItem::rotatedRight(0), 90);

        OpenEditor editor(cache("rotate"));
        QVERIFY(editor.opened);
        auto* left = editor.form->rotateItem()->findChild<QPushButton*>(QStringLiteral("rotateLeftButton"));
        auto* right = editor.form->rotateItem()->findChild<QPushButton*>(QStringLiteral("rotateRightButton"));
        QVERIFY(left && right);
        ASVideoSettingRotate* model = editor.context->rotateItem();
        editor.show();
        QT_CHOOSE_TAB(editor.form->tabWidget(), editor.form->rotateItem());
        // From 0, left gives 270; two rights give 0 and then 90; a final left gives 0.
        QT_CLICK(left);
        QCOMPARE(model->degrees(), 270);
        QT_CLICK(right);
        QT_CLICK(right);
        QCOMPARE(model->degrees(), 90);
        QT_CLICK(left);
        QCOMPARE(model->degrees(), 0);
    }

    void hostTabsWithoutSubtitlesKeepPositions()
    {
        // Without subtitles there are six items, volume sits at index 5 and no Subtitle tab
        // appears.
        OpenEditor editor(cache("host"), true, false);
        QVERIFY(editor.opened);
        QCOMPARE(editor.context->numOfItems(), 6);
        QVERIFY(dynamic_cast<ASVideoSettingVolume*>(editor.context->getItemWith(5)) != nullptr);
        QTabWidget* tabs = editor.form->tabWidget();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, QStringList({"Trim", "Crop", "Rotate", "WaterMark", "Effects", "Volume"}));
        QVERIFY(editor.form->filtersActive());
    }

    void cancelHandsBackTheSnapshot()
    {
        // The snapshot file is written when the editor opens. After changes to brightness,
        // rotation and the crop ratio, cancel must call videoSave once and hand back a context
        // equal to the snapshot. Saving that context again must reproduce the snapshot byte for
        // byte.
        OpenEditor editor(cache("cancel"), true);
        QVERIFY(editor.opened);
        const QByteArray saved = fileBytes(editor.form->snapshotPath());
        QVERIFY(!saved.isEmpty());

        editor.form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(40);
        editor.show();
        QT_CHOOSE_TAB(editor.form->tabWidget(), editor.form->rotateItem());
        QT_CLICK(editor.form->rotateItem()->findChild<QPushButton*>(QStringLiteral("rotateRightButton")));
        editor.form->cropItem()->ratioBox()->setCurrentIndex(1);
        QCOMPARE(editor.context->effectItem()->brightness(), 40);

        QT_CLICK(editor.form->findChild<QPushButton*>(QStringLiteral("cancelButton")));
        QVERIFY(editor.delegate.cancelled);
        QCOMPARE(editor.delegate.saves, 1);
        ASVideoEditorContext* restored = editor.delegate.cancelled;
        QCOMPARE(restored->effectItem()->brightness(), 0);
        QCOMPARE(restored->rotateItem()->degrees(), 0);
        const QString again = m_dir.filePath(QStringLiteral("restored.data"));
        QVERIFY(restored->saveToFile(QFile::encodeName(again).constData()));
        QCOMPARE(fileBytes(again), saved);
    }

    void timelineGeometry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("track");
        QTest::addColumn<int>("knobWidth");
        QTest::addColumn<QRect>("start");
        QTest::addColumn<QRect>("end");
        // Range 0..1000, knob 250, trim 100..800, height 44.
        QTest::newRow("226") << 226 << QRect(13, 22, 200, 4) << 50 << QRect(20, 26, 13, 18) << QRect(173, 26, 13, 18);
        QTest::newRow("526") << 526 << QRect(13, 22, 500, 4) << 125 << QRect(50, 26, 13, 18) << QRect(413, 26, 13, 18);
        QTest::newRow("1026") << 1026 << QRect(13, 22, 1000, 4) << 250 << QRect(100, 26, 13, 18)
                              << QRect(813, 26, 13, 18);
    }

    void timelineGeometry()
    {
        QFETCH(int, width);
        ASSliderFrame strip;
        strip.resize(width, 44);
        strip.setMaxValue(1000);
        strip.setCutEndValue(800);
        strip.setCutStartValue(100);
        strip.setknobValue(250);
        QTEST(strip.trackRect(), "track");
        QTEST(strip.knobRect().width(), "knobWidth");
        QTEST(strip.startHandleRect(), "start");
        QTEST(strip.endHandleRect(), "end");
    }

    // Without setCanEditValue the handles are hidden, so pressing where the start handle would be
    // drags the knob. x 113 maps to (113 - 13)/200*1000 = 500, and the trim start stays 0.
    void timelineWithoutEditingMovesOnlyTheKnob()
    {
        ASSliderFrame strip;
        CountingSliderDelegate delegate;
        strip.setDelegate(&delegate);
        strip.resize(226, 40);
        strip.setMaxValue(1000);
        strip.setCutEndValue(800);
        strip.show();
        QVERIFY(!strip.findChildren<QWidget*>().isEmpty());
        QVERIFY(!strip.handlesVisible());
        const QPoint onStart = centreOf(strip.startHandleRect());
        QT_PRESS_AT(&strip, Qt::LeftButton, {}, onStart);
        QCOMPARE(strip.dragMode(), ASSliderFrame::DragKnob);
        QTest::mouseMove(&strip, QPoint(113, onStart.y()));
        QCOMPARE(strip.getKnobValue(), 500);
        QCOMPARE(strip.getCutStartValue(), 0);
        QT_RELEASE_AT(&strip, Qt::LeftButton, {}, QPoint(113, onStart.y()));
        QCOMPARE(delegate.knob, 1);
        QCOMPARE(delegate.start, 0);
    }

    // x 190 maps to 885, but the start may not pass the end, so it stops at 500. x 60 maps to (60
    // - 13)*5 = 235.
    void timelineStartHandleStopsAtTheEnd()
    {
        ASSliderFrame strip;
        CountingSliderDelegate delegate;
        strip.setDelegate(&delegate);
        strip.resize(226, 40);
        strip.setMaxValue(1000);
        strip.setCutEndValue(500);
        strip.setCanEditValue(true);
        strip.show();
        QVERIFY(strip.handlesVisible());
        const QPoint onStart = centreOf(strip.startHandleRect());
        QT_PRESS_AT(&strip, Qt::LeftButton, {}, onStart);
        QCOMPARE(strip.dragMode(), ASSliderFrame::DragTrimStart);
        QTest::mouseMove(&strip, QPoint(190, onStart.y()));
        QCOMPARE(strip.getCutStartValue(), 500);
        QCOMPARE(strip.getCutEndValue(), 500);
        QVERIFY(delegate.start >= 1);
        // Back into the first 13 pixels: the start snaps to the minimum.
        QTest::mouseMove(&strip, QPoint(60, onStart.y()));
        QCOMPARE(strip.getCutStartValue(), 235);
        QTest::mouseMove(&strip, QPoint(20, onStart.y()));
        // x 20 would map to 35, but the start reads the minimum 0.
        QCOMPARE(strip.getCutStartValue(), 0);
        QT_RELEASE_AT(&strip, Qt::LeftButton, {}, QPoint(20, onStart.y()));
        QCOMPARE(delegate.knob, 0);
    }

    // The end handle cannot go below the start: x 30 maps to 85 but stops at 300. x 200 maps to
    // 935, 13 pixels short of the track end at 213, and the end reads the maximum 1000.
    void timelineEndHandleFollowsAndStopsAtTheStart()
    {
        ASSliderFrame strip;
        strip.resize(226, 40);
        strip.setMaxValue(1000);
        strip.setCanEditValue(true);
        strip.setCutEndValue(1000);
        strip.setCutStartValue(300);
        strip.show();
        const QPoint onEnd = centreOf(strip.endHandleRect());
        QT_PRESS_AT(&strip, Qt::LeftButton, {}, onEnd);
        QCOMPARE(strip.dragMode(), ASSliderFrame::DragTrimEnd);
        QTest::mouseMove(&strip, QPoint(113, onEnd.y()));
        QCOMPARE(strip.getCutEndValue(), 500);
        QTest::mouseMove(&strip, QPoint(30, onEnd.y()));
        QCOMPARE(strip.getCutEndValue(), 300);
        QTest::mouseMove(&strip, QPoint(200, onEnd.y()));
        QCOMPARE(strip.getCutEndValue(), 1000);
    }

    // Pressing at x 63 sets the knob to (63 - 13)*5 = 250. While the button is held, setknobValue
    // from the player is ignored; after release it applies, clamped to the maximum, so 5000 reads
    // 1000.
    void timelineKnobIgnoresThePlayerDuringADrag()
    {
        ASSliderFrame strip;
        strip.resize(226, 40);
        strip.setMaxValue(1000);
        strip.show();
        QT_PRESS_AT(&strip, Qt::LeftButton, {}, QPoint(63, 20));
        QCOMPARE(strip.getKnobValue(), 250);
        strip.setknobValue(900);
        QCOMPARE(strip.getKnobValue(), 250);
        QT_RELEASE_AT(&strip, Qt::LeftButton, {}, QPoint(63, 20));
        strip.setknobValue(900);
        QCOMPARE(strip.getKnobValue(), 900);
        strip.setknobValue(5000);
        QCOMPARE(strip.getKnobValue(), 1000);
    }

    void cropFrameWithFitsThePicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<double>("scale");
        // The picture is fitted into 400x300 at (10,30) and centred. Wider: a scale of 400/1920
        // gives 225 high and y = 30 + (300 - 225)/2 = 67. Taller: 300/640 gives 225 wide and x =
        // 10 + (400 - 225)/2 = 97. Same shape: 0.5 fills the box.
        QTest::newRow("wider") << QSize(1920, 1080) << QRect(10, 67, 400, 225) << 400.0 / 1920;
        QTest::newRow("taller") << QSize(480, 640) << QRect(97, 30, 225, 300) << 300.0 / 640;
        QTest::newRow("same shape") << QSize(800, 600) << QRect(10, 30, 400, 300) << 0.5;
    }

    void cropFrameWithFitsThePicture()
    {
        QFETCH(QSize, picture);
        double got = 0;
        const QRect r = ASVideoEditorForm::cropFrameWith(picture.width(), picture.height(), &got, QRect(10, 30, 400, 300));
        QTEST(r, "expected");
        QFETCH(double, scale);
        QVERIFY2(qAbs(got - scale) < 1e-9, qPrintable(QString::number(got)));
    }

    void cropGripDragChangesTheModel_data()
    {
        QTest::addColumn<int>("ratioIndex");
        QTest::newRow("keep original") << 0;
        QTest::newRow("16:9") << 1;
        QTest::newRow("any") << 3;
    }

    // Drags the right-edge grip 60 view pixels to the left; the model width must change by
    // dx/scale within 2 pixels. At 16:9, and at the clip's own 4:3 for index 0, the tolerances
    // allow about one pixel of height error. The crop tab's width box must show the new model
    // width.
    void cropGripDragChangesTheModel()
    {
        QFETCH(int, ratioIndex);
        OpenEditor editor(cache("crop"));
        QVERIFY(editor.opened);
        editor.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.form.get()));
        editor.form->setSelectItemWith(1);
        ASCropView* view = editor.form->cropView();
        QVERIFY(view->isVisible());
        editor.form->cropItem()->ratioBox()->setCurrentIndex(ratioIndex);
        ASVideoSettingCrop* model = editor.context->cropItem();
        const int width0 = model->frameWidth();
        const double scale = view->scale();
        QVERIFY(scale > 0.1 && scale < 1.0);

        const QRect before = view->rect();
        const QPoint grip(before.right(), before.center().y());
        const int dx = -60;
        QT_PRESS_AT(view, Qt::LeftButton, {}, grip);
        QTest::mouseMove(view, grip + QPoint(dx, 0));
        QT_RELEASE_AT(view, Qt::LeftButton, {}, grip + QPoint(dx, 0));
        QCOMPARE(view->rect().width(), before.width() + dx);
        QVERIFY2(qAbs(model->frameWidth() - (width0 + dx / scale)) <= 2.0,
                 qPrintable(QStringLiteral("%1 -> %2").arg(width0).arg(model->frameWidth())));
        if (ratioIndex == 1)
            QVERIFY(qAbs(model->frameHeight() * 16 - model->frameWidth() * 9) <= 16);
        if (ratioIndex == 0)
            QVERIFY(qAbs(model->frameHeight() * 4 - model->frameWidth() * 3) <= 8);
        // The crop tab's fields show the model.
        QCOMPARE(editor.form->cropItem()->widthBox()->value(), model->frameWidth());

        // Moving the whole rectangle keeps its size and measures the top
        // from the bottom edge.
        const QRect sized = view->rect();
        QT_PRESS_AT(view, Qt::LeftButton, {}, sized.center());
        QTest::mouseMove(view, sized.center() + QPoint(10, 10));
        QT_RELEASE_AT(view, Qt::LeftButton, {}, sized.center() + QPoint(10, 10));
        const QRect moved = view->rect();
        QCOMPARE(moved.size(), sized.size());
        // The model's top is the gap below the rectangle in the view, divided by the scale.
        QVERIFY(qAbs(model->frameTop() - (view->height() - moved.y() - moved.height()) / scale) <= 1.0);
    }

    // Selecting tab 3 shows the watermark overlay, and applying text makes the watermark kind 1.
    // Dragging the middle of the overlay moves it: the model origin must equal the view origin
    // divided by the scale, and the size must not change.
    void waterMarkDragChangesTheModel()
    {
        OpenEditor editor(cache("mark"));
        QVERIFY(editor.opened);
        editor.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.form.get()));
        editor.form->setSelectItemWith(3);
        QVERIFY(editor.form->waterMarkItem()->applyText(QStringLiteral("Quenra")));
        ASWaterMarkView* view = editor.form->waterMarkView();
        QVERIFY(view->isVisible());
        ASVideoSettingWaterMark* model = editor.context->waterMarkItem();
        QCOMPARE(model->imageWaterMark(), 1);
        const QRect frame0 = model->imageFrame();
        const double scale = view->scale();
        const QRect r = view->rect();
        QT_PRESS_AT(view, Qt::LeftButton, {}, r.center());
        QTest::mouseMove(view, r.center() + QPoint(-30, 20));
        QT_RELEASE_AT(view, Qt::LeftButton, {}, r.center() + QPoint(-30, 20));
        const QRect frame1 = model->imageFrame();
        QVERIFY2(qAbs(frame1.x() - view->rect().x() / scale) <= 1.0, qPrintable(QString::number(frame1.x())));
        QVERIFY(qAbs(frame1.y() - view->rect().y() / scale) <= 1.0);
        QVERIFY(frame1.topLeft() != frame0.topLeft());
        QCOMPARE(frame1.size(), frame0.size());
        // Any other tab hides it.
        editor.form->setSelectItemWith(4);
        QVERIFY(!view->isVisible());
    }

    // Before any edit the output and original surfaces match within 2 luma steps. Brightness 50
    // must raise the output mean by more than 40 within 3 s while the original stays put. Reset
    // must set the slider back to 0 and bring the output back.
    void outputPreviewShowsTheEdit()
    {
        OpenEditor editor(cache("preview"));
        QVERIFY(editor.opened);
        editor.showAndShowFrame();
        const double original = surfaceLuma(editor.form->originalSurface());
        QVERIFY(qAbs(surfaceLuma(editor.form->outputSurface()) - original) < 2.0);
        editor.form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(50);
        QTRY_VERIFY_WITH_TIMEOUT(surfaceLuma(editor.form->outputSurface()) > original + 40, 3000);
        QVERIFY(qAbs(surfaceLuma(editor.form->originalSurface()) - original) < 2.0);
        // Reset takes it back.
        QT_CHOOSE_TAB(editor.form->tabWidget(), editor.form->effectItem());
        QT_CLICK(editor.form->effectItem()->resetButton());
        QCOMPARE(editor.form->effectItem()->slider(ASEffectViewItem::Brightness)->value(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(surfaceLuma(editor.form->outputSurface()) - original) < 2.0, 3000);
    }

    // The capture goes to the path the delegate returns; the test waits up to 5 s for the one
    // finished call, then checks the file is a 640x480 picture.
    void captureWritesThePicture()
    {
        OpenEditor editor(cache("capture"));
        QVERIFY(editor.opened);
        editor.showAndShowFrame();
        editor.delegate.capturePath = m_dir.filePath(QStringLiteral("capture.png"));
        QT_CLICK(editor.form->findChild<QPushButton*>(QStringLiteral("captureButton")));
        QTRY_COMPARE_WITH_TIMEOUT(editor.delegate.captured.size(), 1, 5000);
        QCOMPARE(QImage(editor.delegate.capturePath).size(), QSize(640, 480));
    }

    // Both apply-to-all calls must pass the form's own context to the delegate.
    void applyToAllPassesTheContext()
    {
        OpenEditor editor(cache("all"));
        QVERIFY(editor.opened);
        editor.form->effectItemApplytoall();
        editor.form->waterMarkItemApplytoall();
        QCOMPARE(editor.delegate.effectsToAll, editor.context);
        QCOMPARE(editor.delegate.markToAll, editor.context);
    }

    // Switching to German retitles the tabs, buttons, the ratio box and the time label (4 s shows
    // as 00:00:04) at once. The window title stays the media file name.
    void languageSwitchRetitlesAtOnce()
    {
        OpenEditor editor(cache("language"), true);
        QVERIFY(editor.opened);
        ASLanguageMgr* languages = ASLanguageMgr::shareInstance(qApp);
        auto* cancel = editor.form->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        editor.form->setLanguage(QStringLiteral("Deutsch"));
        QCOMPARE(languages->language(), AS_LanguageGerman);
        QCOMPARE(editor.form->tabWidget()->tabText(0), QStringLiteral("Schneiden"));
        QCOMPARE(editor.form->tabWidget()->tabText(4), QStringLiteral("Effekte"));
        QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(editor.form->findChild<QLabel*>(QStringLiteral("totalTimeLabel"))->text(), QStringLiteral("/ 00:00:04"));
        QCOMPARE(editor.form->cropItem()->ratioBox()->itemText(0), QStringLiteral("Originalverhältnis beibehalten"));
        QCOMPARE(editor.form->windowTitle(),
                 QFileInfo(QString::fromStdString(QuenraTestMedia::path(QuenraTestMedia::GreyMarkerMkv))).fileName());

        // A language whose file is missing keeps German.
        const QString italian = ASLanguageMgr::translationFilePath(QCoreApplication::applicationDirPath() + "/",
                                                                   AS_LanguageItalian);
        QVERIFY(QFile::exists(italian));
        // The Italian file is moved aside and restored right after the switch attempt, so later
        // tests find it. Without the file the language stays German.
        QVERIFY(QFile::rename(italian, italian + ".away"));
        editor.form->setLanguage(QStringLiteral("Italiano"));
        QFile::rename(italian + ".away", italian);
        QCOMPARE(languages->language(), AS_LanguageGerman);
        QCOMPARE(editor.form->tabWidget()->tabText(0), QStringLiteral("Schneiden"));

        editor.form->setLanguage(QStringLiteral("English"));
        QCOMPARE(editor.form->tabWidget()->tabText(0), QStringLiteral("Trim"));
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    }

    // For each language, tabs 0, 1, 4 and 5 must differ from their English titles. The list's
    // empty entries at 2 and 3 are never read.
    void everyLanguageTranslatesTheTabs()
    {
        OpenEditor editor(cache("languages"), true);
        QVERIFY(editor.opened);
        // French is left out: the language manager's own tests move its file
        // aside while they run, possibly at the same time as this program.
        for (AS_Language language : {AS_LanguageJapanese, AS_LanguageGerman, AS_LanguageItalian, AS_LanguageSpanish,
                                     AS_LanguagePortuguese, AS_LanguageChinese}) {
            editor.form->setLanguage(ASLanguageMgr::convertLanguageToString(language));
            QCOMPARE(ASLanguageMgr::shareInstance()->language(), language);
            const QString name = ASLanguageMgr::convertLanguageToString(language);
            for (int i : {0, 1, 4, 5})
                QVERIFY2(editor.form->tabWidget()->tabText(i) != QStringList({"Trim", "Crop", "", "", "Effects", "Subtitle"})[i],
                         qPrintable(name + " " + editor.form->tabWidget()->tabText(i)));
        }
        editor.form->setLanguage(QStringLiteral("English"));
    }
};

// XDG_CONFIG_HOME is set before the application exists so the settings land in a temporary folder.
// The organization and application names are set before the QSettings write, since they decide
// which settings store is used. The stored "Deutsch" is what the first test expects to see.
int main(int argc, char** argv)
{
    // The language choice is stored in the user settings: keep it in the build tree.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("org.quenra"));
    QCoreApplication::setApplicationName(QStringLiteral("videoconverter"));
    // A German choice left by an earlier run.
    QSettings().setValue(QString::fromLatin1(ASLanguageMgr::settingsKey()), QStringLiteral("Deutsch"));
    ASEditorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ASEditorWindowTest.moc"
