/*
 * Persistent object model. A TProjObj saves each published property as a child element, recursing
 * into held objects and lists, and reads properties back by element name. A TBaseObjList owns its
 * items as raw pointers, checks indexes and builds items from meta-objects, found by element name
 * in a process-wide registry or fixed by TProjObjList. Changed sets the modified flag and passes
 * up the owner chain, except while a LoadingScope marks the reader. TBaseProj wraps the tree in a
 * versioned document. It writes through a replacing temporary file and first reads into a scratch
 * object as a trial.
 */
#include "UBaseData.h"

#include "PropertyText.h"
#include "platform/UPublicFunction.h"
#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QSaveFile>
#include <mutex>
#include <utility>

// Holds the Loading flag of an object or list while it reads, also when the read fails.
class LoadingScope {
public:
    // The constructor sets the flag and the destructor clears it, also when an exception leaves
    // the scope. The referenced object or list must outlive the scope.
    explicit LoadingScope(TProjObj &object) : m_flag(object.m_loading) { m_flag = true; }
    explicit LoadingScope(TBaseObjList &list) : m_flag(list.m_loading) { m_flag = true; }
    ~LoadingScope() { m_flag = false; }
    LoadingScope(const LoadingScope &) = delete;
    LoadingScope &operator=(const LoadingScope &) = delete;

private:
    bool &m_flag;
};

namespace {

// The pointer stays valid only until `storage` is assigned again. pugixml copies names and values
// when they are set, so one buffer can serve consecutive calls.
const char *utf8(const QString &text, QByteArray &storage)
{
    storage = text.toUtf8();
    return storage.constData();
}

// The text as XML 1.0 can carry it: control characters other than tab, line feed and carriage
// return, and the non-characters U+FFFE and U+FFFF, are dropped, so the document stays
// well-formed whatever a caption or path holds.
QString XmlCarried(QString text)
{
    // Example: "a", U+0001, "b", line feed, "c" becomes "ab", line feed, "c".
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE || u == 0xFFFF;
    });
    return text;
}

// A value as element text. A path that the text cannot carry (a file name that is not UTF-8)
// also goes, byte for byte, into the attribute "bytes"; the text shows it with U+FFFD for each
// byte that is not UTF-8.
void SaveValue(pugi::xml_node element, const QString &value)
{
    // The attribute is added only when FileNameBytesText returns a non-empty text. The element
    // text is always the shown form, with characters XML cannot carry removed.
    QByteArray storage;
    if (const QString bytes = FileNameBytesText(value); !bytes.isEmpty())
        element.append_attribute("bytes").set_value(utf8(bytes, storage));
    element.text().set(utf8(XmlCarried(ShownFileName(value)), storage));
}

// The value an element holds: its "bytes" when they still describe its text (a program that does
// not know the attribute may have changed the text and left it), else the text.
QString LoadedValue(const pugi::xml_node &element)
{
    // Example: when another program has edited the text of a path element, the text no longer
    // matches the stored bytes. The edited text is then used and the stale bytes are ignored.
    const QString text = XmlTextContent(element);
    if (const pugi::xml_attribute bytes = element.attribute("bytes")) {
        const QString exact = FromFileNameBytesText(QString::fromUtf8(bytes.value()));
        if (!exact.isEmpty() && XmlCarried(ShownFileName(exact)) == text)
            return exact;
    }
    return text;
}

QString xmlLine(const QString &name, const QString &text)
{
    // Example: ("Width", "960") gives "<Width>960</Width>"; the text is inserted as given.
    return QStringLiteral("<%1>%2</%1>").arg(name, text);
}

// Passes a change on to the object or list that contains the changed one.
void notifyOwner(QObject *owner)
{
    // Each Changed calls this for its own owner, so one change climbs every container up to the
    // root. An owner of another class, or no owner, ends the chain.
    if (auto *object = qobject_cast<TProjObj *>(owner))
        object->Changed();
    else if (auto *list = qobject_cast<TBaseObjList *>(owner))
        list->Changed();
}

} // namespace

// ---- TProjObj -------------------------------------------------------------------------------

TProjObj::TProjObj(QObject *owner) : m_owner(owner) {}

