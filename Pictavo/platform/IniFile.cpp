/*
 * Reads INI text once, at construction, into one hash whose key joins the case-folded section and
 * key names. The contains and value lookups fold their arguments the same way, so they match
 * however either side is cased.
 */
#include "IniFile.h"

#include <QFile>

IniFile::IniFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        read(file.readAll());
}

IniFile IniFile::FromText(const QByteArray &text)
{
    IniFile ini;
    ini.read(text);
    return ini;
}

void IniFile::read(const QByteArray &bytes)
{
    QString section;
    const QString text = QString::fromUtf8(bytes);
    // Splitting on "\n" alone leaves a "\r" at the end of Windows lines, and the trim on the next
    // line removes it.
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header missing its "]" takes the rest of the line as its name: "[Main" names
            // section "Main".
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines with no "=" are skipped, and so are lines starting with "=", which would give an
        // empty key.
        if (equals <= 0)
            continue;
        const QString key = slot(section, line.left(equals).trimmed().toString());
        if (!m_values.contains(key))
            m_values.insert(key, line.mid(equals + 1).trimmed().toString());
    }
}

QString IniFile::slot(const QString &section, const QString &key)
{
    // Section "Main" and key "Name" give "main\nname". The line break cannot appear inside a
    // single line's names, so no pair of section and key can collide with another pair.
    return section.toCaseFolded() + u'\n' + key.toCaseFolded();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return m_values.contains(slot(section, key));
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return m_values.value(slot(section, key), fallback);
}
