#include "run/TableColumns.h"

#include "grid/Collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace tabulon {

namespace {

// Keys made only of these characters differ in the collation where their
// bytes first differ, each being one collation element of its own with a
// primary weight of its own (the at sign that follows a key as well): two
// such keys that differ decide the comparison before the row texts count,
// by the order of the two characters where they part.
constexpr std::string_view kPlainCharacters = " -,@0123456789";

// The places of the plain characters in the collation's order (1 and on),
// 0 for any other byte.
const std::array<std::uint8_t, 256>& plainRanks()
{
    static const std::array<std::uint8_t, 256> ranks = [] {
        std::string order(kPlainCharacters);
        std::sort(order.begin(), order.end(), [](const char& a, const char& b) {
            return collate(std::string_view(&a, 1), std::string_view(&b, 1)) < 0;
        });
        std::array<std::uint8_t, 256> r{};
        for (std::size_t i = 0; i < order.size(); ++i)
            r[static_cast<unsigned char>(order[i])] = static_cast<std::uint8_t>(i + 1);
        return r;
    }();
    return ranks;
}

bool plainKey(std::string_view key, const std::array<std::uint8_t, 256>& ranks)
{
    return std::all_of(key.begin(), key.end(),
                       [&](char c) { return c != '@' && ranks[static_cast<unsigned char>(c)] != 0; });
}

// A plain key of up to fifteen characters with its at sign as one number:
// the places of its characters, a hexadecimal digit each from the highest,
// then zeros. Two keys' numbers compare as collate(a + "@", b + "@") does:
// neither text is the start of the other, so they part at a character both
// have, and equal numbers are equal keys. 0 for a longer key.
static_assert(kPlainCharacters.size() < 16);
std::uint64_t packedKey(std::string_view key, const std::array<std::uint8_t, 256>& ranks)
{
    if (key.size() > 15)
        return 0;
    std::uint64_t packed = 0;
    int shift = 60;
    for (const char c : key) {
        packed |= std::uint64_t{ranks[static_cast<unsigned char>(c)]} << shift;
        shift -= 4;
    }
    return packed | std::uint64_t{ranks['@']} << shift;
}

// collate(a + "@", b + "@") for two plain keys that differ.
int comparePlain(std::string_view a, std::string_view b, const std::array<std::uint8_t, 256>& ranks)
{
    for (std::size_t i = 0;; ++i) {
        const char ca = i < a.size() ? a[i] : '@';
        const char cb = i < b.size() ? b[i] : '@';
        if (ca != cb)
            return ranks[static_cast<unsigned char>(ca)] < ranks[static_cast<unsigned char>(cb)] ? -1 : 1;
        if (i >= a.size() || i >= b.size())
            return 0;
    }
}

// The row texts of a sort, each built the first time a comparison needs it.
class LazyTexts {
public:
    LazyTexts(std::size_t n, const std::function<std::string(std::size_t)>& rowText) : texts_(n), rowText_(rowText) {}

    const std::string& operator[](std::size_t i)
    {
        std::optional<std::string>& text = texts_[i];
        if (!text)
            text = rowText_(i);
        return *text;
    }

private:
    std::vector<std::optional<std::string>> texts_;
    const std::function<std::string(std::size_t)>& rowText_;
};

template <typename Compare>
std::vector<std::size_t> stableOrder(std::size_t n, Compare&& compare, bool descending)
{
    std::vector<std::size_t> index(n);
    std::iota(index.begin(), index.end(), std::size_t{0});
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
    if (descending)
        std::reverse(index.begin(), index.end());
    return index;
}

}  // namespace

std::vector<std::size_t> orderRows(std::size_t n, const std::function<int(std::size_t, std::size_t)>& compareKeys,
                                   const std::function<std::string(std::size_t)>& rowText, bool descending)
{
    LazyTexts texts(n, rowText);
    return stableOrder(
        n,
        [&](std::size_t a, std::size_t b) {
            if (const int byKeys = compareKeys(a, b); byKeys != 0)
                return byKeys;
            return collate(texts[a], texts[b]);
        },
        descending);
}

std::vector<std::size_t> orderRowsByText(const std::vector<std::string>& keys,
                                         const std::function<std::string(std::size_t)>& rowText, bool descending)
{
    const std::size_t n = keys.size();
    LazyTexts texts(n, rowText);
    const auto& ranks = plainRanks();
    std::vector<char> plain(n);
    std::vector<std::uint64_t> packed(n);
    for (std::size_t i = 0; i < n; ++i) {
        plain[i] = plainKey(keys[i], ranks);
        packed[i] = plain[i] ? packedKey(keys[i], ranks) : 0;
    }
    return stableOrder(
        n,
        [&](std::size_t a, std::size_t b) {
            if (packed[a] != 0 && packed[b] != 0) {
                if (packed[a] != packed[b])
                    return packed[a] < packed[b] ? -1 : 1;
                return collate(texts[a], texts[b]);
            }
            if (keys[a] == keys[b])
                return collate(texts[a], texts[b]);
            if (plain[a] && plain[b])
                if (const int byKeys = comparePlain(keys[a], keys[b], ranks); byKeys != 0)
                    return byKeys;
            return collate(keys[a] + '@' + texts[a], keys[b] + '@' + texts[b]);
        },
        descending);
}

}  // namespace tabulon
