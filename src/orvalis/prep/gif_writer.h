// Writing an RGB picture as a GIF file of at most 256 colours (giflib). A picture with at
// most 256 distinct colours keeps them exactly; any other is reduced to a fixed 8×8×4
// palette with Floyd–Steinberg error diffusion.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
};

// The palette index of every pixel and the palette used.
struct IndexedImage {
    std::vector<uint32_t> palette;  // at most 256 entries
    std::vector<uint8_t> indexes;
};

IndexedImage QuantizeTo256(const RgbImage& image);

// Throws std::runtime_error with the file name when the file cannot be written.
void WriteGif(const std::string& path, const RgbImage& image);

}  // namespace orv
