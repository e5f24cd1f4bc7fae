#pragma once
// Race result pages made to order, in the markup of the saved pages the
// program reads, so tests, examples and benchmarks need not ship real ones.

#include "reading/RaceParser.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabulon::testing {

// One entry of a race page. Texts go into the page verbatim: a nick with "&"
// must already be written "&amp;", as the site writes it.
struct GenPlayer {
    std::string id = "1";
    std::string nick = "player";
    int rankDigit = 1;                    // 1 .. 9 name a rank; 0 gives an entry without one
    std::optional<std::string> rankText;  // written after "rang" instead of the digit
    std::string position = "1";           // empty: the player left the race ("сход")
    std::string time = "01:00";
    std::string speed = "300.0";
    std::string errors = "0";
    std::string errorPct = "0";
    bool record = false;
    bool guest = false;  // "Гость": no profile, no rank, no nick
};

struct GenPage {
    std::optional<std::pair<std::string, std::string>> author;  // author, title
    std::vector<GenPlayer> players;
    bool upperCaseTags = false;  // tag names in upper case, as some browsers save pages
    bool crlf = false;
    bool bom = false;
    bool searchImageEnd = false;  // the players block ends with the search image, not a car
    std::string raceNumber = "1000000";
    int textLength = 400;  // characters of the race text
};

// The page as the browser saved it.
std::string renderRacePage(const GenPage& page);

// What the page holds for the reader: one record per registered entry in
// page order, fields as the parser gives them back.
std::vector<PlayerRecord> expectedRecords(const GenPage& page);

// Shares of entries in a random race.
struct RaceMix {
    double guests = 0.1;
    double records = 0.1;
    double leavers = 0.03;  // players who left the race
    double authorLine = 0.85;
    bool noErrors = false;  // a no-error race: every finisher typed without errors
    int minTextLength = 300;
    int maxTextLength = 900;
};

// Registered players with unique IDs and nicks: Latin and Cyrillic words
// with digits and underscores, ranks 1 .. 9.
std::vector<GenPlayer> randomRoster(std::uint32_t seed, int count);

// One race of the given entrants (page order shuffled), each with results
// that fit their rank; positions follow the speeds, leavers have none.
// Guests are added on top of the entrants according to the mix.
GenPage randomRace(std::uint32_t seed, const std::vector<GenPlayer>& entrants, const RaceMix& mix = {});

// A race of `players` entries, guests among them, drawn from a fresh roster.
GenPage randomPage(std::uint32_t seed, int players, const RaceMix& mix = {});

// A series: races whose entrants are drawn from one roster, so the same
// nicks recur from race to race, as the competitions expect.
struct SeriesPlan {
    int races = 5;
    int rosterSize = 12;
    int playersPerRace = 10;  // entries per page, guests included
    // Players who enter every race (host accounts and the like); an empty
    // ID is filled in.
    std::vector<GenPlayer> regulars;
    RaceMix mix;
    std::vector<int> noErrorRaces;  // race numbers from 1 on
};

std::vector<GenPage> randomSeries(std::uint32_t seed, const SeriesPlan& plan);

// Oddities laid over a generated series, for the checks that run two
// versions of a competition over the same pages and compare what they say:
// the cases where the order of equal keys, the reading of odd figures and
// the width of numbers decide the outcome.
struct SeriesQuirks {
    double ties = 0.0;        // share of finishers given the speed, time and errors of another finisher of the race
    int twins = 0;            // pairs of players with the same results in every race both enter
    double fastSpeeds = 0.0;  // share of finishers with a four-digit speed
    // Share of entries with a speed, time, error figure or place that is no
    // number ("12,3x", an empty speed, "1:2:3", …).
    double badNumbers = 0.0;
    double noRank = 0.0;  // share of registered entries without a rank
};

// Lays the quirks over the pages, drawing from `seed`.
void addQuirks(std::uint32_t seed, std::vector<GenPage>& pages, const SeriesQuirks& quirks);

// A profile popup page, in the markup the site answers a lookup with.
struct GenProfile {
    std::string id = "1";
    std::string nick = "player";
    std::string mode = "Обычный";
    std::optional<std::string> textTotal = "1000";  // nothing: no total line
    std::optional<std::string> mileage = "100";     // nothing: no mileage row
    std::optional<std::string> bestSpeed = "300";   // nothing: no best speed row
    bool status = false;                            // a status line above the total
    bool crlf = false;
};

std::string renderProfilePage(const GenProfile& profile);

// A popup of a player whose best speed fits the rank: mostly ordinary
// figures, `oddities` of them zero, missing, equal to a round figure many
// players share, four digits or no number.
GenProfile randomProfile(std::uint32_t seed, const std::string& id, int rankDigit, double oddities = 0.2);

// Writes dir/1<extension>, dir/2<extension>, … and creates dir as needed.
void writeSeries(const std::filesystem::path& dir, const std::vector<GenPage>& pages,
                 const std::string& extension = ".html");

// The same, leaving out the files of the races in `missing` (numbers from 1),
// as a series with a gap in its numbering.
void writeSeries(const std::filesystem::path& dir, const std::vector<GenPage>& pages, const std::string& extension,
                 const std::vector<int>& missing);

// How the site answers one profile lookup.
struct GenProfileAnswer {
    enum class Kind { Page, NotFound, Silent };
    Kind kind = Kind::Page;
    std::string page;  // the page text, for Kind::Page
};

// The answers by (game type, ID); a pair without one is not found.
using GenProfiles = std::map<std::pair<std::string, std::string>, GenProfileAnswer>;

// A generated series with its oddities, and the profile pages of its
// players.
struct OddSeries {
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

struct OddSeriesFiles {
    std::vector<GenPage> pages;
    GenProfiles profiles;            // every game type of every registered player
    std::vector<std::string> nicks;  // the registered players, in order of first entry
};

OddSeriesFiles makeOddSeries(const OddSeries& series);
// Writes the race files into `dir` (created as needed) and returns the
// first one's path.
std::filesystem::path writeOddSeries(const std::filesystem::path& dir, const OddSeries& series,
                                     const OddSeriesFiles& files);

}  // namespace tabulon::testing
