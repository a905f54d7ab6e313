/*
 * Byte-level I/O helpers. Reads and writes either complete or raise AppError, naming the device
 * through DeviceName. CopyBytes first tries the kernel's copy_file_range between two open files,
 * then falls back to a buffered read/write loop. CopyBetweenFiles leaves both Qt positions where
 * the buffered loop would, so callers see the same result either way. The last four functions
 * encode and decode fixed-width 32-bit values in both byte orders.
 */
#include "publish/StreamIO.h"

#include "platform/AppError.h"

#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Large enough that copying runs at the disk's pace, small enough to stay in cache.
constexpr qint64 CopyChunk = 1 << 20;

} // namespace

QString DeviceName(const QIODevice &device)
{
    if (!device.objectName().isEmpty())
        return device.objectName();
    if (auto file = qobject_cast<const QFileDevice *>(&device))
        return file->fileName();
    return QStringLiteral("memory");
}

void WriteAll(QIODevice &device, const char *bytes, qint64 count)
{
    while (count > 0) {
        // A device may take only part of the bytes, so the loop advances by what was taken. A
        // result of 0 or -1 raises instead of spinning.
        const qint64 written = device.write(bytes, count);
        if (written <= 0)
            throw AppError(QStringLiteral("Cannot write %1: %2").arg(DeviceName(device), device.errorString()));
        bytes += written;
        count -= written;
    }
}

QByteArray ReadExactly(QIODevice &device, qint64 count)
{
    // read returns at most count bytes, fewer at the end of the data or on an error; both cases
    // raise.
    QByteArray bytes = device.read(count);
    if (bytes.size() != count)
        throw AppError(QStringLiteral("Unexpected end of %1").arg(DeviceName(device)));
    return bytes;
}

namespace {

// Between two files the kernel copies without a round trip through our buffers. Answers false,
// having copied nothing, where the file systems do not support it.
bool CopyBetweenFiles(QIODevice &source, QIODevice &target, qint64 count)
{
    auto in = qobject_cast<QFileDevice *>(&source);
    auto out = qobject_cast<QFileDevice *>(&target);
    // Flushing the target first writes out bytes Qt still buffers, so the kernel copy at
    // out->pos() lands after them.
    if (!in || !out || in->handle() < 0 || out->handle() < 0 || !out->flush())
        return false;
    // Explicit offsets go to copy_file_range, so the descriptors' own offsets are left alone; the
    // seeks at the end move Qt's positions instead.
    loff_t inAt = in->pos();
    loff_t outAt = out->pos();
    const qint64 total = count;
    while (count > 0) {
        const ssize_t copied = copy_file_range(in->handle(), &inAt, out->handle(), &outAt,
                                               static_cast<size_t>(std::min<qint64>(count, 1 << 30)), 0);
        // Only a failure on the very first call counts as unsupported and falls back, because
        // nothing has been copied yet. A failure after partial progress raises instead.
        if (copied < 0 && count == total && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return false;
        if (copied < 0)
            throw AppError(QStringLiteral("Cannot copy %1 to %2: %3")
                               .arg(DeviceName(source), DeviceName(target), QString::fromLocal8Bit(strerror(errno))));
        // Zero bytes copied means the source ended before count bytes.
        if (copied == 0)
            throw AppError(QStringLiteral("Unexpected end of %1").arg(DeviceName(source)));
        count -= copied;
    }
    // Moves Qt's positions past the copied range, as a buffered copy would.
    if (!in->seek(inAt))
        throw AppError(QStringLiteral("Cannot copy %1 to %2: %3").arg(DeviceName(source), DeviceName(target), in->errorString()));
    if (!out->seek(outAt))
        throw AppError(QStringLiteral("Cannot copy %1 to %2: %3").arg(DeviceName(source), DeviceName(target), out->errorString()));
    return true;
}

} // namespace

void CopyBytes(QIODevice &source, QIODevice &target, qint64 count)
{
    // A count of 0 skips the kernel path, and the loop below does not run.
    if (count > 0 && CopyBetweenFiles(source, target, count))
        return;
    // The buffer holds at most 1 MiB, and less for short copies: copying 300 bytes allocates 300.
    std::vector<char> buffer(static_cast<size_t>(std::min(count, CopyChunk)));
    while (count > 0) {
        const qint64 want = std::min<qint64>(count, static_cast<qint64>(buffer.size()));
        const qint64 got = source.read(buffer.data(), want);
        if (got <= 0)
            throw AppError(QStringLiteral("Unexpected end of %1").arg(DeviceName(source)));
        WriteAll(target, buffer.data(), got);
        count -= got;
    }
}

void RaiseTooLarge(const QString &path)
{
    throw AppError(QStringLiteral("%1 would reach 4 GiB, more than a gallery file can address").arg(path));
}

// Most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
void PutUInt32BE(char *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(value >> (24 - 8 * i));
}

// Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
void PutUInt32LE(char *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(value >> (8 * i));
}

// Each byte is cast to uint8_t so that a char with its high bit set is not sign-extended into the
// upper bits.
uint32_t GetUInt32BE(const char *in)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(in[i]);
    return value;
}

// Reads from the last byte down, so the shifts mirror GetUInt32BE: the bytes 04 03 02 01 give
// 0x01020304.
uint32_t GetUInt32LE(const char *in)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[i]);
    return value;
}
