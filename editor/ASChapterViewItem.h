#pragma once

#include <QWidget>

#include <cstdint>

class QListWidget;
class QPushButton;
class ASVideoEditorContext;

// The Chapter tab: the context's chapter list (borrowed context) with add
// and remove. A new chapter is titled "chapter<n>" and placed at the
// current playback position. GUI thread.
class ASChapterViewItem : public QWidget {
    Q_OBJECT
public:
    explicit ASChapterViewItem(QWidget* parent = nullptr);

    void setContext(ASVideoEditorContext* context);
    void reload();
    void retranslateUi();
    // The position new chapters are placed at, in ticks.
    void setCurrentPosition(int64_t ticks) { m_position = ticks; }

    void addChapter();
    void removeChapter();
    QListWidget* list() const { return m_list; }

private:
    ASVideoEditorContext* m_context = nullptr;
    int64_t m_position = 0;
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
};
