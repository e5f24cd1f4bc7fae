#pragma once
// Shared fixtures: a host that records what a run says, and scratch folders.

#include "export/Workbook.h"
#include "grid/Grid.h"
#include "run/RunHost.h"
#include "webstats/ProfileSource.h"

#include <map>
#include <optional>
#include <utility>

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::testing {

class RecordingHost : public RunHost {
public:
    std::vector<std::string> logLines;
    std::vector<std::string> messages;            // line by line, as the dump lists them
    std::vector<std::vector<std::string>> boxes;  // the lines of each box the window would show
    std::vector<std::string> captions;
    int gaugeMax = -1;
    int gauge = 0;
    bool resultsShown = false;

    void log(const std::string& line) override { logLines.push_back(line); }
    void message(const std::string& text) override
    {
        messages.push_back(text);
        boxes.push_back({text});
    }
    void messageLines(const std::vector<std::string>& lines) override
    {
        messages.insert(messages.end(), lines.begin(), lines.end());
        boxes.push_back(lines);
    }
    void setCaption(const std::string& caption) override { captions.push_back(caption); }
    void showGauge(int maximum) override { gaugeMax = maximum; }
    void setGauge(int value) override { gauge = value; }
    void showResults() override { resultsShown = true; }
};

// Profile pages from memory. Every request is recorded; a request whose
// page() is nothing fails as a dropped connection would.
class FakeProfileSource : public ProfileSource {
public:
    bool site = true;  // false: no site address is set
    std::vector<ProfileRequest> asked;

    virtual std::optional<std::string> page(const ProfileRequest& request) const = 0;

    bool configured() const override { return site; }
    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t, const ProfileResponse&)>& completed) override;
};

// Profile pages by game type and ID; a pair without a page fails.
class ProfilePages : public FakeProfileSource {
public:
    std::map<std::pair<std::string, std::string>, std::string> pages;  // (game type, ID) -> page text

    std::optional<std::string> page(const ProfileRequest& request) const override;
};

// A fresh, empty folder under the system's temporary folder, removed when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& path);

// The cells of row r within the column count.
std::vector<std::string> row(const Grid& grid, int r);

// A grid holding `rows` (row 0 first), as wide as the widest row.
Grid gridOf(const std::vector<std::vector<std::string>>& rows);

// A workbook cell as it reads: its text, numbers in their shortest form.
std::string shown(const book::Value& value);
// The cells of a rectangle as they read, row by row.
std::vector<std::string> shownRange(const book::Sheet& sheet, int row1, int col1, int row2, int col2);
bool hasMerge(const book::Sheet& sheet, const book::Rect& rect);

// The lines of a golden file, each "{key}" replaced by its value from `fill`.
std::vector<std::string> goldenLines(const std::filesystem::path& file,
                                     const std::map<std::string, std::string>& fill = {});
// Empty when the two lists agree; otherwise where they part, both sides line
// by line around it, so a failure reads as a diff.
std::string linesDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

}  // namespace tabulon::testing
