/*
 * Implements the undo commands of the photo list over TPhotoListHost. Delete keeps its own copies
 * of the removed photos with their positions, reorder switches between two ID orders, and a
 * caption edit switches between two snapshots of every photo's texts. Each redo or undo changes
 * the project first and then asks the host to show it again.
 */
#include "UPhotoUndo.h"

#include "UPhotoList.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Assign fills a fresh object, so the command keeps a photo of its own, apart from the one in the
// project.
std::unique_ptr<TImageObj> copyOf(const TImageObj &photo)
{
    auto copy = std::make_unique<TImageObj>();
    copy->Assign(&photo);
    return copy;
}

QString photosText(int count)
{
    return count == 1 ? QStringLiteral("Delete 1 photo") : QStringLiteral("Delete %1 photos").arg(count);
}

} // namespace

std::vector<int> PhotoOrder(const TProjItem &project)
{
    std::vector<int> ids;
    for (int i = 0; i < project.Images()->Count(); ++i)
        ids.push_back(project.Images()->Items(i)->ID());
    return ids;
}

void ApplyPhotoOrder(TProjItem &project, const std::vector<int> &ids)
{
    TImageObjList *images = project.Images();
    // `target` is the next slot to fill, and each search starts there, so a placed photo never
    // moves again; e.g. photos 5,7,9 with ids {9,5}: 9 moves from 2 to 0 (9,5,7), 5 is found at 1
    // and stays. An unknown or repeated ID finds nothing and leaves `target` alone.
    int target = 0;
    for (const int id : ids) {
        for (int from = target; from < images->Count(); ++from) {
            if (images->Items(from)->ID() != id)
                continue;
            if (from != target)
                images->Move(from, target);
            ++target;
            break;
        }
    }
}

struct TDeletePhotosCommand::Removed {
    int position;
    std::unique_ptr<TImageObj> photo;
};

TDeletePhotosCommand::TDeletePhotosCommand(TPhotoListHost &host, const QString &idList, int count)
    : m_host(host), m_idList(idList), m_count(count)
{
    // The whole list is read first: a malformed one raises before anything is recorded.
    QString rest = idList;
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(TakeNumberBeforeDash(rest));
    const TImageObjList *images = host.Project().Images();
    // Positions are taken in list order, so m_removed ascends; IDs in the list that name no photo,
    // or repeat, add nothing, and the undo text counts only what was found.
    for (int i = 0; i < images->Count(); ++i) {
        const TImageObj *photo = images->Items(i);
        if (std::find(ids.begin(), ids.end(), photo->ID()) != ids.end())
            m_removed.push_back({i, copyOf(*photo)});
    }
    setText(photosText(int(m_removed.size())));
}

TDeletePhotosCommand::~TDeletePhotosCommand() = default;

void TDeletePhotosCommand::redo()
{
    const bool previewDeleted = DeletePhotos(m_host.Project(), m_idList, m_count);
    m_host.PhotosDeleted(previewDeleted);
    // The delete itself runs on every redo, the first one included; only the list rebuild is
    // skipped while the editor UI shows it already.
    if (!m_shown)
        m_host.ShowPhotoList();
    m_shown = false;
}

void TDeletePhotosCommand::undo()
{
    TProjItem &project = m_host.Project();
    TImageObjList *images = project.Images();
    // Inserting in ascending order makes each stored position valid again; e.g. B and D taken from
    // A,B,C,D,E leave A,C,E, then B at 1 and D at 3 restore it. The copy keeps the stored photo
    // for the next redo and undo.
    for (const Removed &removed : m_removed)
        images->Insert(std::min(removed.position, images->Count()), copyOf(*removed.photo));
    if (!m_removed.empty())
        RewritePreviewImages(project, m_removed.front().position);
    m_host.ShowPhotoList();
}

TReorderPhotosCommand::TReorderPhotosCommand(TPhotoListHost &host, std::vector<int> before,
                                             std::vector<int> after, const QString &text, Shown shown)
    : QUndoCommand(text), m_host(host), m_before(std::move(before)), m_after(std::move(after)),
      m_shown(shown == AlreadyShown)
{
}

void TReorderPhotosCommand::redo()
{
    // Like the delete, the first redo of a move made in the grid changes nothing.
    if (m_shown) {
        m_shown = false;
        return;
    }
    ApplyPhotoOrder(m_host.Project(), m_after);
    m_host.ShowPhotoList();
}

void TReorderPhotosCommand::undo()
{
    ApplyPhotoOrder(m_host.Project(), m_before);
    m_host.ShowPhotoList();
}

TPhotoTexts::TPhotoTexts(const TProjItem &project)
{
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj *photo = project.Images()->Items(i);
        m_photos.push_back({photo->ID(), photo->Caption(), photo->Description(), photo->URL(), int(photo->URLType())});
    }
}

bool TPhotoTexts::operator==(const TPhotoTexts &other) const
{
    return m_photos == other.m_photos;
}

void TPhotoTexts::ApplyTo(TProjItem &project) const
{
    for (const Texts &texts : m_photos) {
        // A photo deleted since the snapshot is skipped.
        if (TImageObj *photo = FindPhotoById(project, texts.id)) {
            photo->SetCaption(texts.caption);
            photo->SetDescription(texts.description);
            photo->SetURL(texts.url);
            photo->SetURLType(TWindowType(texts.urlType));
        }
    }
}

TCaptionCommand::TCaptionCommand(TPhotoListHost &host, TPhotoTexts before, TPhotoTexts after,
                                 const QString &photoName)
    : QUndoCommand(QStringLiteral("Caption of %1").arg(photoName)), m_host(host),
      m_before(std::move(before)), m_after(std::move(after))
{
}

void TCaptionCommand::redo()
{
    m_after.ApplyTo(m_host.Project());
    m_host.ShowPhotoDetails();
}

void TCaptionCommand::undo()
{
    m_before.ApplyTo(m_host.Project());
    m_host.ShowPhotoDetails();
}

std::unique_ptr<QUndoCommand> MakeCaptionEdit(TPhotoListHost &host, int position, const QString &caption)
{
    TImageObj *photo = PhotoAt(host.Project(), position);
    if (!photo || photo->Caption() == caption)
        return nullptr;
    // The snapshot is taken before the caption is set, so the two snapshots differ by this caption
    // only; the command's first redo applies the same texts again.
    TPhotoTexts before(host.Project());
    photo->SetCaption(caption);
    return std::make_unique<TCaptionCommand>(host, std::move(before), TPhotoTexts(host.Project()),
                                             QFileInfo(photo->SrcFile()).fileName());
}
