// The campaign's anchor: a libFuzzer target that hands its input to the bare general-purpose
// parser under one of our readers, and does nothing else with it. Built with the same compiler
// and sanitizers as the harnesses and run on the same inputs in the same minute, its executions
// per second are the yardstick for a harness's own. LUMIVUE_ANCHOR picks the parser:
//   xml    pugixml parsing the bytes (the project, language, catalogue and edit-script readers)
//   text   the bytes decoded as UTF-8 and split into trimmed lines (the INI reader)
//   zlib   zlib inflating what follows an 8-byte header (the Flash movie reader)
//   image  Qt's image reader decoding the bytes (the picture loader)
//   media  FFmpeg probing the bytes from memory and reading their stream parameters (the mixer)

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <pugixml.hpp>
#include <zlib.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Parser = void (*)(const uint8_t *data, size_t size);
Parser g_parser = nullptr;

void ParseXml(const uint8_t *data, size_t size)
{
    pugi::xml_document document;
    document.load_buffer(data, size);
}

void SplitText(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QStringView line : QStringView(text).split(u'\n'))
        (void)line.trimmed();
}

void Inflate(const uint8_t *data, size_t size)
{
    if (size <= 8)
        return;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return;
    stream.next_in = const_cast<Bytef *>(data + 8);
    stream.avail_in = uInt(size - 8);
    Bytef out[16384];
    int result = Z_OK;
    // As much output as our reader accepts from such an input.
    for (size_t total = 0; result == Z_OK && total < (size_t(64) << 20); total += sizeof out - stream.avail_out) {
        stream.next_out = out;
        stream.avail_out = sizeof out;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    inflateEnd(&stream);
}

void DecodeImage(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    // The picture loader's limit: 1 GiB of 32-bit pixels.
    if (!declared.isValid() || qint64(declared.width()) * declared.height() * 4 <= (qint64(1) << 30))
        (void)reader.read();
}

struct Memory {
    const uint8_t *data;
    size_t size, at;
};

int ReadMemory(void *opaque, uint8_t *buffer, int wanted)
{
    auto *memory = static_cast<Memory *>(opaque);
    const size_t count = std::min(size_t(wanted), memory->size - memory->at);
    if (count == 0)
        return AVERROR_EOF;
    std::memcpy(buffer, memory->data + memory->at, count);
    memory->at += count;
    return int(count);
}

int64_t SeekMemory(void *opaque, int64_t offset, int whence)
{
    auto *memory = static_cast<Memory *>(opaque);
    if (whence & AVSEEK_SIZE)
        return int64_t(memory->size);
    const int64_t base = (whence & 3) == SEEK_CUR ? int64_t(memory->at) : (whence & 3) == SEEK_END ? int64_t(memory->size) : 0;
    if (offset > int64_t(memory->size) - base || base + offset < 0)
        return -1;
    memory->at = size_t(base + offset);
    return int64_t(memory->at);
}

void ProbeMedia(const uint8_t *data, size_t size)
{
    Memory memory{data, size, 0};
    constexpr int kBufferSize = 4096;
    auto *buffer = static_cast<uint8_t *>(av_malloc(kBufferSize));
    AVIOContext *io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &memory, ReadMemory, nullptr, SeekMemory) : nullptr;
    AVFormatContext *format = io ? avformat_alloc_context() : nullptr;
    if (!format) {
        if (io)
            av_freep(&io->buffer);
        else
            av_free(buffer);
        avio_context_free(&io);
        return;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) == 0) {
        avformat_find_stream_info(format, nullptr);
        avformat_close_input(&format);
    } // a failed open frees the format context itself
    av_freep(&io->buffer);
    avio_context_free(&io);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char *name = std::getenv("LUMIVUE_ANCHOR");
    const struct {
        const char *name;
        Parser parser;
    } parsers[] = {{"xml", ParseXml}, {"text", SplitText}, {"zlib", Inflate}, {"image", DecodeImage}, {"media", ProbeMedia}};
    for (const auto &p : parsers)
        if (name && std::strcmp(name, p.name) == 0)
            g_parser = p.parser;
    if (!g_parser)
        std::abort();
    av_log_set_level(AV_LOG_QUIET);
    QImageReader::setAllocationLimit(1024); // MB, the picture loader's limit
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_parser(data, size);
    return 0;
}
