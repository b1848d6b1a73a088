#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class QTranslator;

// Interface languages of the editor library.
enum AS_Language : int32_t {
    AS_LanguageEnglish = 0,
    AS_LanguageJapanese = 1,
    AS_LanguageFrench = 2,
    AS_LanguageGerman = 3,
    AS_LanguageItalian = 4,
    AS_LanguageSpanish = 5,
    AS_LanguagePortuguese = 6,
    AS_LanguageChinese = 7,
};

// The process-wide interface-language switch: loads the matching translation
// file from the folder "translate" beside the program into a translator
// installed in the application, and remembers the choice in the
// application's settings. GUI thread only.
class ASLanguageMgr : public QObject {
    Q_OBJECT
public:
    // The single instance, created with `parent` on the first call (later
    // parents are ignored). Borrowed.
    static ASLanguageMgr* shareInstance(QObject* parent = nullptr);

    AS_Language language() const { return m_language; }
    // Loads the language's file; the current language changes only when that
    // works. Stores the current language's name and emits
    // languageHadChanged() either way.
    void setLanguage(AS_Language language);

    // The display name; any value outside the table gives "English".
    static QString convertLanguageToString(AS_Language language);
    // Exact, case-sensitive match of a display name; anything else English.
    static AS_Language convertStringToLanguage(const QString& name);
    // The display names offered to the user, in menu order.
    static QStringList supportLanguage();
    // The translation file of `language` below `programFolder` (which ends
    // with a separator): "<folder>translate/<file>.qm"; empty for English.
    static QString translationFilePath(const QString& programFolder, AS_Language language);

    // The key of the language choice in the application's settings
    // (QSettings() of the application's organisation and name).
    static const char* settingsKey() { return "VelmoraLanguageEdit"; }

signals:
    void languageHadChanged();

private:
    explicit ASLanguageMgr(QObject* parent);
    ~ASLanguageMgr() override;

    QTranslator* m_translator;
    AS_Language m_language = AS_LanguageEnglish;
};
