/*
 * Keeps pictures in one process-wide map keyed by path, and every call takes the same lock before
 * touching it.
 */
#include "HeldPictures.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex heldLock;
QHash<QString, QImage> held;

} // namespace

void HoldPicture(const QString &path, const QImage &picture)
{
    const QMutexLocker lock(&heldLock);
    // A second hold under the same path replaces the picture held before.
    held.insert(path, picture);
}

void ReleasePicture(const QString &path)
{
    const QMutexLocker lock(&heldLock);
    held.remove(path);
}

QImage HeldPicture(const QString &path)
{
    const QMutexLocker lock(&heldLock);
    return held.value(path);
}