TProjObj::~TProjObj() = default;

void TProjObj::Assign(const TProjObj *source)
{
    if (source == nullptr || source == this)
        return;
    for (const QMetaProperty &property : PublishedProperties(*this)) {
        // Properties are matched by name, so a source of another class supplies only the names
        // both classes share. Held objects and lists are assigned into the ones this object
        // already has and are never replaced. Read-only scalar properties are skipped.
        const int sourceIndex = source->metaObject()->indexOfProperty(property.name());
        if (sourceIndex < 0)
            continue;
        const QMetaProperty sourceProperty = source->metaObject()->property(sourceIndex);
        if (TProjObj *object = HeldObject(*this, property)) {
            object->Assign(HeldObject(*source, sourceProperty));
        } else if (TBaseObjList *list = HeldList(*this, property)) {
            list->Assign(HeldList(*source, sourceProperty));
        } else if (property.isWritable()) {
            property.write(this, sourceProperty.read(source));
        }
    }
    // Nested Assign calls report their own changes; this call reports once more for this object
    // after every property is copied.
    Changed();
}

QString TProjObj::GetXMLText() const
{
    QStringList lines;
    for (const QMetaProperty &property : PublishedProperties(*this)) {
        const QString name = QString::fromLatin1(property.name());
        if (const TProjObj *object = HeldObject(*this, property))
            lines << xmlLine(name, object->GetXMLText());
        else if (const TBaseObjList *list = HeldList(*this, property))
            lines << xmlLine(name, list->GetXMLText());
        else
            lines << xmlLine(name, PropertyValueText(*this, property));
    }
    // Each property becomes one "<name>value</name>" line, with nested objects and lists inlined
    // as their own joined text. Lines are joined with CR LF.
    return lines.join(QStringLiteral("\r\n"));
}

void TProjObj::SaveToNode(pugi::xml_node node) const
{
    for (const QMetaProperty &property : PublishedProperties(*this)) {
        // Each published property gets one child element named after it, in PublishedProperties
        // order.
        pugi::xml_node child = node.append_child(property.name());
        if (const TProjObj *object = HeldObject(*this, property))
            object->SaveToNode(child);
        else if (const TBaseObjList *list = HeldList(*this, property))
            list->SaveToNode(child);
        else
            SaveValue(child, PropertyValueText(*this, property));
    }
}

void TProjObj::LoadFromNode(pugi::xml_node node)
{
    {
        LoadingScope loading(*this);
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // indexOfProperty returns -1 for an unknown name, which is also below QObject's count,
            // so the check skips unknown elements and objectName alike. Properties without an
            // element keep their current values.
            const int index = metaObject()->indexOfProperty(child.name());
            if (index < QObject::staticMetaObject.propertyCount())
                continue; // names no published property
            const QMetaProperty property = metaObject()->property(index);
            if (TProjObj *object = HeldObject(*this, property))
                object->LoadFromNode(child);
            else if (TBaseObjList *list = HeldList(*this, property))
                list->LoadFromNode(child);
            else
                SetPropertyFromText(*this, property, LoadedValue(child));
        }
    }
    // The flag is set after the scope ends, so the object counts as modified after every read even
    // though Changed stayed silent. LoadFromFile then calls SetModified(false).
    m_modified = true;
}

void TProjObj::Changed()
{
    // While loading, every property set calls Changed; returning here stops a read from marking
    // and notifying once per property.
    if (m_loading)
        return;
    m_modified = true;
    notifyOwner(m_owner);
}

void TProjObj::RemoveFromOwner()
{
    // Delete destroys this object, so after a successful call `this` must not be used. When the
    // owner is not a list, nothing happens.
    if (auto *list = qobject_cast<TBaseObjList *>(m_owner)) {
        const int index = list->IndexOf(this);
        if (index >= 0)
            list->Delete(index);
    }
}

int TProjObj::IndexInOwner() const
{
    const auto *list = qobject_cast<const TBaseObjList *>(m_owner);
    return list ? list->IndexOf(this) : -1;
}

// ---- TBaseObjList ---------------------------------------------------------------------------

TBaseObjList::TBaseObjList(QObject *owner) : m_owner(owner) {}

