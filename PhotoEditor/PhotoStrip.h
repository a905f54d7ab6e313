#pragma once
// The strip of photo thumbnails along the bottom of the editor. Thumbnails are read on worker
// threads, so a long list never holds up the window.

#include <QListWidget>

class TPhotoStrip final : public QListWidget {
    Q_OBJECT
public:
    explicit TPhotoStrip(QWidget *parent = nullptr);

    // Replaces the strip's photos: `pictures` are the files shown, `names` their captions.
    void SetPhotos(const QStringList &pictures, const QStringList &names);
    void AddPhoto(const QString &picture, const QString &name);
    // Shows `picture` for the photo at `row` (after a save), marked as saved.
    void ShowSaved(int row, const QString &picture);
    // Marks the photo at `row` as one that could not be opened.
    void ShowFailed(int row);

private:
    void LoadThumbnail(int row, const QString &picture);
    void ThumbnailLoaded(int row, quint64 request, const QImage &image);

    quint64 m_requests = 0; // a thumbnail arriving for an older request is dropped
};
