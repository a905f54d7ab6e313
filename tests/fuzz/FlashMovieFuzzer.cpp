// libFuzzer harness: any bytes as a Flash movie, read, given a new stage size, written back
// (compressed or not, as it was read) and read again.

#include "FuzzSupport.h"
#include "platform/AppError.h"
#include "publish/SWFStreamReader.h"

#include <QBuffer>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader gets its own copy of the input, read from the start through a QBuffer.
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    TSWFStreamReader movie;
    // An AppError here only means the bytes are not a movie the reader takes, so the input is
    // dropped and not reported.
    try {
        movie.LoadFromStream(input);
    } catch (const AppError &) {
        return 0;
    }
    if (!movie.Valid)
        return 0;
    // Bytes 8 and 9 set the new stage size when there are at least ten bytes; a byte 8 of 10 gives
    // a width of 370. Shorter inputs get 640 x 480.
    const int width = size > 9 ? data[8] * 37 : 640, height = size > 9 ? data[9] * 29 : 480;
    QByteArray written;
    try {
        movie.SetWidth(width);
        movie.SetHeight(height);
        QBuffer output(&written);
        output.open(QIODevice::WriteOnly);
        movie.SaveToStream(output);
    } catch (const AppError &) {
        return 0;
    }
    QBuffer reread(&written);
    reread.open(QIODevice::ReadOnly);
    TSWFStreamReader copy;
    // A movie that saved must load again, and the abort makes libFuzzer keep the input.
    try {
        copy.LoadFromStream(reread);
    } catch (const AppError &error) {
        std::fprintf(stderr, "a written movie does not read back: %s\n", error.what());
        std::abort();
    }
    // Only the compression flag and the tag body are compared, because the size was changed on
    // purpose.
    if (!copy.Valid || copy.Compressed != movie.Compressed || copy.Body != movie.Body) {
        std::fprintf(stderr, "a written movie reads back differently\n");
        std::abort();
    }
    return 0;
}