TBaseObjList::~TBaseObjList()
{
    FreeItems();
}

void TBaseObjList::CheckIndex(int index, int count) const
{
    // Callers pass the count to allow: Count() for reading, Count() + 1 for Insert so that
    // appending at the end is valid. Example: with 3 items, Items(3) throws but Insert(3, …)
    // appends.
    if (index < 0 || index >= count)
        throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TProjObj *TBaseObjList::Items(int index) const
{
    CheckIndex(index, Count());
    return m_items[index];
}

int TBaseObjList::IndexOf(const TProjObj *item) const
{
    return int(m_items.indexOf(const_cast<TProjObj *>(item)));
}

int TBaseObjList::Add(std::unique_ptr<TProjObj> item)
{
    Insert(Count(), std::move(item));
    // Inserting at the end leaves the new item last, so its index is Count() - 1.
    return Count() - 1;
}

void TBaseObjList::Insert(int index, std::unique_ptr<TProjObj> item)
{
    // All checks run before release(); if one throws, the unique_ptr still owns the item and
    // destroys it.
    CheckIndex(index, Count() + 1);
    if (!item)
        throw AppError(QStringLiteral("Cannot add an empty item to a list"));
    if (!AcceptsItem(*item))
        throw AppError(QStringLiteral("A %1 cannot be put into a %2")
                           .arg(QLatin1String(item->metaObject()->className()),
                                QLatin1String(metaObject()->className())));
    TProjObj *added = item.release();
    m_items.insert(index, added);
    // The owner is set before Changed, so the item's change reaches this list and, through it, the
    // list's own owner.
    added->SetOwner(this);
    added->Changed();
}

bool TBaseObjList::AcceptsItem(const TProjObj &) const
{
    return true;
}

void TBaseObjList::Delete(int index)
{
    CheckIndex(index, Count());
    delete m_items.takeAt(index);
    Changed();
}

void TBaseObjList::Clear()
{
    FreeItems();
    Changed();
}

void TBaseObjList::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex, Count());
    CheckIndex(newIndex, Count());
    // Example: [A, B, C] with Move(0, 2) becomes [B, C, A].
    m_items.move(curIndex, newIndex);
    Changed();
}

void TBaseObjList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    m_items.swapItemsAt(index1, index2);
    Changed();
}

// Reports no change. Clear and ReadItems add their own report, and the destructor needs none.
void TBaseObjList::FreeItems()
{
    // Taken out first, so that nothing can reach an item while it is destroyed.
    const QList<TProjObj *> items = std::exchange(m_items, {});
    qDeleteAll(items);
}

std::unique_ptr<TProjObj> TBaseObjList::CreateItem(const QMetaObject *itemClass)
{
    // The class needs an invokable constructor that takes a QObject * owner; otherwise newInstance
    // returns nullptr. An object that was made but is not a TProjObj is deleted before the throw.
    QObject *made = itemClass->newInstance(Q_ARG(QObject *, this));
    auto *item = qobject_cast<TProjObj *>(made);
    if (item == nullptr) {
        delete made;
        throw AppError(QStringLiteral("Cannot create an item of class %1")
                           .arg(QString::fromLatin1(itemClass->className())));
    }
    return std::unique_ptr<TProjObj>(item);
}

void TBaseObjList::Assign(const TBaseObjList *source)
{
    if (source == nullptr || source == this)
        return;
    // Every previous item is destroyed first. Each copy is made with the source item's own class.
    // If AcceptsItem refuses a class, Add throws and the items copied before it remain.
    Clear();
    for (const TProjObj *sourceItem : source->m_items) {
        std::unique_ptr<TProjObj> item = CreateItem(sourceItem->metaObject());
        item->Assign(sourceItem);
        Add(std::move(item));
    }
}

QString TBaseObjList::GetXMLText() const
{
    QStringList lines;
    for (const TProjObj *item : m_items)
        lines << xmlLine(QString::fromLatin1(item->metaObject()->className()), item->GetXMLText());
    return lines.join(QStringLiteral("\r\n"));
}

void TBaseObjList::SaveToNode(pugi::xml_node node) const
{
    for (const TProjObj *item : m_items)
        item->SaveToNode(node.append_child(item->metaObject()->className()));
}

