/*
 * Builds the new order of a project's photos for a sort key and wraps the change as an undo
 * command. Each photo becomes an entry holding its ID, its file name and a time text. The entries
 * are stably sorted, either by natural name order or by time, and their IDs are read back in that
 * order. The command is made only when that order differs from the current one.
 */
#include "PhotoSorting.h"

#include "UPhotoUndo.h"
#include "project/UDataDef.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace {

struct SortEntry {
    int id;
    QString name;
    QString time; // "yyyy-MM-ddTHH:mm:ss", empty for a file that is gone
};

// Compares names as people read them: runs of digits by their value ("img2" before "img10"),
// the rest without regard to case.
int compareNames(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            // Leading zeros do not count; then the longer run is the larger number.
            const auto value = [](QStringView digits) {
                qsizetype zeros = 0;
                // At least one digit is kept, so "000" becomes "0" and "007" becomes "7". Values
                // of equal length then compare digit by digit, and "img02" ties with "img2" on the
                // number, so the comparison moves on.
                while (zeros + 1 < digits.size() && digits[zeros] == u'0')
                    ++zeros;
                return digits.sliced(zeros);
            };
            const QStringView valueA = value(QStringView(a).sliced(i, endA - i));
            const QStringView valueB = value(QStringView(b).sliced(j, endB - j));
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size() ? -1 : 1;
            if (const int order = valueA.compare(valueB); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        // Other characters, or a digit against a non-digit, compare one at a time without regard
        // to case.
        if (const int order = QString(a[i]).compare(QString(b[j]), Qt::CaseInsensitive); order != 0)
            return order;
        ++i;
        ++j;
    }
    // When all compared characters are equal, the name with text left over sorts after the other,
    // so "img" comes before "img1"; the result is 0 when both end together.
    return (a.size() - i > 0) - (b.size() - j > 0);
}

QString fileTime(const QString &path)
{
    const QFileInfo info(path);
    // Empty when the file is gone, which the time sort puts last.
    return info.exists() ? info.lastModified().toString(Qt::ISODate) : QString();
}

} // namespace

std::optional<PhotoSortKey> PhotoSortKeyNamed(const QString &name)
{
    if (name == QLatin1String("taken"))
        return PhotoSortKey::DateTaken;
    if (name == QLatin1String("name"))
        return PhotoSortKey::Name;
    if (name == QLatin1String("filedate"))
        return PhotoSortKey::FileDate;
    return std::nullopt;
}

QString PhotoSortText(PhotoSortKey key)
{
    switch (key) {
    case PhotoSortKey::DateTaken: return QStringLiteral("Sort by date taken");
    case PhotoSortKey::Name: return QStringLiteral("Sort by name");
    // FileDate, and any value outside the three, reaches the last return.
    case PhotoSortKey::FileDate: break;
    }
    return QStringLiteral("Sort by file date");
}

std::vector<int> SortedPhotoOrder(const TProjItem &project, PhotoSortKey key)
{
    std::vector<SortEntry> entries;
    const TImageObjList &images = *project.Images();
    for (int i = 0; i < images.Count(); ++i) {
        const TImageObj &photo = *images.Items(i);
        SortEntry entry{photo.ID(), QFileInfo(photo.SrcFile()).fileName(), QString()};
        // Only the time sorts read a time. A date-taken sort falls back to the file time for a
        // photo that has no date yet.
        if (key == PhotoSortKey::DateTaken && !photo.DateTaken().isEmpty())
            entry.time = photo.DateTaken();
        else if (key != PhotoSortKey::Name)
            entry.time = fileTime(photo.SrcFile());
        entries.push_back(std::move(entry));
    }
    if (key == PhotoSortKey::Name) {
        std::stable_sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
            return compareNames(a.name, b.name) < 0;
        });
    } else {
        // The texts sort as the times do; an empty one (a missing file) goes last.
        std::stable_sort(entries.begin(), entries.end(), [](const SortEntry &a, const SortEntry &b) {
            // Two empty times compare equal, so missing files keep their list order among
            // themselves.
            if (a.time.isEmpty() || b.time.isEmpty())
                return !a.time.isEmpty() && b.time.isEmpty();
            return a.time < b.time;
        });
    }
    std::vector<int> ids;
    for (const SortEntry &entry : entries)
        ids.push_back(entry.id);
    return ids;
}

std::unique_ptr<QUndoCommand> MakeSortCommand(TPhotoListHost &host, PhotoSortKey key)
{
    std::vector<int> before = PhotoOrder(host.Project());
    std::vector<int> after = SortedPhotoOrder(host.Project(), key);
    // Null means no undo step is pushed for a sort that would move nothing.
    if (after == before)
        return nullptr;
    return std::make_unique<TReorderPhotosCommand>(host, std::move(before), std::move(after), PhotoSortText(key),
                                                   TReorderPhotosCommand::NotShownYet);
}
