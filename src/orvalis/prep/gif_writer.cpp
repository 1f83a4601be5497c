// GIF output through giflib, with the colour reduction it needs.
#include "orvalis/prep/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace orv {

namespace {

// A shift of 16 gives red, 8 gives green and 0 gives blue of a 0xRRGGBB value.
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// The fixed palette: 8 levels of red and green, 4 of blue.
uint32_t FixedColor(int index) {
    // The index bits are rrrgggbb. Index 255 gives r=7, g=7, b=3, which is white (0xFFFFFF); index
    // 0 is black.
    const int r = (index >> 5) & 7, g = (index >> 2) & 7, b = index & 3;
    return static_cast<uint32_t>((r * 255 / 7) << 16 | (g * 255 / 7) << 8 | (b * 255 / 3));
}

int FixedIndex(int r, int g, int b) {
    // Rounds each channel to the nearest level. For r=128: (896+127)/255 = 4, and level 4 maps
    // back to 4*255/7 = 145.
    const int ri = (r * 7 + 127) / 255, gi = (g * 7 + 127) / 255, bi = (b * 3 + 127) / 255;
    return ri << 5 | gi << 2 | bi;
}

// Floyd–Steinberg: each pixel's rounding error goes 7/16 to the right, 3/16 below left, 5/16 below
// and 1/16 below right.
IndexedImage Dithered(const RgbImage& image) {
    IndexedImage out;
    for (int i = 0; i < 256; ++i) out.palette.push_back(FixedColor(i));
    out.indexes.resize(image.pixels.size());
    const size_t w = static_cast<size_t>(image.width);
    // The error of the current and the next row, per channel, in 1/16.
    std::vector<std::array<int, 3>> cur(w + 2), next(w + 2);
    for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
        // The row below starts empty; after the swap at the row's end, cur holds what this row
        // pushed down.
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
        for (size_t x = 0; x < w; ++x) {
            const uint32_t p = image.pixels[y * w + x];
            std::array<int, 3> want{};
            for (int c = 0; c < 3; ++c)
                want[static_cast<size_t>(c)] = std::clamp(Channel(p, 16 - 8 * c) + cur[x + 1][static_cast<size_t>(c)] / 16, 0, 255);
            const int index = FixedIndex(want[0], want[1], want[2]);
            out.indexes[y * w + x] = static_cast<uint8_t>(index);
            const uint32_t got = out.palette[static_cast<size_t>(index)];
            for (size_t c = 0; c < 3; ++c) {
                const int err = want[c] - Channel(got, 16 - 8 * static_cast<int>(c));
                cur[x + 2][c] += err * 7;
                next[x][c] += err * 3;
                next[x + 1][c] += err * 5;
                next[x + 2][c] += err;
            }
        }
        std::swap(cur, next);
    }
    return out;
}

}  // namespace

// Gives palette indexes in order of first appearance. The 257th distinct colour drops the exact
// mapping and dithers the whole picture to the fixed palette.
IndexedImage QuantizeTo256(const RgbImage& image) {
    IndexedImage out;
    std::unordered_map<uint32_t, uint8_t> index;
    out.indexes.reserve(image.pixels.size());
    for (uint32_t p : image.pixels) {
        auto it = index.find(p);
        if (it == index.end()) {
            if (out.palette.size() == 256) return Dithered(image);
            it = index.emplace(p, static_cast<uint8_t>(out.palette.size())).first;
            out.palette.push_back(p);
        }
        out.indexes.push_back(it->second);
    }
    // An empty picture still gets a one-entry palette (white), so the colour map is never empty.
    if (out.palette.empty()) out.palette.push_back(0xFFFFFF);
    return out;
}

void WriteGif(const std::string& path, const RgbImage& image) {
    // 65535 is the largest size GIF's 16-bit fields can hold. The pixel count must equal width ×
    // height exactly.
    if (image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        throw std::runtime_error("cannot write " + path + ": the picture has no valid size");
    const IndexedImage ix = QuantizeTo256(image);
    // The smallest bit depth that holds the palette, at least 1. For example, 3 colours need 2
    // bits and a map of 4 entries.
    int bits = 1;
    while ((1u << bits) < ix.palette.size()) ++bits;
    const int mapSize = 1 << bits;
    struct MapFree {
        void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
    };
    std::unique_ptr<ColorMapObject, MapFree> map(GifMakeMapObject(mapSize, nullptr));
    if (!map) throw std::runtime_error("cannot write " + path + ": out of memory");
    for (int i = 0; i < mapSize; ++i) {
        // Map slots past the palette are black; no pixel index points at them.
        const uint32_t c = static_cast<size_t>(i) < ix.palette.size() ? ix.palette[static_cast<size_t>(i)] : 0;
        map->Colors[i] = GifColorType{static_cast<GifByteType>(Channel(c, 16)), static_cast<GifByteType>(Channel(c, 8)),
                                      static_cast<GifByteType>(Channel(c, 0))};
    }
    int error = 0;
    // Opened here so the file gets the usual permissions; giflib closes the descriptor.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    GifFileType* gif = EGifOpenFileHandle(fd, &error);
    // When giflib could not open the file, the descriptor is closed here.
    if (!gif) {
        ::close(fd);
        throw std::runtime_error("cannot write " + path + ": " + GifErrorString(error));
    }
    // Reads the error code before EGifCloseFile frees g, then throws. The close's own error is
    // ignored.
    auto fail = [&](GifFileType* g) {
        const int code = g->Error;
        EGifCloseFile(g, &error);
        throw std::runtime_error("cannot write " + path + ": " + GifErrorString(code));
    };
    if (EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map.get()) == GIF_ERROR) fail(gif);
    if (EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_ERROR) fail(gif);
    // Each row is copied into a GifPixelType buffer because EGifPutLine takes a non-const pointer.
    std::vector<GifPixelType> line(static_cast<size_t>(image.width));
    for (int y = 0; y < image.height; ++y) {
        const auto* row = ix.indexes.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
        std::copy(row, row + image.width, line.begin());
        if (EGifPutLine(gif, line.data(), image.width) == GIF_ERROR) fail(gif);
    }
    // EGifCloseFile writes the file's end and frees gif, so a failure is reported from its own
    // error code.
    if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error("cannot write " + path + ": " + GifErrorString(error));
}

}  // namespace orv
