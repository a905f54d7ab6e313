#pragma once
// Undo and redo of what a user can lose with one click in the photo list: deleting photos (with
// their captions, descriptions and links), reordering them, and a caption change. Each command
// works on the project and tells the editor UI through a small interface.

#include <QString>
#include <QUndoCommand>
#include <memory>
#include <vector>

class TImageObj;
class TProjItem;

// What the commands need besides the project: the editor UI's photo list shown again from the
// project, and the preview images refilled.
class TPhotoListHost {
public:
    virtual ~TPhotoListHost() = default;
    virtual TProjItem &Project() = 0;
    // The editor UI's photo list, count and template preview rebuilt from the project.
    virtual void ShowPhotoList() = 0;
    // After photos were deleted: the count and preview images, as the delete command does.
    virtual void PhotosDeleted(bool previewDeleted) = 0;
    // The photos' captions and dates as the grid shows them, after they changed.
    virtual void ShowPhotoDetails() = 0;
};

// The photos of an ID list ("4-9-", `count` IDs) deleted. The first redo is the delete the editor
// UI has already shown; undo puts the photos back at their places.
class TDeletePhotosCommand final : public QUndoCommand {
public:
    TDeletePhotosCommand(TPhotoListHost &host, const QString &idList, int count);
    ~TDeletePhotosCommand() override;
    void redo() override;
    void undo() override;

private:
    struct Removed;
    TPhotoListHost &m_host;
    QString m_idList;
    int m_count;
    std::vector<Removed> m_removed; // in ascending positions
    bool m_shown = true;            // the editor UI already shows the state redo makes
};

// The photo order of an ID list; undo brings back the order before it.
class TReorderPhotosCommand final : public QUndoCommand {
public:
    // Whether the project and the editor UI are in the new order already (the user moved photos
    // in the grid) or the first redo puts them there (a sort).
    enum Shown { AlreadyShown, NotShownYet };
    // `before` and `after`: the photos' IDs in list order.
    TReorderPhotosCommand(TPhotoListHost &host, std::vector<int> before, std::vector<int> after,
                          const QString &text = QStringLiteral("Move photos"), Shown shown = AlreadyShown);
    void redo() override;
    void undo() override;

private:
    TPhotoListHost &m_host;
    std::vector<int> m_before;
    std::vector<int> m_after;
    bool m_shown = true;
};

// The texts of every photo (caption, description, link and its window) before and after a
// caption dialog; nothing to push when they are the same.
class TPhotoTexts {
public:
    explicit TPhotoTexts(const TProjItem &project);
    bool operator==(const TPhotoTexts &other) const;
    void ApplyTo(TProjItem &project) const;

private:
    struct Texts {
        int id;
        QString caption, description, url;
        int urlType;
        bool operator==(const Texts &) const = default;
    };
    std::vector<Texts> m_photos;
};

class TCaptionCommand final : public QUndoCommand {
public:
    TCaptionCommand(TPhotoListHost &host, TPhotoTexts before, TPhotoTexts after, const QString &photoName);
    void redo() override;
    void undo() override;

private:
    TPhotoListHost &m_host;
    TPhotoTexts m_before;
    TPhotoTexts m_after;
};

// The caption of the photo at `position` typed in the grid, applied and shown; null (and nothing
// changed) when there is no such photo or the caption is the same.
std::unique_ptr<QUndoCommand> MakeCaptionEdit(TPhotoListHost &host, int position, const QString &caption);

// The photos' IDs in list order.
std::vector<int> PhotoOrder(const TProjItem &project);
// Puts the listed photos in the listed order at the front; photos not listed follow in their
// order, IDs of no photo are skipped.
void ApplyPhotoOrder(TProjItem &project, const std::vector<int> &ids);
