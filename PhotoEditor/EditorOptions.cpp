/*
 * Turns the editor's command-line arguments into TEditorOptions. Each argument is split at its
 * first '=' into a name and a value: known names fill their fields, any other argument starting
 * with "--" is kept as unknown, and the rest are taken as files.
 */
#include "EditorOptions.h"

namespace {

// A value as given, also when a caller quoted it inside the argument.
QString unquoted(QString value)
{
    // Only a pair of quotes around the whole value is removed: "\"a b\"" becomes a b, while a
    // single quote character is kept as given.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TEditorOptions ParseEditorOptions(const QStringList &arguments)
{
    TEditorOptions options;
    for (const QString &argument : arguments) {
        // Without an '=', the name is the whole argument and the value is empty; a value keeps any
        // later '=', so --srcListXML=a=b gives a=b.
        const QString name = argument.section(u'=', 0, 0);
        const QString value = unquoted(argument.section(u'=', 1));
        if (name == QStringLiteral("--srcListXML"))
            options.listFile = value;
        else if (name == QStringLiteral("--notifyHandle"))
            options.endpoint = value;
        else if (name == QStringLiteral("--type") && value == QStringLiteral("imagelist"))
            continue;
        else if (argument.startsWith(QStringLiteral("--")))
            options.unknown << argument;
        else
            options.files << argument;
    }
    return options;
}
