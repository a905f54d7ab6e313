// The photo editor: edits the photos the gallery maker hands over, or pictures given to it.

#include "EditorOptions.h"
#include "PhotoEditorWindow.h"
#include "platform/RegularFile.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivue Photo Editor"));
    // The arguments as the bytes they are: a file name need not be UTF-8, and
    // QCoreApplication::arguments() would turn such bytes into U+FFFD.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << DecodedFileName(QByteArray(argv[i]));
    const TEditorOptions options = ParseEditorOptions(arguments);
    for (const QString &option : options.unknown)
        std::fprintf(stderr, "Phototrim.exe: ignoring unknown option %s\n", qPrintable(option));
    TPhotoEditorWindow window;
    window.show();
    window.Start(options);
    return app.exec();
}
