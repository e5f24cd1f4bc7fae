// Feeds arbitrary bytes to the logo's bitmap loader and checks the result
// against the bytes: the header fields as stored, every byte after the
// headers kept, and exactly the first width × height pixels turned from
// blue-green-red into red-green-blue; refused only when the bytes are no
// bitmap or hold too few pixels.

#include "logo/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_bitmap: %s\n", what);
    std::abort();
}

std::int32_t storedInt32(const std::uint8_t* at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | at[i];
    return static_cast<std::int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<tabulon::Bitmap> bitmap = tabulon::loadBitmap(std::span(data, size));

    const bool headers = size >= tabulon::kBitmapHeadersSize && data[0] == 'B' && data[1] == 'M';
    if (!headers) {
        if (bitmap)
            fail("bytes without both headers taken as a bitmap");
        return 0;
    }
    const std::int32_t width = storedInt32(data + 18);
    const std::int32_t height = storedInt32(data + 22);
    const std::size_t rest = size - tabulon::kBitmapHeadersSize;
    // Counted in 128 bits: no product of two 32-bit fields can wrap there.
    const __int128 pixels = width > 0 && height > 0 ? static_cast<__int128>(width) * height : 0;
    const bool enough = pixels * 3 <= static_cast<__int128>(rest);
    if (bitmap.has_value() != enough)
        fail(enough ? "a bitmap with enough pixels refused" : "a bitmap with too few pixels taken");
    if (!bitmap)
        return 0;

    if (bitmap->width != width || bitmap->height != height)
        fail("width or height is not the stored one");
    if (bitmap->pixels.size() != rest)
        fail("the pixel bytes are not everything after the headers");
    const std::uint8_t* in = data + tabulon::kBitmapHeadersSize;
    const std::size_t swapped = static_cast<std::size_t>(pixels) * 3;
    for (std::size_t i = 0; i < rest; ++i) {
        std::size_t from = i;
        if (i < swapped && i % 3 != 1)
            from = i % 3 == 0 ? i + 2 : i - 2;
        if (bitmap->pixels[i] != in[from])
            fail("a pixel byte is not where it belongs");
    }
    return 0;
}
