#include "ASLanguageMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTranslator>

namespace {

struct LanguageEntry {
    AS_Language language;
    const char* name;
    const char* file;
};

// The Chinese file follows the naming of the others.
const LanguageEntry kLanguages[] = {
    {AS_LanguageEnglish, "English", ""},
    {AS_LanguageJapanese, "日本語", "jan_CN_edit.qm"},
    {AS_LanguageFrench, "Français", "franch_CN_edit.qm"},
    {AS_LanguageGerman, "Deutsch", "German_CN_edit.qm"},
    {AS_LanguageItalian, "Italiano", "Italian_CN_edit.qm"},
    {AS_LanguageSpanish, "Español", "Spanish_CN_edit.qm"},
    {AS_LanguagePortuguese, "Português", "Portuguese_CN_edit.qm"},
    {AS_LanguageChinese, "中文", "Chinese_CN_edit.qm"},
};

const LanguageEntry* entryOf(AS_Language language)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.language == language)
            return &entry;
    }
    return nullptr;
}

// The application's own store: the program gives the process its identity,
// so the language choice lives with every other setting.
QSettings languageSettings()
{
    return QSettings();
}

QString programFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).path() + QLatin1Char('/');
}

ASLanguageMgr* g_instance = nullptr;

} // namespace

ASLanguageMgr* ASLanguageMgr::shareInstance(QObject* parent)
{
    if (!g_instance)
        g_instance = new ASLanguageMgr(parent);
    return g_instance;
}

ASLanguageMgr::ASLanguageMgr(QObject* parent) : QObject(parent), m_translator(new QTranslator(this))
{
    QCoreApplication::installTranslator(m_translator);
    const QVariant stored = languageSettings().value(QString::fromLatin1(settingsKey()));
    const AS_Language chosen = stored.isValid() ? convertStringToLanguage(stored.toString()) : AS_LanguageEnglish;
    // The stored choice shows from the start; without its file the built-in
    // English texts show, and the language says so.
    if (chosen == AS_LanguageEnglish || m_translator->load(translationFilePath(programFolder(), chosen)))
        m_language = chosen;
}

ASLanguageMgr::~ASLanguageMgr()
{
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator);
    if (g_instance == this)
        g_instance = nullptr;
}

void ASLanguageMgr::setLanguage(AS_Language language)
{
    // English loads an empty name, which empties the translator so the
    // built-in texts show; that load reports failure, yet English is chosen.
    const QString path = translationFilePath(programFolder(), language);
    if (language == AS_LanguageEnglish) {
        (void)m_translator->load(path);
        m_language = language;
    } else {
        // A failed load empties a translator, so try the file on a scratch
        // one first: a missing file keeps the texts of the current language.
        QTranslator probe;
        if (probe.load(path) && m_translator->load(path))
            m_language = language;
    }
    languageSettings().setValue(QString::fromLatin1(settingsKey()), convertLanguageToString(m_language));
    emit languageHadChanged();
}

QString ASLanguageMgr::convertLanguageToString(AS_Language language)
{
    const LanguageEntry* entry = entryOf(language);
    return QString::fromUtf8(entry ? entry->name : kLanguages[0].name);
}

AS_Language ASLanguageMgr::convertStringToLanguage(const QString& name)
{
    for (const LanguageEntry& entry : kLanguages) {
        if (name == QString::fromUtf8(entry.name))
            return entry.language;
    }
    return AS_LanguageEnglish;
}

QStringList ASLanguageMgr::supportLanguage()
{
    return {QStringLiteral("Deutsch"),   QStringLiteral("English"),   QString::fromUtf8("Español"),
            QString::fromUtf8("Français"), QStringLiteral("Italiano"), QString::fromUtf8("Português"),
            QString::fromUtf8("日本語")};
}

QString ASLanguageMgr::translationFilePath(const QString& programFolder, AS_Language language)
{
    const LanguageEntry* entry = entryOf(language);
    if (!entry || !*entry->file)
        return QString();
    return programFolder + QStringLiteral("translate/") + QString::fromLatin1(entry->file);
}
