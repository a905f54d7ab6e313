#pragma once
// What the host shows in the editor UI's pages besides the template settings: the photo strip,
// the music list, the last output of the project and the recent projects. Each is one small XML
// text, the argument of the UI function named beside it; values are XML-escaped, but for the
// photo strip's, which go as they are.

#include <QList>
#include <QString>
#include <QStringList>

class TProjItem;
struct TShownPhoto;

// "AddPhoto": <?xml version="1.0" encoding="UTF-8"?> <photos> then per photo <photo> with
// <thumb>, <title>, <id>, <time> and <size>.
QString MakePhotosXml(const QList<TShownPhoto> &photos);

// "SetMusicInfo": <music><loop>1</loop><total>00:04:18</total> then per file <item> with
// <name>, <begin>, <end>, <length> (clock texts), <fadein>, <fadeout> ("1" or "0").
QString MakeMusicInfoXml(const TProjItem &project);
// "SetPublishInfo": <publish><output>last output file</output><exists>1|0</exists>
// <folder>output folder</folder><gallery>the web gallery made last</gallery><target>the
// project's upload address</target><home>the user's home folder</home></publish>; the UI shows
// paths below the home folder as "~/..." and offers the upload while there is a gallery.
QString MakePublishInfoXml(const TProjItem &project);
// The folder of the web gallery the project's last publish made, while it holds a gallery (its
// manifest); empty otherwise.
QString MadeWebGallery(const TProjItem &project);
// "SetRecentProjects": <recent> with <home>the user's home folder</home> and one
// <project missing="0|1">path</project> per entry.
QString MakeRecentProjectsXml(const QStringList &paths);
// "SetPhotoDetails": <grid> with one <row><id>ID</id><taken>date taken as shown</taken>
// <caption>caption</caption></row> per photo of `ids` still in the project (all photos when
// `ids` is empty), for the grid beside the "AddPhoto" rows.
QString MakePhotoDetailsXml(const TProjItem &project, const QList<int> &ids = {});
