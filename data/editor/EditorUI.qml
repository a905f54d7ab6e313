// The editor UI movie of the gallery maker. The program folder holds it as "libavcodec.dll";
// the host's control plays it. The movie talks to its host only by requests
// (flashHost.call with an external-call text) and by the functions the host calls by name.
import QtQuick

Rectangle {
    id: movie
    width: 985
    height: 670
    color: "#303030"

    // ---- state the host and tests read -------------------------------------------------------
    property int mainIndex: 0
    readonly property int photoCount: photos.count
    readonly property int templateCount: templates.count
    readonly property bool contextMenuShown: contextMenu.visible
    property int selectedTemplate: -1
    property var templateInfo: ({ usebgimage: "0", colorvalue: "0", bgimage: "", useframe: "0",
                                  uselight: "1", usefill: "0", autodelay: "5", dragtype: "drag move" })
    property int previewStamp: 0     // raised whenever the host says the preview images changed
    property string previewMovie: ""
    property int lastSelected: -1
    property int captionEditing: -1  // the photo whose caption is typed in the grid
    readonly property bool sortMenuShown: sortMenu.visible

    ListModel { id: photos }         // thumb, title, id, time, size, selected, stamp, taken, caption
    ListModel { id: templates }      // templateId, name, offset, size
    ListModel { id: musicItems }     // name, begin, end, length, fadein, fadeout
    ListModel { id: recentProjects } // path, missing
    property string musicTotal: "00:00:00"
    property bool musicLoop: true
    property string lastOutput: ""
    property string homeFolder: "" // paths below it are shown as "~/..."
    property bool outputExists: false
    property string outputFolder: ""
    property string webGallery: ""   // the web gallery made last; the Upload card offers it
    property string uploadTarget: "" // where the project's gallery is uploaded to
    property int projectTemplateId: 0
    readonly property int musicCount: musicItems.count
    readonly property int recentCount: recentProjects.count

    // ---- talking to the host -----------------------------------------------------------------
    function escapeXml(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                           .replace(/"/g, "&quot;")
    }

    function send(name, args) {
        var text = "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>"
        for (var i = 0; args !== undefined && i < args.length; ++i) {
            if (typeof args[i] === "number")
                text += "<number>" + args[i] + "</number>"
            else
                text += "<string>" + escapeXml(args[i]) + "</string>"
        }
        flashHost.call(text + "</arguments></invoke>")
    }

    // The text between <name> and </name> inside `text`; the host sends values unescaped.
    function field(text, name) {
        var open = "<" + name + ">", close = "</" + name + ">"
        var start = text.indexOf(open)
        if (start < 0)
            return ""
        start += open.length
        var end = text.indexOf(close, start)
        return end < 0 ? text.substring(start) : text.substring(start, end)
    }

    function fileUrl(path) {
        return path.length === 0 ? "" : "file://" + encodeURI(path)
    }

    // A thumbnail through the host's picture provider, which shows a picture it holds for the
    // path before the file is written; `stamp` changes the address when the file was rewritten.
    function pictureUrl(path, stamp) {
        return path.length === 0 ? "" : "image://picture/" + stamp + "/" + encodeURIComponent(path)
    }

    function sizeText(bytes) {
        var n = Number(bytes)
        if (n < 0) return "missing"
        if (n < 1024) return n + " B"
        if (n < 1048576) return (n / 1024).toFixed(1) + " KB"
        return (n / 1048576).toFixed(1) + " MB"
    }

    // ---- functions the host calls ------------------------------------------------------------
    // The host calls functions by their registered names (QML method names must start in lower
    // case, the host's names do not).
    property var callbacks: ({})

    function registerCallbacks() {
        callbacks = {
            "ChangMainIndex": function(index) { return changMainIndex(index) },
            "ClearAllImage": function(unused) { return clearAllImage(unused) },
            "AddPhoto": function(xml) { return addPhoto(xml) },
            "UpdateThumbImg": function(path, position) { return updateThumbImg(path, position) },
            "SetTemplateInfo": function(xml) { return setTemplateInfo(xml) },
            "ReLoadSelectedTemplate": function(unused) { return reLoadSelectedTemplate(unused) },
            "SetReLoadImage": function(unused) { return setReLoadImage(unused) },
            "PopuRightMenu": function(unused) { return popuRightMenu(unused) },
            "PreViewFlash": function(path) { return preViewFlash(path) },
            "SetMusicInfo": function(xml) { return setMusicInfo(xml) },
            "SetPublishInfo": function(xml) { return setPublishInfo(xml) },
            "SetRecentProjects": function(xml) { return setRecentProjects(xml) },
            "SelectTemplate": function(id) { return selectTemplate(id) },
            "SetPhotoDetails": function(xml) { return setPhotoDetails(xml) }
        }
    }

    function hasCallback(name) {
        return callbacks.hasOwnProperty(name)
    }

    function invokeCallback(name, args) {
        var result = callbacks[name].apply(null, args)
        return result === undefined ? "" : String(result)
    }

    function changMainIndex(index) { mainIndex = Number(index) || 0; return "" }

    function clearAllImage(unused) { photos.clear(); lastSelected = -1; return "" }

    function addPhoto(xml) {
        var text = String(xml)
        var at = 0
        while (true) {
            var start = text.indexOf("<photo>", at)
            if (start < 0)
                break
            var end = text.indexOf("</photo>", start)
            if (end < 0)
                end = text.length
            var one = text.substring(start + 7, end)
            photos.append({ thumb: field(one, "thumb"), title: field(one, "title"),
                            photoId: Number(field(one, "id")), time: field(one, "time"),
                            size: field(one, "size"), selected: false, stamp: 0, taken: "", caption: "" })
            at = end + 8
        }
        return ""
    }

    // The date taken and caption of the photos the host names (by ID).
    function setPhotoDetails(xml) {
        var list = elements(String(xml), "row")
        var byId = {}
        for (var i = 0; i < list.length; ++i)
            byId[field(list[i].body, "id")] = list[i].body
        for (var j = 0; j < photos.count; ++j) {
            var one = byId[String(photos.get(j).photoId)]
            if (one === undefined)
                continue
            photos.setProperty(j, "taken", unescapeXml(field(one, "taken")))
            photos.setProperty(j, "caption", unescapeXml(field(one, "caption")))
        }
        return ""
    }

    function updateThumbImg(path, position) {
        var index = Number(position)
        if (index >= 0 && index < photos.count) {
            photos.setProperty(index, "thumb", String(path))
            photos.setProperty(index, "stamp", photos.get(index).stamp + 1)
        }
        return ""
    }

    function setTemplateInfo(xml) {
        var text = String(xml)
        var info = {}
        for (var key in templateInfo)
            info[key] = field(text, key)
        templateInfo = info
        return ""
    }

    function reLoadSelectedTemplate(unused) {
        templatePreview.phase = 0
        if (swing.running)
            swing.restart()
        return ""
    }

    function setReLoadImage(unused) { previewStamp += 1; return "" }

    function popuRightMenu(unused) {
        contextMenu.x = Math.min(pointer.mouseX, movie.width - contextMenu.width)
        contextMenu.y = Math.min(pointer.mouseY, movie.height - contextMenu.height)
        contextMenu.visible = true
        return ""
    }

    function unescapeXml(text) {
        return String(text).replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, "\"")
                           .replace(/&#39;/g, "'").replace(/&amp;/g, "&")
    }

    // The texts between each <tag ...> and </tag> in `text`, with the opening tag itself.
    function elements(text, tag) {
        var list = []
        var at = 0
        while (true) {
            var start = text.indexOf("<" + tag, at)
            if (start < 0)
                break
            var open = text.indexOf(">", start)
            var end = text.indexOf("</" + tag + ">", open)
            if (open < 0 || end < 0)
                break
            list.push({ head: text.substring(start, open + 1), body: text.substring(open + 1, end) })
            at = end + tag.length + 3
        }
        return list
    }

    function setMusicInfo(xml) {
        var text = String(xml)
        musicItems.clear()
        var items = elements(text, "item")
        for (var i = 0; i < items.length; ++i) {
            var one = items[i].body
            musicItems.append({ name: unescapeXml(field(one, "name")), begin: field(one, "begin"),
                                end: field(one, "end"), length: field(one, "length"),
                                fadein: field(one, "fadein") === "1", fadeout: field(one, "fadeout") === "1" })
        }
        musicTotal = field(text, "total") || "00:00:00"
        musicLoop = field(text, "loop") !== "0"
        return ""
    }

    // A path as the user knows it: below the home folder it starts with "~".
    function shownPath(path) {
        var home = homeFolder
        if (home.length <= 1)
            return path
        return path === home ? "~" : path.indexOf(home + "/") === 0 ? "~" + path.substring(home.length) : path
    }

    function setPublishInfo(xml) {
        var text = String(xml)
        homeFolder = unescapeXml(field(text, "home"))
        lastOutput = unescapeXml(field(text, "output"))
        outputExists = field(text, "exists") === "1"
        outputFolder = unescapeXml(field(text, "folder"))
        webGallery = unescapeXml(field(text, "gallery"))
        uploadTarget = unescapeXml(field(text, "target"))
        return ""
    }

    function setRecentProjects(xml) {
        recentProjects.clear()
        homeFolder = unescapeXml(field(String(xml), "home"))
        var list = elements(String(xml), "project")
        for (var i = 0; i < list.length; ++i)
            recentProjects.append({ path: unescapeXml(list[i].body), missing: list[i].head.indexOf("missing=\"1\"") >= 0 })
        return ""
    }

    // Highlights the project's template without choosing it again.
    function selectTemplate(id) {
        projectTemplateId = Number(id) || 0
        for (var i = 0; i < templates.count; ++i) {
            if (Number(templates.get(i).templateId) === projectTemplateId) {
                selectedTemplate = i
                templateList.currentIndex = i
                return ""
            }
        }
        return ""
    }

    function preViewFlash(path) { previewMovie = String(path); mainIndex = 3; return "" }

    // ---- photo list actions ------------------------------------------------------------------
    function selectOnly(index) {
        for (var i = 0; i < photos.count; ++i)
            photos.setProperty(i, "selected", i === index)
        lastSelected = index
    }

    function toggleSelected(index) {
        photos.setProperty(index, "selected", !photos.get(index).selected)
        lastSelected = index
    }

    function selectAll() {
        for (var i = 0; i < photos.count; ++i)
            photos.setProperty(i, "selected", true)
    }

    // Keys of the photo grid: arrows move the selection (Shift keeps it), Ctrl+A selects all,
    // Delete deletes, Enter edits the caption.
    function gridKey(event) {
        if (captionEditing >= 0)
            return
        var step = 0
        if (event.key === Qt.Key_Left) step = -1
        else if (event.key === Qt.Key_Right) step = 1
        else if (event.key === Qt.Key_Up) step = -grid.columns
        else if (event.key === Qt.Key_Down) step = grid.columns
        else if (event.key === Qt.Key_Home) step = -photos.count
        else if (event.key === Qt.Key_End) step = photos.count
        if (step !== 0 && photos.count > 0) {
            var target = Math.max(0, Math.min(photos.count - 1, (lastSelected < 0 ? 0 : lastSelected + step)))
            if (event.modifiers & Qt.ShiftModifier) {
                photos.setProperty(target, "selected", true)
                lastSelected = target
            } else {
                selectOnly(target)
            }
            grid.positionViewAtIndex(target, GridView.Contain)
            event.accepted = true
        } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
            selectAll()
            event.accepted = true
        } else if (event.key === Qt.Key_Delete) {
            deleteSelected()
            event.accepted = true
        } else if (event.key === Qt.Key_F2 && lastSelected >= 0) {
            startCaptionEdit(lastSelected)
            event.accepted = true
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && lastSelected >= 0) {
            send("SetDesction", [lastSelected])
            event.accepted = true
        }
    }

    // The caption typed in place: Enter (or leaving the field) keeps it, Escape drops it.
    function startCaptionEdit(index) {
        if (index < 0 || index >= photos.count)
            return
        selectOnly(index)
        grid.positionViewAtIndex(index, GridView.Contain)
        captionEditing = index
    }

    function commitCaption(index, text) {
        if (index < 0 || captionEditing !== index)
            return
        captionEditing = -1
        grid.forceActiveFocus()
        if (photos.get(index).caption === text)
            return
        photos.setProperty(index, "caption", text)
        send("SetCaption", [index, text])
    }

    function cancelCaption() {
        captionEditing = -1
        grid.forceActiveFocus()
    }

    function selectedIds() {
        var ids = []
        for (var i = 0; i < photos.count; ++i)
            if (photos.get(i).selected)
                ids.push(photos.get(i).photoId)
        return ids
    }

    function deleteSelected() {
        var ids = selectedIds()
        if (ids.length === 0)
            return
        send("DelPhoto", [ids.join("-") + "-", ids.length])
        var first = -1
        for (var i = photos.count - 1; i >= 0; --i) {
            if (photos.get(i).selected) {
                photos.remove(i)
                first = i
            }
        }
        // The photo after the deleted ones takes the selection, so Delete can go on.
        lastSelected = -1
        if (photos.count > 0)
            selectOnly(Math.min(first, photos.count - 1))
    }

    function sendOrder() {
        var list = ""
        for (var i = 0; i < photos.count; ++i)
            list += photos.get(i).photoId + "-"
        send("RefreshPhoto", [list])
    }

    // ---- template catalogue ------------------------------------------------------------------
    function loadTemplates() {
        var request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState !== XMLHttpRequest.DONE)
                return
            var text = String(request.responseText)
            var list = text.substring(text.indexOf("<Templates>"))
            var marks = []
            for (var at = list.indexOf("<TemplateID>"); at >= 0; at = list.indexOf("<TemplateID>", at + 1))
                marks.push(at)
            templates.clear()
            for (var i = 0; i < marks.length; ++i) {
                var entry = list.substring(marks[i], i + 1 < marks.length ? marks[i + 1] : list.length)
                var id = field(entry, "TemplateID")
                var name = field(entry, "TemplateName") || field(entry, "Name") || ("Template " + id)
                // The catalogue stores offsets and sizes with 515 added.
                templates.append({ templateId: id, name: name,
                                   offset: Number(field(entry, "MD5O")) - 515,
                                   size: Number(field(entry, "CRTS")) - 515 })
            }
            if (selectedTemplate < 0)
                selectTemplate(projectTemplateId)
        }
        request.open("GET", Qt.resolvedUrl("Res/TemplateXML.xml"))
        request.send()
    }

    function scrollText() {
        var type = templateInfo.dragtype
        return type === "auto move" ? "scrolls by itself" : type === "drag move" ? "drag to turn it" : "follows the pointer"
    }

    function chooseTemplate(index) {
        var entry = templates.get(index)
        selectedTemplate = index
        templateList.currentIndex = index
        send("Template_Selected", [String(entry.offset), String(entry.size), String(entry.templateId)])
    }

    Component.onCompleted: {
        registerCallbacks()
        loadTemplates()
        send("InitComplate", [])
    }

    // ---- look ---------------------------------------------------------------------------------
    // Keyboard focus shows as an orange ring on every control; Tab moves it on.
    component FocusRing: Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 5
        color: "transparent"
        border.color: "#ffb070"
        border.width: 2
    }

    component Button: Rectangle {
        id: button
        property string text
        property bool accent: false
        signal clicked()
        width: Math.max(88, label.implicitWidth + 24)
        height: 28
        radius: 4
        activeFocusOnTab: true
        color: area.pressed ? "#1d1d1d" : area.containsMouse ? (accent ? "#e07a2e" : "#4c4c50")
                                                              : (accent ? "#c8641f" : "#3c3c40")
        border.color: "#55555a"
        Keys.onReturnPressed: button.clicked()
        Keys.onEnterPressed: button.clicked()
        Keys.onSpacePressed: button.clicked()
        FocusRing { visible: button.activeFocus }
        Text {
            id: label
            anchors.centerIn: parent
            text: button.text
            color: accent ? "#ffffff" : "#f0f0f0"
            font.pixelSize: 12
        }
        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true; onClicked: button.clicked() }
    }

    component Tab: Rectangle {
        id: tab
        property string text
        property int page
        width: 118
        height: 34
        activeFocusOnTab: true
        color: movie.mainIndex === page ? "#303030" : tabArea.containsMouse ? "#2a2a2c" : "#202022"
        Keys.onReturnPressed: movie.mainIndex = tab.page
        Keys.onSpacePressed: movie.mainIndex = tab.page
        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 3
            color: movie.mainIndex === tab.page ? "#e07a2e" : "transparent"
        }
        FocusRing { visible: tab.activeFocus; anchors.margins: 2 }
        Text { anchors.centerIn: parent; text: tab.text; color: "#e8e8e8"; font.pixelSize: 13; font.bold: movie.mainIndex === tab.page }
        MouseArea { id: tabArea; anchors.fill: parent; hoverEnabled: true; onClicked: movie.mainIndex = tab.page }
    }

    component MenuEntry: Text {
        id: entry
        property string command
        property string keys
        activeFocusOnTab: true
        color: entryArea.containsMouse || activeFocus ? "#ffb070" : "#cfcfcf"
        font.pixelSize: 12
        font.underline: activeFocus
        Keys.onReturnPressed: movie.send(entry.command, [])
        Keys.onSpacePressed: movie.send(entry.command, [])
        MouseArea { id: entryArea; anchors.fill: parent; anchors.margins: -4; hoverEnabled: true; onClicked: movie.send(entry.command, []) }
    }

    // One output of the publish page: what it is for, what it writes, and its button.
    component PublishCard: Rectangle {
        id: card
        property string title
        property string use
        property string writes
        property string command
        property string action: "Publish"
        width: (parent.width - 2 * 12) / 3; height: 150
        radius: 6
        color: "#3a3a3d"
        border.color: "#505055"
        Column {
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 4
            Text { text: card.title; color: "#ffffff"; font.pixelSize: 15; font.bold: true }
            Text { width: parent.width; text: card.use; color: "#e0e0e0"; font.pixelSize: 12; wrapMode: Text.WordWrap }
            Text { width: parent.width; text: card.writes; color: "#c8c8c8"; font.pixelSize: 12; wrapMode: Text.WordWrap }
        }
        Button {
            objectName: card.command
            anchors { right: parent.right; bottom: parent.bottom; margins: 10 }
            text: card.action
            onClicked: movie.send(card.command, [])
        }
    }

    // One of the twelve preview pictures, framed when the template settings ask for it.
    component PreviewPicture: Rectangle {
        property int number
        property bool framed: movie.templateInfo.useframe === "1"
        color: framed ? "#f4f4f4" : "transparent"
        Image {
            anchors.fill: parent
            anchors.margins: parent.framed ? 3 : 0
            // Loaded while the template page shows; the stamp makes changed files load again.
            source: movie.mainIndex === 1
                    ? "Images/testPic" + parent.number + ".jpeg?" + movie.previewStamp : ""
            cache: false
            asynchronous: false
            fillMode: Image.PreserveAspectCrop
        }
    }

    // The template preview: the twelve preview pictures laid out as the chosen template shows
    // its photos. `phase` is the gallery's position in photos (0 to 12, wrapping): the scrolling
    // action moves it by itself, by a drag or by where the pointer rests.
    component TemplatePreview: Item {
        id: preview
        property int kind: 0 // 0 wall, 1 cube, 2 carousel, 3 hall, 4 slides, 5 mosaic
        property real phase: 0
        readonly property real cell: Math.min(width / 4.6, height / 3.4)
        function wrap(value) { return ((value % 12) + 12) % 12 }
        // The offset of picture `index` from the one in front, between -6 and 6.
        function offset(index) { var d = wrap(index - phase); return d > 6 ? d - 12 : d }

        // Photo Wall: four columns on the inside of a cylinder around the viewer, the one in
        // front in the middle; a column leaving at one side comes back at the other.
        Repeater {
            model: preview.kind === 0 ? 12 : 0
            PreviewPicture {
                number: index + 1
                readonly property int column: Math.floor(index / 3)
                readonly property real place: (((column - preview.phase / 3 + 2) % 4) + 4) % 4 - 2
                readonly property real along: place * 0.62
                visible: Math.abs(along) < 1.2
                width: preview.cell * 0.95; height: width * 0.75
                x: preview.width / 2 + Math.sin(along) * preview.width * 0.48 - width / 2
                y: preview.height / 2 + (index % 3 - 1) * height * 1.12 - height / 2
                transform: Rotation { origin.x: width / 2; origin.y: height / 2; axis { x: 0; y: 1; z: 0 } angle: -along * 50 }
            }
        }

        // Cube: two faces in view, turning a quarter to the next photo.
        Item {
            id: cube
            visible: preview.kind === 1
            anchors.centerIn: parent
            readonly property real side: Math.min(preview.height * 0.62, preview.width * 0.42)
            readonly property int front: Math.floor(preview.phase) % 12
            readonly property real turn: (preview.phase - Math.floor(preview.phase)) * Math.PI / 2
            // The shared edge of the two faces, placed so the pair stays centred.
            readonly property real edge: (side - side * (Math.cos(turn) + Math.sin(turn))) / 2 + side * Math.cos(turn)
            width: side; height: side
            PreviewPicture {
                number: cube.front + 1
                width: cube.side; height: cube.side
                x: cube.edge - cube.side
                transform: Rotation { origin.x: cube.side; origin.y: cube.side / 2; axis { x: 0; y: 1; z: 0 } angle: cube.turn * 180 / Math.PI }
            }
            PreviewPicture {
                number: (cube.front + 1) % 12 + 1
                width: cube.side; height: cube.side
                x: cube.edge
                opacity: 0.7 + 0.3 * Math.sin(cube.turn)
                transform: Rotation { origin.x: 0; origin.y: cube.side / 2; axis { x: 0; y: 1; z: 0 } angle: cube.turn * 180 / Math.PI - 90 }
            }
        }

        // Carousel: a ring of photos facing out, seen from a little above.
        Repeater {
            model: preview.kind === 2 ? 12 : 0
            PreviewPicture {
                number: index + 1
                readonly property real angle: (index - preview.phase) / 12 * 2 * Math.PI
                readonly property real depth: (Math.cos(angle) + 1) / 2 // 0 far, 1 near
                width: preview.cell * (0.55 + 0.5 * depth)
                height: width * 0.75
                x: preview.width / 2 + Math.sin(angle) * preview.width * 0.38 - width / 2
                y: preview.height * 0.46 + Math.cos(angle) * preview.height * 0.2 - height / 2
                z: depth
                opacity: 0.4 + 0.6 * depth
            }
        }

        // Gallery Hall: photos on both walls of a long hall, the far end in the middle.
        Rectangle {
            visible: preview.kind === 3
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: parent.height * 0.34
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#00000000" }
                GradientStop { position: 1.0; color: "#66000000" }
            }
        }
        Repeater {
            model: preview.kind === 3 ? 12 : 0
            PreviewPicture {
                number: index + 1
                readonly property bool onLeft: index % 2 === 0
                readonly property real distance: preview.wrap(Math.floor(index / 2) * 2 - preview.phase) / 2 + 0.35
                readonly property real scale3d: 1 / distance
                visible: distance < 6
                width: preview.cell * 0.9 * scale3d; height: width * 0.75
                x: preview.width / 2 + (onLeft ? -1 : 1) * preview.width * 0.5 * Math.min(1, 0.95 * scale3d) - (onLeft ? 0 : width)
                y: preview.height * 0.45 - height / 2
                z: scale3d
                opacity: Math.min(1, 1.6 - distance / 5)
                transform: Rotation { origin.x: onLeft ? 0 : width; origin.y: height / 2; axis { x: 0; y: 1; z: 0 } angle: onLeft ? 55 : -55 }
            }
        }

        // Simple Slides: one photo large in front, its neighbours smaller and further back.
        Repeater {
            model: preview.kind === 4 ? 12 : 0
            PreviewPicture {
                number: index + 1
                readonly property real d: preview.offset(index)
                visible: Math.abs(d) < 2.6
                width: preview.cell * (Math.abs(d) < 1 ? 2.2 - 1.0 * Math.abs(d) : 1.2 - 0.25 * (Math.abs(d) - 1))
                height: width * 0.75
                x: preview.width / 2 + d * preview.cell * 1.45 - width / 2
                y: preview.height / 2 - height / 2
                z: 3 - Math.abs(d)
                opacity: 1 - 0.3 * Math.min(2, Math.abs(d))
            }
        }

        // Mosaic: tiles of two sizes on a plane seen at a slight slant; every fifth takes four.
        Item {
            visible: preview.kind === 5
            anchors.centerIn: parent
            width: preview.cell * 4.2; height: preview.cell * 3.15
            transform: Rotation { origin.x: width / 2; origin.y: height / 2; axis { x: 1; y: 0.25; z: 0 } angle: 18 }
            Repeater {
                // Cells (column, row, span) of a 6 x 4 field, the big tiles first-fit.
                model: [[0,0,2],[2,0,1],[3,0,1],[4,0,1],[5,0,1],[2,1,1],[3,1,1],[4,1,2],[0,2,1],[1,2,1],[0,3,1],[1,3,1]]
                PreviewPicture {
                    number: index + 1
                    readonly property real unit: parent.width / 6
                    x: modelData[0] * unit + 2; y: modelData[1] * unit * 0.79 + 2
                    width: modelData[2] * unit - 4; height: modelData[2] * unit * 0.79 - 4
                    scale: Math.round(preview.phase) % 12 === index ? 1.08 : 1
                    z: scale
                }
            }
        }
    }

    // Tracks the pointer for the context menu (the right press itself never reaches the movie).
    MouseArea { id: pointer; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton; z: 10 }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 34
        color: "#202022"
        Row {
            Tab { text: "Photos"; page: 0 }
            Tab { text: "Templates"; page: 1 }
            Tab { text: "Music"; page: 2 }
            Tab { text: "Publish"; page: 3 }
        }
        Row {
            id: menuRow
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 16
            MenuEntry { text: "New"; command: "Menu_New" }
            MenuEntry { text: "Open"; command: "Menu_Open" }
            Text {
                id: recentEntry
                objectName: "recentEntry"
                text: "Recent \u25be"
                activeFocusOnTab: true
                color: recentArea.containsMouse || activeFocus ? "#ffb070" : "#cfcfcf"
                font.pixelSize: 12
                font.underline: activeFocus
                Keys.onReturnPressed: recentMenu.visible = !recentMenu.visible
                Keys.onSpacePressed: recentMenu.visible = !recentMenu.visible
                MouseArea { id: recentArea; anchors.fill: parent; anchors.margins: -4; hoverEnabled: true; onClicked: recentMenu.visible = !recentMenu.visible }
            }
            MenuEntry { text: "Save"; command: "Menu_Save" }
            MenuEntry { text: "Save As"; command: "Menu_SaveAs" }
            MenuEntry { text: "Help"; command: "Menu_Help" }
            MenuEntry { text: "Support"; command: "Menu_Support" }
            MenuEntry { text: "About"; command: "Menu_ABout" }
            MenuEntry { text: "Exit"; command: "Menu_Exit" }
        }
    }

    Item {
        id: pages
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }

        // ---- photos ------------------------------------------------------------------------
        Item {
            anchors.fill: parent
            visible: movie.mainIndex === 0
            Row {
                id: photoTools
                x: 14; y: 12
                spacing: 8
                Button { objectName: "addPhotos"; text: "Add Photos"; accent: true; onClicked: movie.send("AddPhoto", []) }
                Button { text: "Delete"; onClicked: movie.deleteSelected() }
                Button { text: "Edit"; onClicked: if (movie.lastSelected >= 0) movie.send("EditPhoto", [movie.lastSelected]) }
                Button { text: "Caption"; onClicked: if (movie.lastSelected >= 0) movie.send("SetDesction", [movie.lastSelected]) }
                Button { objectName: "sortPhotos"; text: "Sort \u25be"; onClicked: sortMenu.visible = !sortMenu.visible }
            }
            Text {
                anchors { right: parent.right; rightMargin: 16; verticalCenter: photoTools.verticalCenter }
                text: photos.count === 0 ? "" : "Drag photos to change their order"
                color: "#8a8a8a"; font.pixelSize: 12
            }
            Text {
                anchors.centerIn: parent
                visible: photos.count === 0
                text: "Click \u201cAdd Photos\u201d to start your gallery"
                color: "#8a8a8a"; font.pixelSize: 18
            }
            GridView {
                id: grid
                objectName: "photoGrid"
                anchors { left: parent.left; right: parent.right; top: photoTools.bottom; bottom: parent.bottom; margins: 12; rightMargin: 22 }
                clip: true
                // The cells share the whole width; a scroll bar at the right shows the rest.
                readonly property int columns: Math.max(1, Math.floor(width / 196))
                cellWidth: Math.floor(width / columns); cellHeight: 214
                model: photos
                interactive: false
                focus: true
                activeFocusOnTab: true
                currentIndex: movie.lastSelected
                Keys.onPressed: function(event) { movie.gridKey(event) }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    border.color: "#ffb070"
                    border.width: 1
                    visible: grid.activeFocus
                    z: 5
                }
                delegate: Item {
                    width: grid.cellWidth; height: grid.cellHeight
                    property alias captionRow: captionRow
                    Rectangle {
                        anchors { fill: parent; margins: 6 }
                        radius: 5
                        color: model.selected ? "#4a3a2c" : "#3a3a3d"
                        border.color: model.selected ? "#e07a2e" : "#505055"
                        border.width: model.selected ? 2 : 1
                        FocusRing { visible: grid.activeFocus && index === movie.lastSelected }
                        Image {
                            id: thumbImage
                            x: 8; y: 8
                            width: parent.width - 16; height: 120
                            fillMode: Image.PreserveAspectFit
                            source: movie.pictureUrl(model.thumb, model.stamp)
                            cache: false
                            asynchronous: false
                        }
                        Column {
                            anchors { left: parent.left; right: parent.right; top: thumbImage.bottom; margins: 8; topMargin: 6 }
                            spacing: 2
                            Text { width: parent.width; text: model.title; color: "#f0f0f0"; font.pixelSize: 12; elide: Text.ElideMiddle }
                            // The date taken once the host read it, the file's date until then.
                            Text { width: parent.width; text: (model.taken !== "" ? model.taken : model.time) + "   " + movie.sizeText(model.size); color: "#a6a6a6"; font.pixelSize: 10; elide: Text.ElideRight }
                            Item {
                                id: captionRow
                                width: parent.width; height: 18
                                readonly property bool editing: index >= 0 && movie.captionEditing === index
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: !captionRow.editing
                                    text: model.caption !== "" ? model.caption : "Add a caption"
                                    color: model.caption !== "" ? "#e8e8e8" : "#a6a6a6"
                                    font.pixelSize: 12; font.italic: model.caption === ""
                                    elide: Text.ElideRight
                                }
                                Rectangle {
                                    anchors { fill: parent; leftMargin: -3; rightMargin: -3 }
                                    visible: captionRow.editing
                                    color: "#1e1e20"; border.color: "#e07a2e"; radius: 2
                                    TextInput {
                                        objectName: "captionInput"
                                        anchors { fill: parent; leftMargin: 3; rightMargin: 3 }
                                        verticalAlignment: TextInput.AlignVCenter
                                        color: "#f0f0f0"; selectionColor: "#e07a2e"; selectedTextColor: "#202020"
                                        font.pixelSize: 12
                                        clip: true
                                        selectByMouse: true
                                        onVisibleChanged: if (visible && captionRow.editing) { text = model.caption || ""; selectAll(); forceActiveFocus() }
                                        Keys.onReturnPressed: movie.commitCaption(index, text)
                                        Keys.onEnterPressed: movie.commitCaption(index, text)
                                        Keys.onEscapePressed: movie.cancelCaption()
                                        onActiveFocusChanged: if (!activeFocus) movie.commitCaption(index, text)
                                    }
                                }
                            }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    property int dragIndex: -1
                    property bool moved: false
                    property real startX: 0
                    property real startY: 0
                    onPressed: function(mouse) {
                        var index = grid.indexAt(mouse.x + grid.contentX, mouse.y + grid.contentY)
                        dragIndex = index; moved = false; startX = mouse.x; startY = mouse.y
                        grid.forceActiveFocus()
                        if (index < 0)
                            return
                        if (mouse.modifiers & Qt.ControlModifier)
                            movie.toggleSelected(index)
                        else if (!photos.get(index).selected)
                            movie.selectOnly(index)
                        else
                            movie.lastSelected = index
                    }
                    onPositionChanged: function(mouse) {
                        if (dragIndex < 0 || (!moved && Math.abs(mouse.x - startX) + Math.abs(mouse.y - startY) < 12))
                            return
                        var target = grid.indexAt(mouse.x + grid.contentX, mouse.y + grid.contentY)
                        if (target >= 0 && target !== dragIndex) {
                            photos.move(dragIndex, target, 1)
                            dragIndex = target
                            movie.lastSelected = target
                        }
                        moved = true
                    }
                    onReleased: {
                        if (moved)
                            movie.sendOrder()
                        dragIndex = -1
                        moved = false
                    }
                    // On the caption it is typed in place; anywhere else the photo opens in the editor.
                    onDoubleClicked: function(mouse) {
                        var index = grid.indexAt(mouse.x + grid.contentX, mouse.y + grid.contentY)
                        if (index < 0)
                            return
                        var row = grid.itemAtIndex(index).captionRow
                        var at = mapToItem(row, mouse.x, mouse.y)
                        if (at.y >= 0 && at.y < row.height)
                            movie.startCaptionEdit(index)
                        else
                            movie.send("EditPhoto", [index])
                    }
                    onWheel: function(wheel) {
                        grid.contentY = Math.max(0, Math.min(grid.contentHeight - grid.height,
                                                             grid.contentY - wheel.angleDelta.y))
                    }
                }
            }
            // The grid's scroll bar: its handle shows the part in view and can be dragged.
            Rectangle {
                id: scrollTrack
                objectName: "photoScrollBar"
                anchors { left: grid.right; leftMargin: 4; top: grid.top; bottom: grid.bottom }
                width: 8
                radius: 4
                color: "#262628"
                visible: grid.contentHeight > grid.height
                Rectangle {
                    width: parent.width
                    radius: 4
                    color: handleArea.pressed ? "#e07a2e" : "#77777c"
                    height: Math.max(24, parent.height * grid.height / Math.max(1, grid.contentHeight))
                    y: (parent.height - height) * grid.contentY / Math.max(1, grid.contentHeight - grid.height)
                }
                MouseArea {
                    id: handleArea
                    anchors.fill: parent
                    function scrollTo(y) {
                        grid.contentY = Math.max(0, Math.min(1, y / height)) * Math.max(0, grid.contentHeight - grid.height)
                    }
                    onPressed: function(mouse) { scrollTo(mouse.y) }
                    onPositionChanged: function(mouse) { scrollTo(mouse.y) }
                }
            }
        }

        // ---- templates ---------------------------------------------------------------------
        Item {
            anchors.fill: parent
            visible: movie.mainIndex === 1
            ListView {
                id: templateList
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 12 }
                width: 220
                spacing: 6
                clip: true
                model: templates
                // Up and Down choose the template above or below.
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: movie.selectedTemplate
                onCurrentIndexChanged: if (activeFocus && currentIndex >= 0 && currentIndex !== movie.selectedTemplate) movie.chooseTemplate(currentIndex)
                delegate: Rectangle {
                    width: templateList.width; height: 46
                    radius: 4
                    color: index === movie.selectedTemplate ? "#4a3a2c" : "#3a3a3d"
                    border.color: index === movie.selectedTemplate ? "#e07a2e" : "#505055"
                    Text { anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                           text: model.name; color: "#f0f0f0"; font.pixelSize: 13 }
                    FocusRing { visible: templateList.activeFocus && index === templateList.currentIndex; anchors.margins: 1 }
                    MouseArea { anchors.fill: parent; onClicked: movie.chooseTemplate(index) }
                }
            }
            Rectangle {
                id: stage
                anchors { left: templateList.right; right: parent.right; top: parent.top; bottom: templateTools.top; margins: 12 }
                radius: 4
                clip: true
                color: {
                    var value = Number(movie.templateInfo.colorvalue) || 0
                    return Qt.rgba(((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255, 1)
                }
                Image {
                    anchors.fill: parent
                    visible: movie.templateInfo.usebgimage === "1" && movie.templateInfo.bgimage.length > 0
                    source: visible ? movie.fileUrl(movie.templateInfo.bgimage) : ""
                    fillMode: Image.PreserveAspectCrop
                }
                Rectangle {
                    anchors.fill: parent
                    visible: movie.templateInfo.uselight === "1"
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "#40ffffff" }
                        GradientStop { position: 0.6; color: "#00ffffff" }
                    }
                }
                // Fill background: the photo in front covers the stage, dimmed.
                Image {
                    objectName: "fillBackground"
                    anchors.fill: parent
                    visible: movie.templateInfo.usefill === "1" && movie.mainIndex === 1
                    source: visible ? "Images/testPic" + (Math.round(templatePreview.phase) % 12 + 1) + ".jpeg?" + movie.previewStamp : ""
                    cache: false
                    fillMode: Image.PreserveAspectCrop
                    opacity: 0.35
                }
                TemplatePreview {
                    id: templatePreview
                    objectName: "templatePreview"
                    anchors.fill: parent
                    anchors.margins: 20
                    kind: movie.selectedTemplate >= 0 && movie.selectedTemplate < templates.count
                          ? Number(templates.get(movie.selectedTemplate).templateId) % 6 : 0
                    NumberAnimation on phase {
                        id: swing
                        running: movie.templateInfo.dragtype === "auto move"
                        loops: Animation.Infinite
                        from: 0; to: 12; duration: 36000
                    }
                }
                // Mouse drag turns the gallery; with cursor sensing it follows the pointer's side.
                MouseArea {
                    id: stageMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    property real lastX: 0
                    cursorShape: movie.templateInfo.dragtype === "drag move" ? Qt.OpenHandCursor : Qt.ArrowCursor
                    onPressed: function(mouse) { lastX = mouse.x }
                    onPositionChanged: function(mouse) {
                        if (pressed && movie.templateInfo.dragtype === "drag move") {
                            templatePreview.phase = templatePreview.wrap(templatePreview.phase - (mouse.x - lastX) / 60)
                            lastX = mouse.x
                        }
                    }
                }
                Timer {
                    interval: 30; repeat: true
                    running: movie.mainIndex === 1 && stageMouse.containsMouse && movie.templateInfo.dragtype === "influence move"
                    onTriggered: templatePreview.phase = templatePreview.wrap(templatePreview.phase + (stageMouse.mouseX / stage.width - 0.5) * 0.12)
                }
                Text {
                    anchors { left: parent.left; bottom: parent.bottom; margins: 10 }
                    text: movie.selectedTemplate < 0 || movie.selectedTemplate >= templates.count
                          ? "Choose a template on the left"
                          : templates.get(movie.selectedTemplate).name + "  \u2013  " + movie.scrollText()
                    color: "#e0e0e0"; font.pixelSize: 12; style: Text.Outline; styleColor: "#202020"
                }
            }
            Row {
                id: templateTools
                anchors { left: stage.left; bottom: parent.bottom; bottomMargin: 12 }
                spacing: 8
                Button { text: "Template Settings"; accent: true; onClicked: movie.send("SetTemplate", []) }
            }
        }

        // ---- music ---------------------------------------------------------------------------
        Item {
            anchors.fill: parent
            visible: movie.mainIndex === 2
            Row {
                id: musicTools
                x: 14; y: 12
                spacing: 14
                Button { objectName: "addMusic"; text: "Add Music"; accent: true; onClicked: movie.send("AddMusic", []) }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: musicItems.count === 0 ? "" : (musicItems.count === 1 ? "1 music file" : musicItems.count + " music files")
                          + "  \u00b7  total " + movie.musicTotal + "  \u00b7  " + (movie.musicLoop ? "loops" : "plays once")
                    color: "#e0e0e0"; font.pixelSize: 13
                }
            }
            Text {
                anchors.centerIn: parent
                visible: musicItems.count === 0
                horizontalAlignment: Text.AlignHCenter
                text: "No background music yet.\nClick \u201cAdd Music\u201d or drop music files on the window."
                color: "#b0b0b0"; font.pixelSize: 16
            }
            ListView {
                id: musicList
                objectName: "musicList"
                anchors { left: parent.left; right: parent.right; top: musicTools.bottom; bottom: parent.bottom; margins: 14 }
                clip: true
                spacing: 4
                model: musicItems
                header: Row {
                    height: 26
                    spacing: 0
                    Repeater {
                        model: [["Music file", 0.46], ["Clip", 0.26], ["Length", 0.12], ["Fades", 0.16]]
                        Text { width: musicList.width * modelData[1]; text: modelData[0]; color: "#c8c8c8"; font.pixelSize: 12; font.bold: true; leftPadding: 10 }
                    }
                }
                delegate: Rectangle {
                    width: musicList.width; height: 34
                    radius: 4
                    color: "#3a3a3d"
                    border.color: "#505055"
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        Text { width: musicList.width * 0.46; leftPadding: 10; text: model.name; color: "#f0f0f0"; font.pixelSize: 13; elide: Text.ElideMiddle }
                        Text { width: musicList.width * 0.26; leftPadding: 10; text: model.begin + " \u2013 " + model.end; color: "#e0e0e0"; font.pixelSize: 13 }
                        Text { width: musicList.width * 0.12; leftPadding: 10; text: model.length; color: "#e0e0e0"; font.pixelSize: 13 }
                        Text {
                            width: musicList.width * 0.16; leftPadding: 10
                            text: model.fadein && model.fadeout ? "in and out" : model.fadein ? "in" : model.fadeout ? "out" : "none"
                            color: "#e0e0e0"; font.pixelSize: 13
                        }
                    }
                }
            }
        }

        // ---- publish -------------------------------------------------------------------------
        Item {
            anchors.fill: parent
            visible: movie.mainIndex === 3
            Text {
                id: publishTitle
                x: 16; y: 14
                text: "Publish your gallery"
                color: "#f0f0f0"; font.pixelSize: 20
            }
            // The preview writes nothing to keep, so it is no output card of its own. It opens
            // the gallery in the browser.
            Row {
                anchors { right: publishCards.right; verticalCenter: publishTitle.verticalCenter }
                spacing: 10
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Plays the gallery in your browser before you publish."
                    color: "#c8c8c8"; font.pixelSize: 12
                }
                Button { objectName: "PreViewFlash"; text: "Preview"; accent: true; onClicked: movie.send("PreViewFlash", []) }
            }
            Grid {
                id: publishCards
                objectName: "publishCards"
                anchors { left: parent.left; right: parent.right; top: publishTitle.bottom; margins: 16 }
                columns: 3
                spacing: 12
                // For the web first, then for friends by mail or chat, then for a computer.
                PublishCard { title: "Web Gallery"; use: "To share on the web: upload the folder to your web space and send its address."; writes: "Writes a folder: index.html, its player and the photos."; command: "BuildWeb" }
                PublishCard { title: "One File"; use: "To send by mail or chat, or to carry on a USB stick: opens in any browser with a double-click."; writes: "Writes one .html file with the player and the photos inside; its size is shown."; command: "BuildSingle" }
                PublishCard { title: "E-mail"; use: "Sends the gallery to friends, who open the attached page in their browser."; writes: "Writes a one-file .html gallery and the .swf movie, then opens a new message with both."; command: "BuildEmail" }
                PublishCard { title: "Web Page"; use: "For a web site: a page that plays its movie in any browser once both files are uploaded."; writes: "Writes an .html page and its .swf movie; keep them in one folder."; command: "BuildHTML" }
                PublishCard { title: "Flash Movie"; use: "The gallery as one movie file to keep; Lumivue plays it in the browser."; writes: "Writes one .swf file. Browsers do not open it by themselves."; command: "BuildSWF" }
                PublishCard { title: "Program"; use: "For a Linux computer: a program that opens the gallery in the browser."; writes: "Writes one program file that needs nothing installed."; command: "BuildEXE" }
                PublishCard { title: "Screen Saver"; use: "Your photos while the computer rests."; writes: "Writes a .scr screen saver and adds it to your screen savers."; command: "BuildSRC" }
                // Once a web gallery is made, it goes to the user's web space from here.
                PublishCard {
                    objectName: "uploadCard"
                    visible: movie.webGallery.length > 0
                    title: "Upload"
                    use: "Sends the web gallery made last to your web space. Only what changed goes up; visitors never see half a gallery."
                    writes: movie.uploadTarget.length > 0 ? "To " + movie.uploadTarget : "Asks where to: an SFTP, WebDAV or folder address."
                    command: "UploadWeb"
                    action: "Upload\u2026"
                }
            }
            Row {
                id: outputRow
                anchors { left: publishCards.left; top: publishCards.bottom; topMargin: 18 }
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, publishCards.width - 360)
                    elide: Text.ElideMiddle
                    text: movie.lastOutput.length > 0 ? "Last output: " + movie.shownPath(movie.lastOutput)
                          : movie.outputFolder.length > 0 ? "Output folder: " + movie.shownPath(movie.outputFolder) : "Nothing published yet."
                    color: "#e0e0e0"; font.pixelSize: 13
                }
                Button {
                    objectName: "openOutput"
                    visible: movie.outputExists || movie.outputFolder.length > 0
                    text: movie.outputExists ? "Show in Folder" : "Open Folder"
                    onClicked: movie.send("OpenOutput", [])
                }
            }
            // A movie published earlier, or received, opens in the browser.
            Button {
                objectName: "PlayMovie"
                anchors { right: publishCards.right; verticalCenter: outputRow.verticalCenter }
                text: "Play a Gallery Movie\u2026"
                onClicked: movie.send("PlayMovie", [])
            }
            Text {
                anchors { left: publishCards.left; bottom: parent.bottom; bottomMargin: 14 }
                visible: movie.previewMovie.length > 0
                text: "Preview built: " + movie.shownPath(movie.previewMovie)
                color: "#c8c8c8"; font.pixelSize: 12
            }
        }
    }

    // The last ten projects, opened from the "Recent" entry; missing ones are marked.
    Rectangle {
        id: recentMenu
        objectName: "recentMenu"
        visible: false
        z: 20
        // Under its entry; the bound positions follow the header's layout, which a one-off
        // mapping taken before the layout would not.
        x: Math.max(8, Math.min(movie.width - width - 8, menuRow.x + recentEntry.x - 8))
        y: header.height
        width: 420; height: recentColumn.height + 8
        radius: 4
        color: "#262628"
        border.color: "#5a5a5e"
        Column {
            id: recentColumn
            x: 4; y: 4
            Text {
                visible: recentProjects.count === 0
                width: 412; height: 28; leftPadding: 10; verticalAlignment: Text.AlignVCenter
                text: "No recent projects"; color: "#c0c0c0"; font.pixelSize: 12
            }
            Repeater {
                model: recentProjects
                Rectangle {
                    width: 412; height: 28
                    color: recentItemArea.containsMouse ? "#3c3c40" : "transparent"
                    // The project's name first, its folder after it, dimmer.
                    readonly property int slash: model.path.lastIndexOf("/")
                    Text {
                        id: recentName
                        x: 10; width: Math.min(implicitWidth, parent.width * 0.5)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: model.path.substring(parent.slash + 1).replace(/\.vlpj$/i, "") + (model.missing ? "  (missing)" : "")
                        color: model.missing ? "#b0b0b0" : "#f0f0f0"
                        font.pixelSize: 12; font.bold: !model.missing; font.italic: model.missing
                    }
                    Text {
                        anchors { left: recentName.right; leftMargin: 10; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                        elide: Text.ElideMiddle
                        text: movie.shownPath(model.path.substring(0, Math.max(parent.slash, 1)))
                        color: "#b0b0b0"
                        font.pixelSize: 11
                    }
                    MouseArea {
                        id: recentItemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: { recentMenu.visible = false; movie.send("OpenRecent", [model.path]) }
                    }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        z: 19
        visible: recentMenu.visible
        onClicked: recentMenu.visible = false
    }

    // The photo page's sort menu, under its button.
    Rectangle {
        id: sortMenu
        objectName: "sortMenu"
        visible: false
        z: 20
        x: photoTools.x + photoTools.width - width; y: header.height + photoTools.y + photoTools.height + 4
        width: 190; height: sortColumn.height + 8
        radius: 4
        color: "#262628"
        border.color: "#5a5a5e"
        Column {
            id: sortColumn
            x: 4; y: 4
            Repeater {
                model: [ { text: "Sort by date taken", key: "taken" }, { text: "Sort by name", key: "name" },
                         { text: "Sort by file date", key: "filedate" } ]
                Rectangle {
                    objectName: "sort_" + modelData.key
                    width: 182; height: 26
                    color: sortItemArea.containsMouse ? "#3c3c40" : "transparent"
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: modelData.text; color: "#e8e8e8"; font.pixelSize: 12 }
                    MouseArea {
                        id: sortItemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            sortMenu.visible = false
                            movie.send("SortPhotos", [modelData.key])
                        }
                    }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        z: 19
        visible: sortMenu.visible
        onClicked: sortMenu.visible = false
    }

    // The movie's own context menu, opened by the host on a right click.
    Rectangle {
        id: contextMenu
        visible: false
        z: 20
        width: 170; height: menuColumn.height + 8
        radius: 4
        color: "#262628"
        border.color: "#5a5a5e"
        Column {
            id: menuColumn
            x: 4; y: 4
            Repeater {
                model: [ { text: "Add Photos", command: "AddPhoto" }, { text: "Delete", command: "" },
                         { text: "Caption", command: "SetDesction" }, { text: "Edit Photo", command: "EditPhoto" } ]
                Rectangle {
                    width: 162; height: 26
                    color: itemArea.containsMouse ? "#3c3c40" : "transparent"
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: modelData.text; color: "#e8e8e8"; font.pixelSize: 12 }
                    MouseArea {
                        id: itemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            contextMenu.visible = false
                            if (modelData.command === "")
                                movie.deleteSelected()
                            else if (modelData.command === "AddPhoto")
                                movie.send("AddPhoto", [])
                            else if (movie.lastSelected >= 0)
                                movie.send(modelData.command, [movie.lastSelected])
                        }
                    }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        z: 19
        visible: contextMenu.visible
        onClicked: contextMenu.visible = false
    }
}
