#include "grid/GridOps.h"

#include "common/Convert.h"
#include "grid/Collation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

namespace tabulon {

void insertColumn(Grid& grid, int c)
{
    if (c < 0 || c > grid.colCount())
        return;
    grid.setColCount(grid.colCount() + 1);
    grid.shiftColumnsRight(c);
    grid.clearColumn(c);
}

void deleteColumn(Grid& grid, int c)
{
    if (c < 0 || c >= grid.colCount())
        return;
    grid.shiftColumnsLeft(c);
    grid.setColCount(grid.colCount() - 1);
}

void deleteRow(Grid& grid, int r)
{
    if (r < 0 || r >= grid.rowCount())
        return;
    grid.shiftRowsUp(r);
    grid.setRowCount(grid.rowCount() - 1);
}

namespace {

// Appends the row's own text: every cell followed by CR LF.
void appendRowText(std::string& text, const Grid& grid, int r)
{
    std::size_t size = text.size();
    for (int col = 0; col < grid.colCount(); ++col)
        size += grid.cell(col, r).size() + 2;
    text.reserve(size);
    for (int col = 0; col < grid.colCount(); ++col) {
        text += grid.cell(col, r);
        text += "\r\n";
    }
}

std::string rowText(const Grid& grid, int r)
{
    std::string text;
    appendRowText(text, grid, r);
    return text;
}

// Writes the data rows back in the sorted order (index k: former data row
// index[k] + 1), blanks the empty cells and numbers the places.
void writeSorted(Grid& grid, std::vector<int> index, bool descending)
{
    if (descending)
        std::reverse(index.begin(), index.end());
    const int n = static_cast<int>(index.size());
    std::vector<int> order(static_cast<std::size_t>(grid.rowCount()));
    order[0] = 0;
    for (int k = 0; k < n; ++k)
        order[static_cast<std::size_t>(k + 1)] = index[static_cast<std::size_t>(k)] + 1;
    grid.permuteRows(order, true);
    for (int r = 1; r <= n; ++r)
        grid.setCell(0, r, std::to_string(r));
}

}  // namespace

void sortRows(Grid& grid, int c, bool descending)
{
    const int n = grid.rowCount() - 1;
    if (n < 1)
        return;

    // One entry per data row: the key, an at sign, then the row's text.
    // Entries compare as whole texts.
    std::vector<std::string> entries(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        std::string& entry = entries[static_cast<std::size_t>(r - 1)];
        entry = grid.cell(c, r);
        entry += '@';
        appendRowText(entry, grid, r);
    }
    std::vector<int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        return collate(entries[static_cast<std::size_t>(a)], entries[static_cast<std::size_t>(b)]) < 0;
    });
    writeSorted(grid, std::move(index), descending);
}

void sortRowsNumeric(Grid& grid, int c, bool descending)
{
    const int n = grid.rowCount() - 1;
    if (n < 1)
        return;
    std::vector<std::optional<double>> keys(static_cast<std::size_t>(n));
    std::vector<std::string> texts(static_cast<std::size_t>(n));
    for (int r = 1; r <= n; ++r) {
        keys[static_cast<std::size_t>(r - 1)] = parseDecimalComma(grid.cell(c, r));
        texts[static_cast<std::size_t>(r - 1)] = rowText(grid, r);
    }
    std::vector<int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        const auto& ka = keys[static_cast<std::size_t>(a)];
        const auto& kb = keys[static_cast<std::size_t>(b)];
        if (ka.has_value() != kb.has_value())
            return !ka.has_value();  // no number sorts lowest
        if (ka && *ka != *kb)
            return *ka < *kb;
        return collate(texts[static_cast<std::size_t>(a)], texts[static_cast<std::size_t>(b)]) < 0;
    });
    writeSorted(grid, std::move(index), descending);
}

std::string formatDecimalComma(double x, int d)
{
    const double rounded = std::nearbyint(x * 10000.0) / 10000.0;
    // As printf's "%.*f" in the C locale; the largest double takes 309
    // digits before the point.
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, d).ptr;
    std::string out(buf, end);
    for (char& ch : out)
        if (ch == '.')
            ch = ',';
    return out;
}

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3};

// The value of a fixed text to_chars wrote with `d` decimals. Up to fifteen
// digits, its digits as a whole number over the power of ten of its
// decimals: both are exact doubles, so the one rounding of the division
// gives the nearest double, as reading the text gives. Longer texts are
// read.
double fixedTextValue(std::string_view text, int d)
{
    const std::size_t digitCount = text.size() - (d > 0 ? 1 : 0);
    if (d >= 0 && d <= 3 && digitCount >= 1 && digitCount <= 15 && text[0] != '-') {
        std::uint64_t digits = 0;
        for (const char c : text)
            if (c != '.')
                digits = digits * 10 + static_cast<unsigned>(c - '0');
        return static_cast<double>(digits) / kPowersOfTen[d];
    }
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

namespace {

// to_chars(x, fixed, d) for +0 <= x < 10^6 and d of 1 to 3, where the
// rounding to d decimals is certain: x * 10^d, as computed, lies within
// half a unit of its last place (below 10^-7 there) of the exact product, so
// where it is further than 10^-6 from a half, its nearest whole number is
// the rounded figure, which `scaled` is given as a whole number. Null where
// that does not hold; to_chars writes those.
const char* fixedDigits(char* buf, double x, int d, std::uint64_t& scaledWhole)
{
    if (d < 1 || d > 3 || std::signbit(x) || !(x < 1e6))
        return nullptr;
    const double scaled = x * kPowersOfTen[d];
    const double whole = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - whole) - 0.5) < 1e-6)
        return nullptr;
    auto n = static_cast<std::uint64_t>(whole);
    scaledWhole = n;
    char digits[24];
    int count = 0;
    for (int i = 0; n > 0 || i <= d; ++i, n /= 10)
        digits[count++] = static_cast<char>('0' + n % 10);
    char* out = buf;
    for (int i = count - 1; i >= 0; --i) {
        *out++ = digits[i];
        if (i == d)
            *out++ = '.';
    }
    return out;
}

}  // namespace

std::optional<RoundedDecimal> roundDecimal(double x, int d)
{
    const double rounded = std::nearbyint(x * 10000.0) / 10000.0;
    if (!std::isfinite(rounded))
        return std::nullopt;
    char buf[400];
    RoundedDecimal out{};
    std::uint64_t scaledWhole = 0;
    const char* end = fixedDigits(buf, rounded, d, scaledWhole);
    if (end) {
        // What fixedTextValue reads back from these digits.
        out.value = static_cast<double>(scaledWhole) / kPowersOfTen[d];
    } else {
        end = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, d).ptr;
        out.value = fixedTextValue(std::string_view(buf, static_cast<std::size_t>(end - buf)), d);
    }
    // A positive number below 10^12 with at most three decimals has at most
    // fifteen digits and no exponent in its shortest form: the fixed text,
    // its trailing zeros dropped, is that form.
    if (d < 0 || d > 3 || !(out.value > 0 && out.value < 1e12)) {
        out.shortest = shortestForm(out.value);
        return out;
    }
    // The fixed text has its point d places from its end.
    auto size = static_cast<std::size_t>(end - buf);
    if (d > 0) {
        buf[size - static_cast<std::size_t>(d) - 1] = ',';
        while (buf[size - 1] == '0')
            --size;
        if (buf[size - 1] == ',')
            --size;
    }
    out.shortest.assign(buf, size);
    return out;
}

}  // namespace tabulon
