/*
 * Support code for the tests: scratch folders on disk, profile answers from memory, grids built
 * from literals, and workbook cells and golden files turned into comparable text. A fetch runs
 * through the request list and asks the virtual page() for each text, which ProfilePages looks up
 * in its map. goldenLines reads through readFile and yields the same kind of line list that
 * linesDiff compares.
 */
#include "TestHelpers.h"

#include <algorithm>
#include <cstdio>

#include <fstream>
#include <random>
#include <sstream>

namespace tabulon::testing {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::random_device rd;
    // create_directory returns false when the folder already exists, so a taken number leads to
    // another draw. Other failures throw, which ends the loop.
    for (;;) {
        path_ = fs::temp_directory_path() / ("tabulon-test-" + std::to_string(rd()));
        if (fs::create_directory(path_))
            break;
    }
}

TempDir::~TempDir()
{
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. Owner
    // rights come back first, on the top folder only, because a test may have taken them away and
    // removal needs them.
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path TempDir::write(const std::string& name, const std::string& bytes) const
{
    const fs::path p = path_ / fs::u8path(name);
    fs::create_directories(p.parent_path());
    // Binary mode keeps line endings exactly as given on every platform.
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<ProfileResponse>
FakeProfileSource::fetch(const std::vector<ProfileRequest>& requests,
                         const std::function<void(std::size_t, const ProfileResponse&)>& completed)
{
    std::vector<ProfileResponse> out;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        asked.push_back(requests[i]);
        ProfileResponse r;
        if (auto text = page(requests[i])) {
            r.ok = true;
            r.pageText = std::move(*text);
        } else {
            r.reason = "нет страницы";
            r.error = "no page";
        }
        // The callback must run before the move below, which would leave r without its texts.
        completed(i, r);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<std::string> ProfilePages::page(const ProfileRequest& request) const
{
    const auto it = pages.find({request.gameType, request.id});
    if (it == pages.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> row(const Grid& grid, int r)
{
    std::vector<std::string> out;
    for (int c = 0; c < grid.colCount(); ++c)
        out.push_back(grid.cell(c, r));
    return out;
}

Grid gridOf(const std::vector<std::vector<std::string>>& rows)
{
    // Starting at 1 gives an empty list one column. With rows {"a"} and {"b", "c"} the grid is two
    // wide and cell (1, 0) is left unset.
    std::size_t cols = 1;
    for (const auto& r : rows)
        cols = std::max(cols, r.size());
    Grid grid(static_cast<int>(cols), static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return grid;
}

std::string shown(const book::Value& value)
{
    if (value.kind != book::Value::Kind::Number)
        return value.text;
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. The longest result,
    // such as -1.23456789012345e-308, has 22 characters and fits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", value.number);
    return buffer;
}

std::vector<std::string> shownRange(const book::Sheet& sheet, int row1, int col1, int row2, int col2)
{
    std::vector<std::string> out;
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            out.push_back(shown(sheet.value(r, c)));
    return out;
}

bool hasMerge(const book::Sheet& sheet, const book::Rect& rect)
{
    return std::find(sheet.merges().begin(), sheet.merges().end(), rect) != sheet.merges().end();
}

std::vector<std::string> goldenLines(const std::filesystem::path& file, const std::map<std::string, std::string>& fill)
{
    std::vector<std::string> lines;
    std::string text = readFile(file);
    std::size_t from = 0;
    // A final newline adds no empty line: "a\n" gives one line, "a\n\n" gives two.
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        // The search resumes behind the inserted value, so a value containing its own "{key}"
        // cannot loop forever. Keys apply in map order.
        for (const auto& [key, value] : fill)
            for (std::size_t at = line.find("{" + key + "}"); at != std::string::npos;
                 at = line.find("{" + key + "}", at + value.size()))
                line.replace(at, key.size() + 2, value);
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

std::string linesDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
        ++first;
    if (first == expected.size() && first == actual.size())
        return {};
    std::string diff = "first difference at line " + std::to_string(first + 1) + " (expected " +
                       std::to_string(expected.size()) + " lines, got " + std::to_string(actual.size()) + ")\n";
    // Two matching lines lead in as context. With first = 5 the loop covers indexes 3 to 8, fewer
    // if both lists end sooner.
    const std::size_t from = first < 2 ? 0 : first - 2;
    const std::size_t to = std::max(expected.size(), actual.size());
    for (std::size_t i = from; i < to && i < first + 4; ++i) {
        const bool haveE = i < expected.size(), haveA = i < actual.size();
        if (haveE && haveA && expected[i] == actual[i]) {
            diff += "  " + expected[i] + "\n";
            continue;
        }
        if (haveE)
            diff += "- " + expected[i] + "\n";
        if (haveA)
            diff += "+ " + actual[i] + "\n";
    }
    return diff;
}

}  // namespace tabulon::testing
