#pragma once
// `Pictavo --play MOVIE.swf`: plays a movie published by the gallery maker in the desktop's
// browser, through a one-file gallery kept in the user's cache.

#include <QString>
#include <QStringList>

// Runs the command on its arguments (the first is "--play"). Exit status 0 when the gallery was
// handed to the browser or, without one, its path printed; 1 when the file is no published movie
// or the gallery cannot be written; 2 for a wrong command line.
int RunPlayMovie(const QStringList &arguments);

// The browser program the desktop opens pages with ($BROWSER, xdg-open, …); empty when there is
// none.
QString BrowserProgram();
