#include "UDataDef.h"

#include <QUrl>

namespace {

// The item classes that a list can make from an element's name.
const bool itemClassesRegistered = [] {
    RegisterProjClass(&TImageObj::staticMetaObject);
    RegisterProjClass(&TAudio::staticMetaObject);
    return true;
}();

} // namespace

TProjItem::TProjItem(QObject *owner) : TBaseProj(owner)
{
    SetRootName(QStringLiteral("Plexo"));
}

void TProjItem::Assign(const TProjObj *source)
{
    TBaseProj::Assign(source);
    if (const auto *project = qobject_cast<const TProjItem *>(source); project && project != this) {
        m_OutputPath = project->m_OutputPath;
        m_OutputKind = project->m_OutputKind;
    }
}

void TProjItem::ReadXMLFile(const QString &fileName)
{
    ReadDocument(fileName, true);
}

void TProjItem::ReadXMLText(const QByteArray &text)
{
    ReadDocumentText(text, true);
}

void TProjItem::LoadFromNode(pugi::xml_node node)
{
    // A document that does not name them never chose them: an earlier project's choice to share
    // more, or where its gallery went, does not carry over into it, as other values missing from
    // a document do.
    m_Seting.SetPhotoDetails(false);
    m_Seting.SetAllowDownload(false);
    m_Seting.SetUploadTarget(QString());
    TBaseProj::LoadFromNode(node);
}

void TSeting::SetUploadTarget(const QString &value)
{
    const QUrl address(value);
    Store(m_UploadTarget, address.password().isEmpty() ? value : address.toString(QUrl::RemovePassword));
}
