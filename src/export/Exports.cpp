/*
 * Turns a run's results into .xlsx files or in-memory workbooks, and manages the cache folder for
 * files that are only opened. The save functions build a workbook, write it to the target and hand
 * back an ExportResult, while the build functions return the workbook and let a layout's exception
 * through. Framed layouts draw through an ExportFrame; Blitz and Pentathlon go without one.
 * freshOpenPath and removeStaleOpenFiles share cacheFolder and one naming pattern, so a change to
 * the names made by the first must be matched in isOpenFileName, or old files stop being
 * recognised.
 */
#include "export/Exports.h"

#include "export/Layouts.h"
#include "export/PentathlonTable.h"
#include "export/XlsxWriter.h"
#include "run/RunInput.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <vector>

namespace tabulon {

namespace {

ExportResult failed(std::string why)
{
    ExportResult result;
    result.ok = false;
    result.error = std::move(why);
    return result;
}

// Only the sheet the workbook opens on loses its gridlines. What the file's
// limits cut goes to the progress log.
bool saveWithoutGridlines(book::Workbook& workbook, const std::filesystem::path& target, RunHost& host,
                          std::string& why)
{
    workbook.sheet(1).setDisplayGridlines(false);
    FileError error;
    std::vector<std::string> notes;
    const bool saved = saveXlsx(workbook, target, &error, &notes);
    // The notes are logged before the result is looked at, so they reach the log even when the
    // save fails.
    for (const std::string& note : notes)
        host.log(note);
    if (saved)
        return true;
    why = error.message;
    return false;
}

// A host for a workbook built only to be looked at: nothing reaches the
// run's log, its gauge or its buttons.
class QuietHost final : public RunHost {
public:
    void log(const std::string&) override {}
    void message(const std::string&) override {}
    void setCaption(const std::string&) override {}
};

// The first variable that is set and not empty decides, in the order below on every platform; an
// empty one counts as unset. Making and cleaning files both go through here, so they look in the
// same folder as long as the environment stays the same.
std::filesystem::path cacheFolder()
{
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::u8path(xdg) / "Tabulon";
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return std::filesystem::u8path(local) / "Tabulon" / "cache";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::u8path(home) / ".cache" / "Tabulon";
    return std::filesystem::temp_directory_path() / "Tabulon";
}

}  // namespace

ExportResult saveFramedWorkbook(WorkbookLayout layout, const RunState& state, const RunInput& input, RunHost& host,
                                const std::filesystem::path& target)
{
    exporting::ExportFrame frame(host);
    try {
        // A layout reports failure by throwing; the exception becomes the result's error, and
        // nothing has been written to the target by then.
        layout(frame, state, input);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    std::string why;
    if (!saveWithoutGridlines(frame.workbook(), target, host, why))
        return failed(why);
    // Reached only once the file is saved, since finish marks the export as complete.
    frame.finish();
    return {};
}

std::unique_ptr<book::Workbook> buildFramedWorkbook(WorkbookLayout layout, const RunState& state, const RunInput& input)
{
    // Declared before the frame, which is given a reference to it, so that it is destroyed after
    // the frame.
    QuietHost quiet;
    exporting::ExportFrame frame(quiet);
    layout(frame, state, input);
    return frame.releaseWorkbook();
}

std::unique_ptr<book::Workbook> buildBlitz(const RunState& state, const RunInput& input)
{
    auto workbook = std::make_unique<book::Workbook>();
    writeBlitzWorkbook(*workbook, state, exporting::Sites{input.site, input.statsSite}, state.forumLink);
    return workbook;
}

std::unique_ptr<book::Workbook> buildPentathlon(const RunState& state, const RunInput&)
{
    // A line of the file leaves out the empty cells it begins with, so its
    // first cell is the row's first text.
    auto workbook = std::make_unique<book::Workbook>();
    book::Sheet& sheet = workbook->sheet(1);
    const Grid& grid = state.results;
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Counts sheet columns from the row's first text onwards; empty cells after that still
        // take a column. A row of "", "", "A", "", "B" puts A in column 1 and B in column 3. An
        // entirely empty row writes nothing but keeps its row number.
        int col = 0;
        for (int c = 0; c < grid.colCount(); ++c) {
            const std::string& text = grid.cell(c, r);
            if (col == 0 && text.empty())
                continue;
            ++col;
            if (!text.empty())
                sheet.cell(r + 1, col).setValue(text);
        }
    }
    return workbook;
}

std::filesystem::path freshOpenPath(std::string_view stem)
{
    const std::filesystem::path folder = cacheFolder();
    std::error_code ec;
    // Failure is not reported here: the error code keeps this call from throwing, and the path is
    // returned either way.
    std::filesystem::create_directories(folder, ec);

    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    // Gives 19 characters for a four-digit year, within the buffer. The shape has to agree with
    // the stamp pattern in isOpenFileName.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const std::string base = std::string(stem) + "-" + stamp;
    std::filesystem::path path = folder / std::filesystem::u8path(base + ".xlsx");
    // The first file of a second has no number and the next ones get -2, -3 and so on. An error
    // from exists reads as "not there" and ends the search. The name is only looked up, not
    // reserved; it becomes taken when the caller writes the file.
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / std::filesystem::u8path(base + "-" + std::to_string(n) + ".xlsx");
    return path;
}

ExportResult saveBlitzWorkbook(const RunState& state, const RunInput& input, const std::string& forumLink,
                               RunHost& host, const std::filesystem::path& target)
{
    book::Workbook workbook;
    try {
        writeBlitzWorkbook(workbook, state, exporting::Sites{input.site, input.statsSite}, forumLink);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
    std::string why;
    if (!saveWithoutGridlines(workbook, target, host, why))
        return failed(why);
    return {};
}

// The first export of a program instance takes the run's forum link.
ExportResult saveBlitz(const RunState& state, const RunInput& input, RunHost& host, const std::filesystem::path& target)
{
    return saveBlitzWorkbook(state, input, state.forumLink, host, target);
}

ExportResult savePentathlon(const RunState& state, const RunInput&, RunHost&, const std::filesystem::path& target)
{
    FileError error;
    if (!savePentathlonTable(state.results, target, &error))
        return failed(error.message);
    return {};
}

namespace {

// "<competition>-YYYY-MM-DD_HH-MM-SS[-N].xlsx", as freshOpenPath names them.
bool isOpenFileName(std::string_view name, const std::vector<std::string_view>& stems)
{
    constexpr std::string_view extension = ".xlsx";
    // Here d stands for any digit, and every other character must match itself.
    constexpr std::string_view stamp = "dddd-dd-dd_dd-dd-dd";
    // The size test also turns down a name that is nothing but the extension.
    if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension)
        return false;
    name.remove_suffix(extension.size());
    const auto digits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (const std::string_view stem : stems) {
        // The length test comes first because it guards the indexing that follows, both here and
        // in the stamp loop. A mismatch moves on to the next stem, so one stem may be the
        // beginning of another.
        if (name.size() < stem.size() + 1 + stamp.size() || name.substr(0, stem.size()) != stem ||
            name[stem.size()] != '-')
            continue;
        std::string_view rest = name.substr(stem.size() + 1);
        bool shaped = true;
        for (std::size_t i = 0; i < stamp.size(); ++i)
            shaped = shaped && (stamp[i] == 'd' ? digits(rest.substr(i, 1)) : rest[i] == stamp[i]);
        if (!shaped)
            continue;
        rest.remove_prefix(stamp.size());
        // After the stamp there may be nothing, or a dash with at least one digit. With the stem
        // "Blitz", "Blitz-2024-05-01_10-20-30-2" leaves "-2" and passes; a lone "-" fails because
        // digits rejects empty text.
        if (rest.empty() || (rest[0] == '-' && digits(rest.substr(1))))
            return true;
    }
    return false;
}

}  // namespace

int removeStaleOpenFiles(const std::vector<std::string_view>& stems, std::chrono::seconds maxAge)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A folder that does not exist yet comes back as an error too, which simply means there is
    // nothing to remove.
    fs::directory_iterator it(cacheFolder(), ec);
    if (ec)
        return 0;
    // Taken from the file clock so that it can be subtracted from last_write_time directly.
    const auto now = fs::file_time_type::clock::now();
    int removed = 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry& entry = *it;
        // is_regular_file follows symbolic links, so links need their own test to be left alone.
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec) ||
            !isOpenFileName(entry.path().filename().string(), stems))
            continue;
        const auto written = entry.last_write_time(ec);
        // A file exactly maxAge old stays, and so does one whose time cannot be read.
        if (ec || now - written <= maxAge)
            continue;
        // A file that cannot be removed is left out of the count and the loop carries on with the
        // rest.
        if (fs::remove(entry.path(), ec))
            ++removed;
    }
    return removed;
}

}  // namespace tabulon
