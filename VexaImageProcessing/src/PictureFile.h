#pragma once
// Reading one picture file: its upright size from the header first, then its pixels, decoded
// at a reduced scale where the format allows it (JPEG: 1/8 to 8/8 in the DCT; a PNG too large to
// decode whole: averaged row by row). EXIF orientation
// is applied, so callers only ever see the picture upright.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <string>

class CJpegDecoder;
class QBuffer;
class QImageReader;

class CPictureFile {
public:
    // Reads the whole file at once, so a file that changes afterwards does not matter; only a
    // regular file is read. A file that cannot be read is logged with the system's reason.
    explicit CPictureFile(const QString &path);
    ~CPictureFile();

    CPictureFile(const CPictureFile &) = delete;
    CPictureFile &operator=(const CPictureFile &) = delete;

    // The upright size the file declares; empty when the file is unusable or does not tell.
    QSize Size() const { return m_size; }

    // Decodes the picture upright (a failure is logged with its reason), as Format_RGB32 when opaque, else Format_ARGB32; no smaller
    // than atLeast (upright) on either axis unless the picture itself is. Null on failure:
    // unreadable, corrupt or truncated data (also rows a BMP lacks), more than 1 GiB of pixels,
    // or, with atLeast given, more than kMaxFullDecodePixels in a format that cannot be decoded
    // at a reduced size (anything but JPEG and non-interlaced PNG). Call once.
    QImage Read(QSize atLeast = QSize());

private:
    QImage Decode(QSize atLeast);

    QString m_path;
    bool m_read = false; // the file was read: a failure from now on is the decoder's
    std::string m_why;   // why decoding failed, when known before the decoders' own word
    QByteArray m_bytes; // the file's content
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<CJpegDecoder> m_jpeg;
    std::unique_ptr<QImageReader> m_reader;
    QSize m_size;
};
