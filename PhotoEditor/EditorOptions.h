#pragma once
// The editor's command line: "--type=imagelist --srcListXML=<list> --notifyHandle=<endpoint>" when
// the gallery maker starts it, or picture files and edit scripts when a user does.

#include <QString>
#include <QStringList>

struct TEditorOptions {
    QString listFile; // the hand-off file; empty when run alone
    QString endpoint; // where saves are reported; empty: not reported
    QStringList files;
    QStringList unknown; // options that were not understood
};

// `arguments` without the program name.
TEditorOptions ParseEditorOptions(const QStringList &arguments);