namespace {

// Maps class names to meta-objects for the lists that choose item classes by element name; the
// mutex guards the hash across threads.
struct ClassRegistry {
    std::mutex lock;
    QHash<QByteArray, const QMetaObject *> classes;
};

ClassRegistry &registry()
{
    static ClassRegistry instance;
    return instance;
}

const QMetaObject *findProjClass(const char *name)
{
    ClassRegistry &classes = registry();
    const std::lock_guard guard(classes.lock);
    return classes.classes.value(QByteArray(name), nullptr);
}

} // namespace

void RegisterProjClass(const QMetaObject *itemClass)
{
    ClassRegistry &classes = registry();
    const std::lock_guard guard(classes.lock);
    // A class registered again under the same name replaces the earlier entry. When a list is
    // read, an element whose name was never registered is skipped.
    classes.classes.insert(QByteArray(itemClass->className()), itemClass);
}

void TBaseObjList::LoadFromNode(pugi::xml_node node)
{
    // The element name itself chooses the class, so a list of this kind can hold items of
    // different registered classes.
    ReadItems(node, [](const pugi::xml_node &element) { return findProjClass(element.name()); });
}

void TBaseObjList::ReadItems(pugi::xml_node node, const ItemClassOf &itemClassOf)
{
    {
        LoadingScope loading(*this);
        // The previous items go first. An element that maps to no class is skipped rather than
        // failing the read.
        FreeItems();
        for (const pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (const QMetaObject *itemClass = itemClassOf(child)) {
                std::unique_ptr<TProjObj> item = CreateItem(itemClass);
                item->LoadFromNode(child);
                // Add calls the item's Changed, which marks the item and reaches this list; the
                // list's loading flag stops the change from going further up.
                Add(std::move(item));
            }
        }
    }
    m_modified = true;
}

void TBaseObjList::Changed()
{
    if (m_loading)
        return;
    m_modified = true;
    notifyOwner(m_owner);
}

// ---- TProjObjList ---------------------------------------------------------------------------

TProjObjList::TProjObjList(QObject *owner) : TBaseObjList(owner) {}

bool TProjObjList::AcceptsItem(const TProjObj &item) const
{
    // Items of subclasses of the item class are accepted too.
    return item.metaObject()->inherits(m_itemClass);
}

void TProjObjList::LoadFromNode(pugi::xml_node node)
{
    // Every child element is read as the fixed item class, whatever its name.
    ReadItems(node, [this](const pugi::xml_node &) { return m_itemClass; });
}

// ---- TBaseProj ------------------------------------------------------------------------------

