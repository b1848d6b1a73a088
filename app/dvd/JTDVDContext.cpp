/*
 * Builds one prepared JTDVDTitle per demuxing source of the engine context, and on destruction
 * releases the titles it still holds before dropping its context reference.
 */
#include "JTDVDContext.h"

#include "ASDVDContext.h"
#include "JTDVDTitle.h"

JTDVDContext::JTDVDContext(ASDVDContext* context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
    for (int i = 0; i < m_context->GetTitleDemuxingSourceCount(); ++i) {
        auto* title = new JTDVDTitle(m_context, m_context->GetTitleDemuxingSource(i));
        title->prepare();
        m_titles << title;
    }
}

JTDVDContext::~JTDVDContext()
{
    for (JTDVDTitle* title : m_titles)
        title->release();
    m_context->release();
}

QList<JTDVDTitle*> JTDVDContext::takeTitles()
{
    QList<JTDVDTitle*> titles;
    // Swapping empties m_titles, so the destructor no longer releases the handed-over items.
    titles.swap(m_titles);
    return titles;
}
