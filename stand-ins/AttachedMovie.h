#pragma once
// What a gallery program or screen saver carries behind its own code: the gallery bundle
// (GalleryBundleFormat.h) and the movie, found from the trailer at the end of the file.
// Plain C++ and the C library only: the hosts run on computers with nothing else installed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace attached {

// The two file layouts. A program is host, bundle, movie, 0xFA123456 and the movie's length
// (both little-endian). A screen saver is host, bundle, the movie's length (big-endian), the
// movie, and the offset of that length (little-endian).
enum class Layout { Program, ScreenSaver };

// The running program's own file, mapped read-only for the life of the object.
class SelfImage {
public:
    // `argv0` is the last resort when neither /proc nor the auxiliary vector name the file.
    explicit SelfImage(const char *argv0);
    ~SelfImage();
    SelfImage(const SelfImage &) = delete;
    SelfImage &operator=(const SelfImage &) = delete;

    std::string_view Bytes() const { return {Data, Size}; }
    // The path it was read from ("" when none could be opened).
    const std::string &Path() const { return FilePath; }

private:
    const char *Data = nullptr;
    size_t Size = 0;
    std::string FilePath;
};

struct Attachment {
    std::string_view Bundle; // the entries, without the footer
    std::string_view Movie;
};

// Finds bundle and movie in a host file's bytes; false when the trailers do not fit.
bool Locate(std::string_view self, Layout layout, Attachment &found);

struct BundleEntry {
    std::string_view Name;
    std::string_view Data;
};

// Splits the bundle into its entries, whose data lie in the bundle or in `movie`; false when an
// entry runs past the end of either or has a name that could leave the gallery folder
// (absolute, empty parts, "." or "..").
bool ReadBundle(std::string_view bundle, std::string_view movie, std::vector<BundleEntry> &entries);

// True for the entries that belong to the web gallery folder (not the host's own ones).
bool IsGalleryFile(const BundleEntry &entry);

uint32_t LittleEndian32(std::string_view bytes, size_t at);
uint32_t BigEndian32(std::string_view bytes, size_t at);

} // namespace attached
