#pragma once
// The publish command without windows:
//   Pictavo --publish PROJECT.vlpj --kind swf|exe|html|scr|web --output PATH [--size WxH] [--upload URL]
// runs the publish stages on the project file and makes the product of the kind at PATH (for
// "web" the web gallery folder), showing the stages and their progress on the terminal. Ctrl+C
// cancels. With --upload the web gallery is then uploaded there (see HeadlessUpload.h).

#include <QStringList>

// `arguments` are the program's arguments after its own name. Returns the exit status: 0 when
// published, 1 when the publish failed, 2 for a wrong command line, 130 when cancelled.
int RunHeadlessPublish(const QStringList &arguments);
