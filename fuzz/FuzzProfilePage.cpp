// Feeds arbitrary bytes through the figures taken from a profile popup page,
// the way a fetched body reaches them, and checks each figure against a
// plain model that counts characters in a UTF-32 copy of the page.

#include "common/Utf8.h"
#include "reading/PageText.h"
#include "webstats/ProfileSource.h"

#include "support/TextCodes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view page, std::string_view expected, std::string_view actual)
{
    std::fprintf(stderr, "fuzz_profile_page: %s\n  page %zu bytes\n  expected \"%.*s\"\n  actual   \"%.*s\"\n", what,
                 page.size(), static_cast<int>(expected.size()), expected.data(), static_cast<int>(actual.size()),
                 actual.data());
    std::abort();
}

// The value `offset` characters after the start of the first `marker`, up
// to the first `end` from there; nothing when the marker or the end is
// missing.
std::optional<std::string> modelCut(const std::u32string& page, std::u32string_view marker, std::size_t offset,
                                    std::u32string_view end)
{
    const std::size_t at = page.find(marker);
    if (at == std::u32string::npos)
        return std::nullopt;
    const std::size_t from = at + offset < page.size() ? at + offset : page.size();
    const std::size_t stop = page.find(end, from);
    if (stop == std::u32string::npos)
        return std::nullopt;
    return tabulon::testing::fromU32(std::u32string_view(page).substr(from, stop - from));
}

// Group 1 of the lazy pattern: the leftmost match starts at the first
// opening text, since any later one would end at the same closing text.
std::optional<std::string> modelTextTotal(std::string_view page)
{
    constexpr std::string_view open = "max-width:400px;\">";
    constexpr std::string_view close = " текст";
    const std::size_t at = page.find(open);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t from = at + open.size();
    const std::size_t stop = page.find(close, from);
    if (stop == std::string_view::npos)
        return std::nullopt;
    return std::string(page.substr(from, stop - from));
}

void checkPage(std::string_view page)
{
    const std::u32string wide = tabulon::testing::toU32(page);

    const auto mileage = modelCut(wide, U"<th>Пробег:</th>", 22, U" т");
    const std::string withSpace = tabulon::extractMileage(page, true);
    const std::string withoutSpace = tabulon::extractMileage(page, false);
    const std::string expectedWith = mileage ? *mileage + " " : std::string();
    const std::string expectedWithout = mileage ? *mileage : std::string();
    if (withSpace != expectedWith)
        fail("mileage with the space", page, expectedWith, withSpace);
    if (withoutSpace != expectedWithout)
        fail("mileage without the space", page, expectedWithout, withoutSpace);

    const auto speed = modelCut(wide, U"<th>Лучшая скорость:</th>", 31, U" з");
    const std::string bestSpeed = tabulon::extractBestSpeed(page);
    if (bestSpeed != speed.value_or(std::string()))
        fail("best speed", page, speed.value_or(std::string()), bestSpeed);

    const auto total = modelTextTotal(page);
    const auto textTotal = tabulon::extractTextTotal(page);
    if (total.has_value() != textTotal.has_value())
        fail("text total found or not", page, total ? "found" : "none", textTotal ? "found" : "none");
    if (total && *total != *textTotal)
        fail("text total", page, *total, *textTotal);

    // The figures go into grid cells and exported files, which take UTF-8 only.
    if (!tabulon::utf8::isValid(withSpace) || !tabulon::utf8::isValid(bestSpeed) ||
        (textTotal && !tabulon::utf8::isValid(*textTotal)))
        fail("a figure is not UTF-8", page, "", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // As a fetched body reaches the figures: decoded and line-normalised.
    checkPage(tabulon::pageTextFromBytes(bytes));

    // Callers may hand the figures any UTF-8 text, not only a page buffer.
    if (tabulon::utf8::isValid(bytes)) {
        checkPage(bytes);
    } else {
        // Never a page text, but nothing may read outside it either.
        tabulon::extractMileage(bytes, true);
        tabulon::extractBestSpeed(bytes);
        tabulon::extractTextTotal(bytes);
    }
    return 0;
}
