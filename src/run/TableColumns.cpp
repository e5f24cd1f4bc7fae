#include "run/TableColumns.h"

#include "grid/Collation.h"

#include <algorithm>
#include <numeric>

namespace tabulon {

namespace {

// Keys made only of these characters differ in the collation where their
// bytes first differ, each being one collation element of its own with a
// primary weight of its own (the at sign that follows a key as well): two
// such keys that differ decide the comparison before the row texts count.
bool plainKey(std::string_view key)
{
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == ' '; });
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
    std::vector<std::string> heads(n);  // key and at sign
    std::vector<char> plain(n);
    for (std::size_t i = 0; i < n; ++i) {
        heads[i] = keys[i] + '@';
        plain[i] = plainKey(keys[i]);
    }
    return stableOrder(
        n,
        [&](std::size_t a, std::size_t b) {
            if (keys[a] == keys[b])
                return collate(texts[a], texts[b]);
            if (plain[a] && plain[b])
                return collate(heads[a], heads[b]);
            return collate(heads[a] + texts[a], heads[b] + texts[b]);
        },
        descending);
}

}  // namespace tabulon
