#include "logo/Bitmap.h"

#include <utility>

namespace tabulon {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

std::int32_t readInt32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    const std::uint32_t v = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                            std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

}  // namespace

std::optional<Bitmap> loadBitmap(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    if (bytes.size() < kBitmapHeadersSize)
        return std::nullopt;

    Bitmap bitmap;
    bitmap.width = readInt32(bytes, kFileHeaderSize + 4);
    bitmap.height = readInt32(bytes, kFileHeaderSize + 8);
    bitmap.pixels.assign(bytes.begin() + kBitmapHeadersSize, bytes.end());

    const std::int64_t count = bitmap.width > 0 && bitmap.height > 0 ? std::int64_t(bitmap.width) * bitmap.height : 0;
    if (count > std::int64_t(bitmap.pixels.size() / 3))
        return std::nullopt;
    for (std::int64_t i = 0; i < count; ++i)
        std::swap(bitmap.pixels[std::size_t(i) * 3], bitmap.pixels[std::size_t(i) * 3 + 2]);
    return bitmap;
}

}  // namespace tabulon
