#pragma once
// Runs a competition twice over the same race files and profile pages: as it
// was (tabulon::reference) and as it is (the registry's run), and tells where
// the two part. What is compared is everything a user or a later step sees:
// the dump files as tabulon-cli --dump writes them, every message box, caption
// and call on the host, the player selection offered, the profile pages asked
// for, the state the exports read, and how the run ended.

#include "PageGenerator.h"

#include "run/RunInput.h"
#include "webstats/ProfileSource.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::testing {

// The registry names of the competitions both sides run.
const std::vector<std::string>& guardedCompetitions();

// How the site answers one profile lookup.
struct ProfileAnswer {
    enum class Kind { Page, NotFound, Silent };
    Kind kind = Kind::Page;
    std::string page;  // the page text, for Kind::Page
};

using ProfileAnswers = std::map<std::pair<std::string, std::string>, ProfileAnswer>;  // (game type, ID)

// The profile pages of a run: an answer per (game type, ID); a pair without
// one is not found.
class AnsweringProfileSource : public ProfileSource {
public:
    AnsweringProfileSource(const ProfileAnswers& answers, bool configured) : answers_(answers), configured_(configured)
    {
    }

    bool configured() const override { return configured_; }
    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t, const ProfileResponse&)>& completed) override;

    std::vector<ProfileRequest> asked;

private:
    const ProfileAnswers& answers_;
    bool configured_;
};

// One run as both sides get it.
struct GuardRun {
    std::string competition;  // registry name
    RunInput input;
    ProfileAnswers profiles;
    enum class Site { Served, NoAddress, NoSource };
    Site site = Site::Served;
    // The organiser's choice in the player selection: unticked, then ticked.
    std::vector<std::string> untick;
    std::vector<std::string> tick;
};

// What one side said and left, part by part, each part a text of lines.
using RunOutcome = std::vector<std::pair<std::string, std::string>>;

RunOutcome runReference(const GuardRun& run);
RunOutcome runCurrent(const GuardRun& run);

// Empty when both are the same; otherwise each part that differs, with
// where it parts.
std::string outcomeDifference(const RunOutcome& reference, const RunOutcome& current);

// A generated series with the oddities the guard needs.
struct GuardSeries {
    std::uint32_t seed = 1;
    SeriesPlan plan;
    SeriesQuirks quirks;
    std::vector<int> missingRaces;  // race files left out (numbers from 1)
    std::vector<int> emptyRaces;    // race files with no entry
    std::vector<int> notUtf8Races;  // race files in Windows-1251
    std::string extension = ".html";
    double profileOddities = 0.2;  // popups with a figure missing, zero, shared, four digits or no number
    double profilesNotFound = 0.15;
    double profilesSilent = 0.0;
};

// The pages and profile answers of a guard series.
struct GuardSeriesFiles {
    std::vector<GenPage> pages;
    ProfileAnswers profiles;
    std::vector<std::string> nicks;  // the registered players, in order of first entry
};

GuardSeriesFiles makeGuardSeries(const GuardSeries& series);
// Writes the race files into `dir` (created as needed) and returns the
// first one's path.
std::filesystem::path writeGuardSeries(const std::filesystem::path& dir, const GuardSeries& series,
                                       const GuardSeriesFiles& files);

}  // namespace tabulon::testing
