/*
 * Holds one table of interface texts, read from a language XML file or from its text in memory.
 * Each load drops the previous table first and keeps a new one only when the document is
 * well-formed and has a top-level "language" element; each element child becomes an entry under
 * its own name. LangText reads the table and falls back to the caller's text.
 */
#include "ULanguage.h"

#include "platform/FileLocations.h"
#include "platform/XmlFile.h"

#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <optional>

namespace {

// Loaded once at start-up on the UI thread, then only read; so reads need no lock.
std::optional<QHash<QString, QString>> texts;

// Takes the texts of a document read as `source`.
void takeTexts(const pugi::xml_document &document, const XmlLoadResult &loaded, const QString &source)
{
    // The table stays unset, because both loaders reset it before parsing.
    if (!loaded.wellFormed) {
        std::fprintf(stderr, "Language file %s not read: %s\n", qPrintable(source),
                     qPrintable(loaded.error));
        return;
    }
    const pugi::xml_node language = document.child("language");
    if (!language)
        return;
    // A "language" element without entries still counts as loaded: LanguageLoaded is true and
    // every lookup gives its default.
    QHash<QString, QString> entries;
    for (const pugi::xml_node entry : language.children()) {
        if (entry.type() != pugi::node_element)
            continue;
        const QString key = QString::fromUtf8(entry.name());
        // Of duplicate names, the first keeps its text.
        if (!entries.contains(key))
            entries.insert(key, XmlTextContent(entry));
    }
    texts = std::move(entries);
}

} // namespace

void LoadLanguage(const QString &path)
{
    // Reset first, so a failed reload leaves no earlier texts behind.
    texts.reset();
    // A missing file returns quietly, with nothing written to stderr.
    if (!QFileInfo::exists(path))
        return;
    pugi::xml_document document;
    const XmlLoadResult loaded = LoadXmlFile(path, document);
    takeTexts(document, loaded, path);
}

void LoadLanguageText(const QByteArray &text)
{
    texts.reset();
    pugi::xml_document document;
    const XmlLoadResult loaded = LoadXmlText(text, document);
    // "text" names the source in the error message.
    takeTexts(document, loaded, QStringLiteral("text"));
}

void LoadProgramLanguage()
{
    LoadLanguage(ProgramFile(QStringLiteral("language/language.xml")));
}

bool LanguageLoaded()
{
    return texts.has_value();
}

QString LangText(const QString &key, const QString &defaultText)
{
    if (!texts)
        return defaultText;
    const auto found = texts->constFind(key);
    return found == texts->constEnd() ? defaultText : *found;
}

void ReleaseLanguage()
{
    texts.reset();
}
