#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class ASTranscodingSource;
class ASVideoEditorContext;
class QCoreApplication;
class QTemporaryDir;

// The editing options of "quenra-cli convert": crop, rotate and flip,
// picture effects, watermark, burnt-in subtitles, volume and fades, and
// saved editing contexts. Every option goes through the editing context and
// its settings items exactly as the editor's tabs do, and the context is
// applied between the input and the conversion by ASEditingSource.
//
// Used on the main thread only.
class JTCliEditOptions {
public:
    JTCliEditOptions();
    ~JTCliEditOptions();
    JTCliEditOptions(const JTCliEditOptions&) = delete;
    JTCliEditOptions& operator=(const JTCliEditOptions&) = delete;

    // Takes the editing options (and their values) out of `args`; the other
    // arguments go to `rest` in their order. False with the reason when a
    // value is missing or outside its range.
    bool parse(const QStringList& args, QStringList* rest, QString* problem);
    bool isEmpty() const;

    // Loads --edit and draws the text watermark. False with the reason.
    bool prepare(QString* problem);
    // The trim window of the --edit context, where the command line gave
    // none (start or end 0).
    void resolveWindow(int64_t* start, int64_t* end) const;

    // A new source (caller releases) that applies the editing to `source`
    // (borrowed; the result keeps a reference), converted from `start` to
    // `end` (ticks, end 0: to the end). Writes --save-edit the first time.
    // Null with the reason when an edit does not fit this input.
    ASTranscodingSource* wrap(ASTranscodingSource* source, const QString& input, int64_t start, int64_t end,
                              QString* problem) const;

    // The "Editing options" part of "help convert".
    static QString usage();
    // The application object of the program: a graphical one (off screen)
    // when the command line draws a text watermark, which needs fonts.
    static QCoreApplication* createApplication(int& argc, char** argv);

private:
    struct Values;

    // Puts the files of --edit, --watermark-image and --subtitle through the
    // editing model's path rule and checks them; refuses a --save-edit that
    // names a device or a FIFO. False with the reason.
    bool resolveFiles(QString* problem);

    bool applyCrop(ASVideoEditorContext* context, const QString& input, QString* problem) const;
    bool applyWaterMark(ASVideoEditorContext* context, QString* problem) const;
    bool applySubtitle(ASVideoEditorContext* context, const QString& input, QString* problem) const;
    void applyRotate(ASVideoEditorContext* context) const;
    void applyEffects(ASVideoEditorContext* context) const;
    void applyVolume(ASVideoEditorContext* context, int64_t lengthSeconds) const;

    std::unique_ptr<Values> m_values;
    std::unique_ptr<QTemporaryDir> m_workFolder;
    QString m_textImage;
    mutable bool m_saved = false;
};
