// The photo editor: edits the photos the gallery maker hands over, or pictures given to it.

#include "EditorOptions.h"
#include "PhotoEditorWindow.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivue Photo Editor"));
    const TEditorOptions options = ParseEditorOptions(app.arguments().mid(1));
    for (const QString &option : options.unknown)
        std::fprintf(stderr, "Phototrim.exe: ignoring unknown option %s\n", qPrintable(option));
    TPhotoEditorWindow window;
    window.show();
    window.Start(options);
    return app.exec();
}
