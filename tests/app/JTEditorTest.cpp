// The editor host: the item's Edit button opens the editor on that item,
// Cancel gives the item back its saved context, "Apply to all" reaches
// every item of the list.

#include <QApplication>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "ASVideoEditorContext.h"
#include "ASVideoEidtorForm.h"
#include "ASVideoSettingEffect.h"
#include "ASVideoSettingWaterMark.h"
#include "ASEffectViewItem.h"
#include "ASWaterMarkViewItem.h"
#include "JTConvertItemWidget.h"
#include "JTConvertWidget.h"
#include "JTEditor.h"
#include "JTMedia.h"
#include "JTTestSupport.h"
#include "JTUtility.h"

class JTEditorTest : public QObject {
    Q_OBJECT
private slots:
    void editButtonOpensTheEditorAndCancelRestores();
    void applyToAllReachesEveryItem();

private:
    std::unique_ptr<JTConvertWidget> listWithTwo();
};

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

void JTEditorTest::editButtonOpensTheEditorAndCancelRestores()
{
    auto list = listWithTwo();
    QCOMPARE(list->medias().size(), 2);
    JTConvertItemWidget* item = list->items().first();
    JTMedia* media = item->media();
    ASVideoEditorContext* before = media->editorContext();

    QTest::mouseClick(item->findChild<QPushButton*>(QStringLiteral("editButton")), Qt::LeftButton);
    ASVideoEidtorForm* form = JTEditor::instance()->form();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->context(), before);
    QCOMPARE(form->tabWidget()->count(), 7);
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("captureButton"))->isVisible());

    form->effectItem()->slider(ASEffectViewItem::Brightness)->setValue(30);
    QCOMPARE(before->effectItem()->brightness(), 30);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QVERIFY(media->editorContext() != before);
    QVERIFY(media->editorContext()->effectItem());
    QCOMPARE(media->editorContext()->effectItem()->brightness(), 0);
}

void JTEditorTest::applyToAllReachesEveryItem()
{
    auto list = listWithTwo();
    QCOMPARE(list->medias().size(), 2);
    JTMedia* first = list->medias().at(0);
    JTMedia* second = list->medias().at(1);
    QVERIFY(JTEditor::instance()->openEditor(first));
    ASVideoEidtorForm* form = JTEditor::instance()->form();
    form->effectItem()->slider(ASEffectViewItem::Saturation)->setValue(180);
    QTest::mouseClick(form->effectItem()->findChildren<QPushButton*>().last(), Qt::LeftButton);
    QVERIFY(second->editorContext()->effectItem());
    QCOMPARE(second->editorContext()->effectItem()->saturation(), 180);

    QVERIFY(form->waterMarkItem()->applyText(QStringLiteral("Quenra")));
    form->waterMarkItemApplytoall();
    ASVideoSettingWaterMark* copied = second->editorContext()->waterMarkItem();
    QVERIFY(copied);
    QCOMPARE(copied->imageWaterMark(), 1);
    QCOMPARE(copied->imageFrame(), first->editorContext()->waterMarkItem()->imageFrame());
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible());
    QCOMPARE(first->editorContext()->effectItem()->saturation(), 180);
}

int main(int argc, char** argv)
{
    JTTestSupport::prepare("editor");
    QApplication app(argc, argv);
    JTEditorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "JTEditorTest.moc"
