/*
 * Locates the gallery movie and a bundle of named files appended to the program file, and decodes
 * that bundle. SelfImage maps the program's own bytes read-only. Locate splits those bytes by one
 * of two layouts into the movie and the bundle that ends before the movie's part. ReadBundle turns
 * the bundle into entries with checked names, whose data views point into the bundle or the movie.
 * Every view stays valid only while the SelfImage that mapped the bytes is alive.
 */
#include "AttachedMovie.h"

#include "GalleryBundleFormat.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attached {

namespace {

// /proc is missing in a bare chroot; the kernel also passes the path the program was started by.
std::vector<std::string> SelfCandidates(const char *argv0)
{
    // Paths are tried in this order and the first one that maps wins; getauxval returns 0 when
    // AT_EXECFN is absent, which skips it.
    std::vector<std::string> paths{"/proc/self/exe"};
    if (const auto *started = reinterpret_cast<const char *>(getauxval(AT_EXECFN)))
        paths.emplace_back(started);
    if (argv0 && *argv0)
        paths.emplace_back(argv0);
    return paths;
}

// Accepts only relative paths in which every slash-separated part is non-empty and not . or ..;
// "img/a.jpg" passes, while "a//b", "a/" and "../x" fail, so an entry name cannot lead out of the
// folder it is placed under.
bool IsSafeName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The `<=` lets the part after the last slash be checked; after that part, start passes the
    // size and the loop ends.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

SelfImage::SelfImage(const char *argv0)
{
    for (const std::string &path : SelfCandidates(argv0)) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // Only a non-empty regular file is mapped; closing the descriptor afterwards leaves the
        // mapping valid.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            void *mapped = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                Data = static_cast<const char *>(mapped);
                Size = size_t(info.st_size);
                FilePath = path;
            }
        }
        close(fd);
        // A later candidate is tried only when this one did not map.
        if (Data)
            return;
    }
}

SelfImage::~SelfImage()
{
    if (Data)
        munmap(const_cast<char *>(Data), Size);
}

uint32_t LittleEndian32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

uint32_t BigEndian32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

bool Locate(std::string_view self, Layout layout, Attachment &found)
{
    // Where the movie starts and where the bundle's footer ends.
    size_t movieStart = 0, movieLength = 0, bundleEnd = 0;
    if (layout == Layout::Program) {
        // Program layout: the magic number and then the movie length, both little-endian, with the
        // movie just before them. For example, a size of 1000 with length 200 gives movieStart 792
        // and bundleEnd 792.
        if (self.size() < 8 || LittleEndian32(self, self.size() - 8) != 0xFA123456u)
            return false;
        movieLength = LittleEndian32(self, self.size() - 4);
        if (movieLength > self.size() - 8)
            return false;
        movieStart = self.size() - 8 - movieLength;
        bundleEnd = movieStart;
    } else {
        // Screen-saver layout: the last four bytes give the offset of a big-endian movie length,
        // and the movie must run from just after it up to those last four bytes. For example, size
        // 1000 with block 700 needs length 292, so the movie spans 704 to 995 and bundleEnd is
        // 700.
        if (self.size() < 8)
            return false;
        const size_t block = LittleEndian32(self, self.size() - 4);
        if (block > self.size() - 8)
            return false;
        movieLength = BigEndian32(self, block);
        if (movieLength != self.size() - 8 - block)
            return false;
        movieStart = block + 4;
        bundleEnd = block;
    }
    using namespace gallery_bundle;
    // Both layouts expect the bundle footer to end at bundleEnd, with the magic at its start and
    // the bundle length in its last four bytes; the bundle is the bundleLength bytes before the
    // footer. Each comparison comes before the matching subtraction, so none can wrap.
    if (bundleEnd < FooterSize || LittleEndian32(self, bundleEnd - FooterSize) != BundleMagic)
        return false;
    const size_t bundleLength = LittleEndian32(self, bundleEnd - 4);
    if (bundleLength > bundleEnd - FooterSize)
        return false;
    found.Bundle = self.substr(bundleEnd - FooterSize - bundleLength, bundleLength);
    found.Movie = self.substr(movieStart, movieLength);
    return true;
}

bool ReadBundle(std::string_view bundle, std::string_view movie, std::vector<BundleEntry> &entries)
{
    entries.clear();
    size_t at = 0;
    // Each read compares against what is left, bundle.size() - at, which cannot wrap because at
    // never passes the bundle size.
    const auto number = [&](size_t &out) {
        if (bundle.size() - at < 4)
            return false;
        out = LittleEndian32(bundle, at);
        at += 4;
        return true;
    };
    // Reads a 4-byte length and the bytes it counts, or a range of the movie.
    const auto field = [&](std::string_view &out, bool mayBeInMovie) {
        size_t length = 0, offset = 0;
        if (!number(length))
            return false;
        // The mark in place of a length means the data is a range of the movie given by offset and
        // length. The offset is checked first, so the subtraction after it cannot wrap.
        if (mayBeInMovie && length == gallery_bundle::MovieRangeMark) {
            if (!number(offset) || !number(length) || offset > movie.size() || movie.size() - offset < length)
                return false;
            out = movie.substr(offset, length);
            return true;
        }
        if (bundle.size() - at < length)
            return false;
        out = bundle.substr(at, length);
        at += length;
        return true;
    };
    // Entries run back to back up to the bundle's end. An empty bundle gives no entries and true;
    // a truncated or unsafe entry returns false and leaves the entries read before it in the
    // vector.
    while (at < bundle.size()) {
        BundleEntry entry;
        if (!field(entry.Name, false) || !IsSafeName(entry.Name) || !field(entry.Data, true))
            return false;
        entries.push_back(entry);
    }
    return true;
}

bool IsGalleryFile(const BundleEntry &entry)
{
    // Names starting with a dot are left out. front() needs a non-empty name, which IsSafeName
    // ensures for every entry ReadBundle returns.
    return entry.Name.front() != '.';
}

} // namespace attached