namespace {

struct VersionSource {
    std::mutex lock;
    std::function<QString()> source;
};

VersionSource &versionSource()
{
    static VersionSource instance;
    return instance;
}

// The source is copied under the lock and called outside it, so a source that itself calls
// SetVersionSource cannot deadlock. With no source set, the version record of the running
// executable is used, found through the /proc/self/exe link; this is empty when that file has no
// record.
QString currentVersionText()
{
    VersionSource &version = versionSource();
    std::function<QString()> source;
    {
        const std::lock_guard guard(version.lock);
        source = version.source;
    }
    if (source)
        return source();
    return ProgramVersion(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

} // namespace

TBaseProj::TBaseProj(QObject *owner) : TProjObj(owner) {}

void TBaseProj::SetVersionSource(std::function<QString()> source)
{
    VersionSource &version = versionSource();
    const std::lock_guard guard(version.lock);
    version.source = std::move(source);
}

void TBaseProj::Assign(const TProjObj *source)
{
    TProjObj::Assign(source);
    // The file name is not a published property, so the generic Assign does not copy it.
    if (const auto *project = qobject_cast<const TBaseProj *>(source))
        m_fileName = project->m_fileName;
}

// Builds a UTF-8 document: a declaration, then a root element named m_rootName with the version
// attribute, then the published properties, indented two spaces per level.
QByteArray TBaseProj::documentText(const QString &version) const
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    QByteArray text;
    pugi::xml_node root = document.append_child(utf8(m_rootName, text));
    root.append_attribute("version") = utf8(version, text);
    SaveToNode(root);

    struct Collector : pugi::xml_writer {
        QByteArray bytes;
        // pugixml may call the writer several times; each piece is appended in order.
        void write(const void *data, size_t size) override
        {
            bytes.append(static_cast<const char *>(data), qsizetype(size));
        }
    } collector;
    document.save(collector, "  ", pugi::format_indent, pugi::encoding_utf8);
    return collector.bytes;
}

QByteArray TBaseProj::XMLText() const
{
    return documentText(currentVersionText());
}

void TBaseProj::WriteXMLFile(const QString &fileName)
{
    const QString version = currentVersionText();
    const QByteArray text = documentText(version);

    // The document goes to a temporary file beside the target, which then replaces the target:
    // a failed write leaves the previous file as it was. Unbuffered, so that a short write (a
    // full disk, a size limit) shows in the count instead of being lost in a buffer flush.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(text) != text.size()) {
        // The reason is read before cancelWriting discards the temporary file, so the target file
        // is left untouched.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    // The version is recorded only after the commit succeeds, so a failed write keeps the version
    // of the last document read or written.
    m_version = version;
}

void TBaseProj::ReadXMLFile(const QString &fileName)
{
    ReadDocument(fileName, false);
}

void TBaseProj::ReadXMLText(const QByteArray &text)
{
    ReadDocumentText(text, false);
}

// Whitespace-only element text is kept, so that a value of blanks reads back as written.
constexpr unsigned kReadOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

void TBaseProj::ReadDocument(const QString &fileName, bool rootMustMatch)
{
    pugi::xml_document document;
    const XmlLoadResult loaded = LoadXmlFile(fileName, document, kReadOptions);
    // A file that cannot be opened or is too large gets a different message from one that is not
    // well-formed.
    if (!loaded.opened)
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, loaded.error));
    if (!loaded.wellFormed)
        throw AppError(QStringLiteral("%1: %2").arg(fileName, loaded.error));
    readParsed(document, rootMustMatch);
}

void TBaseProj::ReadDocumentText(const QByteArray &text, bool rootMustMatch)
{
    pugi::xml_document document;
    const XmlLoadResult loaded = LoadXmlText(text, document, kReadOptions);
    if (!loaded.wellFormed)
        throw AppError(QStringLiteral("Not a well-formed document: %1").arg(loaded.error));
    readParsed(document, rootMustMatch);
}

void TBaseProj::readParsed(const pugi::xml_document &document, bool rootMustMatch)
{
    const pugi::xml_node root = document.document_element();
    // The version is taken before the root check, so it is updated even when the read stops there.
    m_version = QString::fromUtf8(root.attribute("version").value());
    // Names are compared without case. On a mismatch nothing else is read and no error is raised.
    if (rootMustMatch &&
        QString::fromUtf8(root.name()).compare(m_rootName, Qt::CaseInsensitive) != 0)
        return;
    // A text that the model rejects stops the read. It is found on a scratch object first, so
    // that a rejected document leaves this one as it was instead of half read.
    if (QObject *scratch = metaObject()->newInstance(Q_ARG(QObject *, nullptr))) {
        const std::unique_ptr<QObject> owned(scratch);
        // Any throw from the trial leaves this object untouched, and the unique_ptr frees the
        // scratch object. A class with no invokable owner constructor skips the trial and is read
        // directly.
        if (auto *trial = qobject_cast<TProjObj *>(scratch))
            trial->LoadFromNode(root);
    }
    LoadFromNode(root);
}

void TBaseProj::LoadFromFile(const QString &fileName)
{
    // A read that throws leaves the file name and modified flag as they were; only a complete read
    // sets them and calls AfterLoad.
    ReadXMLFile(fileName);
    m_fileName = fileName;
    SetModified(false);
    AfterLoad();
}

void TBaseProj::SaveToFile(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    // mkpath creates every missing folder level, so a path several levels below existing folders
    // can be saved to.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    WriteXMLFile(fileName);
    // As with loading, a throwing write leaves the file name and modified flag unchanged and skips
    // AfterSave.
    m_fileName = fileName;
    SetModified(false);
    AfterSave();
}
