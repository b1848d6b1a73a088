/*
 * Shows the editing context's chapters as a list of title and h:m:s rows beside Add and Remove
 * buttons. Each button changes the context and then reload rebuilds the list from scratch. Because
 * of that, row i always shows chapter index i, which removeChapter relies on. New chapters go to
 * the last position passed to setCurrentPosition.
 */
#include "ASChapterViewItem.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

#include "ASChapterModel.h"
#include "ASTimebase.h"
#include "ASVideoEditorContext.h"

ASChapterViewItem::ASChapterViewItem(QWidget* parent)
    : QWidget(parent), m_list(new QListWidget(this)), m_add(new QPushButton(this)), m_remove(new QPushButton(this))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 3, 1);
    grid->addWidget(m_add, 0, 1);
    grid->addWidget(m_remove, 1, 1);
    // The empty third row takes the spare height, keeping both buttons at the top.
    grid->setRowStretch(2, 1);
    connect(m_add, &QPushButton::clicked, this, &ASChapterViewItem::addChapter);
    connect(m_remove, &QPushButton::clicked, this, &ASChapterViewItem::removeChapter);
    retranslateUi();
}

void ASChapterViewItem::setContext(ASVideoEditorContext* context)
{
    m_context = context;
    reload();
}

void ASChapterViewItem::reload()
{
    m_list->clear();
    if (!m_context)
        return;
    for (int i = 0; i < m_context->numOfChapter(); ++i) {
        const ASChapterModel* c = m_context->chapterWithIndex(i);
        m_list->addItem(QStringLiteral("%1  %2:%3:%4").arg(c->titleStr(), c->timeHStr(), c->timeMStr(), c->timeSStr()));
    }
}

void ASChapterViewItem::retranslateUi()
{
    m_add->setText(tr("Add"));
    m_remove->setText(tr("Remove"));
}

void ASChapterViewItem::addChapter()
{
    if (!m_context)
        return;
    auto* chapter = new ASChapterModel;
    // Whole seconds from ticks; e.g. 3725 s gives 1 h, 2 min, 5 s below.
    const int64_t seconds = m_position / ASTimebase;
    // Numbered from the count before the add, so with two chapters present the new one is
    // chapter3.
    chapter->setTitleStr(QStringLiteral("chapter%1").arg(m_context->numOfChapter() + 1));
    chapter->setTime(int32_t(seconds / 3600), int32_t(seconds / 60 % 60), int32_t(seconds % 60));
    chapter->setDuration(int32_t(m_context->durationValue()));
    m_context->addChapter(chapter);
    chapter->release();
    reload();
}

void ASChapterViewItem::removeChapter()
{
    if (!m_context || m_list->currentRow() < 0)
        return;
    m_context->removeChapterAt(m_list->currentRow());
    reload();
}
