#pragma once

#include <QList>
#include <QObject>

class ASDVDContext;
class JTDVDTitle;

// A loaded DVD as the program sees it: the engine's context and one media
// item per title source, in the engine's order. GUI thread.
class JTDVDContext : public QObject {
    Q_OBJECT
public:
    // Takes over the caller's reference to `context` (not null) and makes
    // the title items with their thumbnails and texts.
    explicit JTDVDContext(ASDVDContext* context, QObject* parent = nullptr);
    ~JTDVDContext() override;

    // Borrowed; each stays alive while this context holds it. takeTitles()
    // hands them over.
    const QList<JTDVDTitle*>& titles() const { return m_titles; }
    // The items, each with the caller's reference; the context keeps none.
    QList<JTDVDTitle*> takeTitles();
    ASDVDContext* context() const { return m_context; }

private:
    ASDVDContext* m_context;
    QList<JTDVDTitle*> m_titles;
};
