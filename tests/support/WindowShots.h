#pragma once
// Grabbing a window as the screen shows it, for the screenshot tools that run on an X server
// (xvfb-run); WidgetInput.h lets the window settle first.

#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>

// Saves the screen under the window's frame, widened by margin on every side, to file and says
// so on standard output.
inline bool SaveWindowShot(const QWidget &window, const QString &file, int margin = 0)
{
    const QRect place = window.frameGeometry().adjusted(-margin, -margin, margin, margin);
    const QPixmap shot = window.screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height());
    const bool saved = shot.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}
