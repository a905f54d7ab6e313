#include "VersionRecordReader.h"

#include "VersionRecord.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// The record in `data`, searched from the start; nothing when no whole record is there.
std::optional<std::array<uint16_t, 4>> FindRecord(std::string_view data)
{
    const std::string_view marker(LUMIVUE_VERSION_MARKER, LUMIVUE_VERSION_MARKER_SIZE);
    const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
    // The marker text also appears in this reader's own constants; only an occurrence followed by
    // the closing marker is the record.
    for (auto at = std::search(data.begin(), data.end(), searcher); at != data.end();
         at = std::search(at + 1, data.end(), searcher)) {
        const size_t offset = size_t(at - data.begin());
        if (data.size() - offset < LUMIVUE_VERSION_RECORD_SIZE)
            break;
        LumivueVersionRecord record;
        std::memcpy(&record, data.data() + offset, sizeof record);
        if (std::memcmp(record.closing, LUMIVUE_VERSION_CLOSING, LUMIVUE_VERSION_CLOSING_SIZE) != 0)
            continue;
        return std::array<uint16_t, 4>{record.number[0], record.number[1], record.number[2],
                                       record.number[3]};
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<uint16_t, 4>> ReadVersionRecord(const QString &path)
{
    // Read in pieces rather than mapped, so a file replaced or cut short meanwhile cannot fault.
    // Consecutive pieces overlap by less than a record, so a record across a border is whole in
    // the second one.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    constexpr qint64 kPiece = 1 << 20;
    constexpr qint64 kOverlap = LUMIVUE_VERSION_RECORD_SIZE - 1;
    QByteArray piece;
    for (;;) {
        const QByteArray more = file.read(kPiece);
        if (more.isEmpty())
            return std::nullopt;
        piece = piece.right(kOverlap) + more;
        if (auto record = FindRecord(std::string_view(piece.constData(), size_t(piece.size()))))
            return record;
    }
}
