#pragma once

#include "JTGridItem.h"

class JTCircleProgressBar;
class JTConversionQueue;
class JTDVDTitle;
class JTMedia;
class QLabel;
class QMenu;

namespace Ui {
class JTConvertItemWidgetUI;
}

// One card of a conversion list: a media item's texts and thumbnail, its
// preset, and what its conversion does. A view of the page's conversion
// queue: the queue converts, the card shows the item's state and progress
// and passes the user's clicks on. GUI thread only.
class JTConvertItemWidget : public JTGridItem {
    Q_OBJECT
public:
    // `queue` is borrowed and outlives the card.
    explicit JTConvertItemWidget(JTConversionQueue* queue, QWidget* parent = nullptr);
    // Releases the card's reference to the media.
    ~JTConvertItemWidget() override;

    // The card's look while its file is being opened.
    void setLoading(const QString& path);
    bool isLoading() const { return m_loading; }
    // Takes over the caller's reference to `media`.
    void setMedia(JTMedia* media);
    // Borrowed; null while loading.
    JTMedia* media() const { return m_media; }

    // Redraws the card from the media's state and its conversion.
    void updateUI();
    // A new fraction of the running conversion.
    void showProgress(double fraction);
    void setControlsLocked(bool locked);
    void updateFormatIcon();
    void setSelected(bool selected) override;
    // The card's right-click menu for its item's state; the caller owns it.
    QMenu* makeContextMenu();
    // Borrowed; for tests and the list.
    JTCircleProgressBar* progressBar() const { return m_progress; }
    // Borrowed form, for tests and the screenshot tour.
    Ui::JTConvertItemWidgetUI* form() const { return ui; }

signals:
    // The user chose `media`'s preset in the picker (the item's own).
    void presetChosen(JTMedia* media);
    // The user asked to take this card off the list.
    void removeRequested(JTConvertItemWidget* item);

public slots:
    void progressClicked();
    // Opens the preset picker for this item.
    void on_formatButton_clicked();

private slots:
    void on_playButton_clicked();
    void on_editButton_clicked();
    void on_audioComboBox_activated(int index);
    void on_subComboBox_activated(int index);
    void on_enableCheckBox_stateChanged(int state);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyDVDLook(JTDVDTitle* title);
    void updateButtons();
    // "Converting 31 % · 2.4× · 0:29 left"
    QString progressText() const;
    // The file the item will write, is writing or wrote.
    QString outputToolTip() const;
    void showStatus(const QString& text, const QColor& color);
    QString setElided(QLabel* label, const QString& text);

    Ui::JTConvertItemWidgetUI* ui;
    JTConversionQueue* m_queue;
    JTCircleProgressBar* m_progress;
    JTMedia* m_media = nullptr;
    bool m_loading = false;
    bool m_locked = false;
    double m_fraction = 0;
};
