// The SVG sources of the program's images, compiled in from Src/res/images.
#pragma once

#include <cstddef>
#include <span>

struct TEmbeddedImage {
    int Id;
    const unsigned char* Data;
    std::size_t Size;
};

std::span<const TEmbeddedImage> EmbeddedImages();
