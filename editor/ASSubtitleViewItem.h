#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class ASTranscodingSource;
class ASVideoSettingSubtitle;

// The Subtitle tab: embedded subtitle streams and external subtitle files
// ("Other" opens a chooser), bound to the subtitle model (borrowed). GUI
// thread.
class ASSubtitleViewItem : public QWidget {
    Q_OBJECT
public:
    explicit ASSubtitleViewItem(QWidget* parent = nullptr);

    void setModel(ASVideoSettingSubtitle* model);
    // Rebuilds the model's embedded list from the source's subtitle streams:
    // "None", then each stream's language or "Unknown Contry".
    void readEmbedSubtitleFrom(ASTranscodingSource* source);
    void reload();
    void retranslateUi();

    // Chooses an external subtitle file (as the chooser would).
    bool chooseExternal(const QString& path);
    QComboBox* embeddedBox() const { return m_embedded; }
    QComboBox* externalBox() const { return m_external; }

private:
    void embeddedPicked(int index);
    void externalPicked(int index);

    ASVideoSettingSubtitle* m_model = nullptr;
    bool m_loading = false;
    QLabel* m_embeddedTitle;
    QLabel* m_externalTitle;
    QComboBox* m_embedded;
    QComboBox* m_external;
};
