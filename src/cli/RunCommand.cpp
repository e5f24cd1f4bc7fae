#include "cli/CliArgs.h"
#include "cli/Command.h"
#include "cli/Dump.h"
#include "cli/Progress.h"
#include "cli/Standings.h"

#include "common/Convert.h"
#include "common/FileIo.h"
#include "registry/Competition.h"
#include "run/PlayerSelection.h"
#include "run/RaceFiles.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "webstats/HttpProfileSource.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include <unistd.h>

namespace tabulon::cli {

namespace {

// The site's profile pages, with the progress line following each fetch's
// finished requests.
class ProgressProfileSource : public ProfileSource {
public:
    ProgressProfileSource(ProfileSource& source, ProgressLine& progress) : source_(source), progress_(progress) {}

    bool configured() const override { return source_.configured(); }

    std::vector<ProfileResponse>
    fetch(const std::vector<ProfileRequest>& requests,
          const std::function<void(std::size_t index, const ProfileResponse& response)>& completed) override
    {
        const std::size_t total = requests.size();
        std::size_t done = 0;
        fetching_ = true;
        progress_.show(profilesFetchedText(done, total));
        auto responses = source_.fetch(requests, [&](std::size_t index, const ProfileResponse& response) {
            progress_.show(profilesFetchedText(++done, total));
            if (completed)
                completed(index, response);
        });
        fetching_ = false;
        return responses;
    }

    void cancel() override
    {
        ProfileSource::cancel();
        source_.cancel();
    }

    // The run moves its gauge as requests finish; the line counts them here.
    bool fetching() const { return fetching_; }

private:
    ProfileSource& source_;
    ProgressLine& progress_;
    bool fetching_ = false;
};

// Answers the run from the command line: messages and captions are
// collected for the dump and echoed to stderr; the gauge becomes the
// progress line.
class CliHost : public RunHost {
public:
    std::vector<std::string> logLines;
    std::vector<std::string> messages;

    CliHost(std::string site, int parallel, const RunInput& input, ProgressLine& progress)
        : http_(std::move(site), parallel), profiles_(http_, progress), progress_(progress), exclude_(input.exclude),
          include_(input.include)
    {
    }

    ProfileSource* profiles() override { return &profiles_; }

    // The defaults, then --exclude and --include in that order.
    void selectPlayers(PlayerSelection& selection) override
    {
        progress_.clear();
        for (const auto& nick : exclude_)
            if (!selection.setTicked(nick, false))
                std::cerr << "tabulon-cli run: --exclude " << nick << ": no such player\n";
        for (const auto& nick : include_)
            if (!selection.setTicked(nick, true))
                std::cerr << "tabulon-cli run: --include " << nick << ": no such player\n";
    }

    void log(const std::string& line) override { logLines.push_back(line); }
    void message(const std::string& text) override
    {
        messages.push_back(text);
        progress_.clear();
        std::cerr << text << "\n";
    }
    void setCaption(const std::string&) override {}

    // The gauge counts races while the series is read; during lookups it
    // follows finished requests, which the profile source counts itself.
    // Lookup phases reset it to 0 before they begin, which is no race read.
    void showGauge(int maximum) override { gaugeMaximum_ = maximum; }
    void setGauge(int value) override
    {
        if (value > 0 && !profiles_.fetching())
            progress_.show(racesReadText(value, gaugeMaximum_));
    }
    void hideGauge() override { progress_.clear(); }

private:
    HttpProfileSource http_;
    ProgressProfileSource profiles_;
    ProgressLine& progress_;
    int gaugeMaximum_ = 0;
    std::vector<std::string> exclude_;
    std::vector<std::string> include_;
};

// Why `target` must not be written: it is one of the series' race files or
// the settings file, or something that is not a regular file (a device, a
// pipe, a socket, a folder) where a file would replace it. Empty when it may
// be written.
std::string clashOf(const std::filesystem::path& target, const RaceFiles& files, int races,
                    const std::optional<std::filesystem::path>& settingsFile)
{
    if (const std::string reason = nonRegularTargetReason(target); reason == "это папка")
        return pathText(target) + ": это папка, файл не будет записан";
    else if (!reason.empty())
        return pathText(target) + ": " + reason + ", он не будет перезаписан";
    if (const int race = files.raceOf(target, races))
        return pathText(target) + ": это файл заезда " + std::to_string(race) + ", он не будет перезаписан";
    if (settingsFile && isSameFile(target, *settingsFile))
        return pathText(target) + ": это файл настроек, он не будет перезаписан";
    return std::string();
}

// Checks -o, --json and the --dump files against the files the run reads and
// against what is not a regular file, before anything is read or written. Returns the usage error, or an empty text.
std::string outputClash(const RunArguments& args, const RunInput& input, int races)
{
    namespace fs = std::filesystem;
    const RaceFiles files(input.firstRaceFile);
    std::optional<fs::path> settingsFile;
    if (args.settingsFile)
        settingsFile = fs::u8path(*args.settingsFile);
    if (args.output)
        if (auto clash = clashOf(fs::u8path(*args.output), files, races, settingsFile); !clash.empty())
            return "-o " + clash;
    if (args.json)
        if (auto clash = clashOf(fs::u8path(*args.json), files, races, settingsFile); !clash.empty())
            return "--json " + clash;
    if (args.dumpDir)
        for (const char* name : kDumpFiles)
            if (auto clash = clashOf(fs::u8path(*args.dumpDir) / name, files, races, settingsFile); !clash.empty())
                return "--dump " + clash;
    return std::string();
}

// Counts that are all numbers and add up to no race: there is nothing to
// read. A count that is no number is left to the run, which names its field.
bool countsNoRace(const Competition& competition, const RunInput& input)
{
    for (const auto& count : competition.counts)
        if (count.countsRaces && !parseWholeNumber(input.count(count.key)))
            return false;
    return seriesLength(competition, input) == 0;
}

// Told once, on stderr only, before links are written without the race
// website's address.
constexpr const char* kNoSiteWarning =
    "Адрес сайта не задан (--site или [Addresses] site): ссылки будут без адреса сайта.";

class RunCommand : public Command {
public:
    const char* name() const override { return "run"; }
    const char* description() const override { return "run a competition over a race series"; }

    void printUsage(std::ostream& out) const override
    {
        out <<
            R"(usage: tabulon-cli run COMPETITION FIRST_RACE_FILE [counts] [options] [--dump DIR] [--json FILE] [-o OUTPUT]
COMPETITION (tab index): big-races (0), formula2 (1), league (2), survival (3), english (4), blitz (5), pentathlon (6)
counts: big-races, survival, pentathlon: --races N | blitz: --races N --race-number K (10..50, default 11)
        formula2: --normal Fb --no-error Fo | league: --no-error B --normal O | english: --short S --normal O --mini M
        (each race count 0..100)
options: --settings FILE (output settings and speed limit from sections F2/Liga/English)
         --speed-limit TEXT (blitz default "350") | --option KEY=0|1 (keys 1..10, delete, normal, no_error, summ)
         --exclude NICK / --include NICK (player selection)
         --site URL (race website base address) | --stats-site URL (statistics site, blitz prize images)
         --forum-link TEXT (blitz)
         --quiet (no progress line on a terminal)
-o, --output OUTPUT: the workbook (.xlsx), or the Pentathlon table; never a race file of the series or the settings file
--dump DIR: the grids, the author table, the lists, the log and the messages as the run leaves them
--json FILE: the standings (results grid, author table, messages) as JSON
)";
    }

    int execute(const std::vector<std::string>& words) override
    {
        std::string error;
        const auto args = parseRunArguments(words, error);
        if (!args) {
            std::cerr << "tabulon-cli run: " << error << "\n";
            printUsage(std::cerr);
            return kExitUsage;
        }
        const Competition* competition = findCompetition(args->competition);
        if (!competition) {
            std::cerr << "tabulon-cli run: unknown or not yet available competition " << args->competition << "\n";
            printUsage(std::cerr);
            return kExitUsage;
        }

        RunInput input;
        input.firstRaceFile = std::filesystem::u8path(args->firstRaceFile);
        for (const auto& count : competition->counts)
            input.counts[count.key] = count.defaultText();
        for (const auto& [key, value] : args->counts)
            input.counts[key] = value;
        if (args->settingsFile) {
            IniFile::LoadResult loaded;
            input.settings = IniFile::load(std::filesystem::u8path(*args->settingsFile), &loaded);
            if (loaded.status == IniFile::LoadResult::Status::Missing) {
                std::cerr << "tabulon-cli run: settings file not found: " << *args->settingsFile << "\n";
                return kExitUsage;
            }
            if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
                std::cerr << "tabulon-cli run: " << loaded.message << "\n";
                return kExitUsage;
            }
        }
        input.exclude = args->exclude;
        input.include = args->include;
        input.options = args->options;
        if (args->speedLimit)
            input.speedLimit = *args->speedLimit;
        for (const auto& [option, value] :
             {std::pair{"--site", args->site}, std::pair{"--stats-site", args->statsSite}})
            if (const std::string problem = value ? addressProblem(*value) : std::string(); !problem.empty()) {
                std::cerr << "tabulon-cli run: " << option << ": " << problem << "\n";
                return kExitUsage;
            }
        std::vector<std::string> settingsProblems;
        Addresses stored;
        readAddresses(input.settings, stored, settingsProblems);
        input.site = args->site ? *args->site : stored.site;
        input.statsSite = args->statsSite ? *args->statsSite : stored.stats;
        const int parallel = readParallel(input.settings, settingsProblems);
        for (const std::string& problem : settingsProblems)
            std::cerr << "tabulon-cli run: " << problem << "\n";
        if (args->forumLink)
            input.forumLink = *args->forumLink;

        if (countsNoRace(*competition, input)) {
            std::cerr << "tabulon-cli run: " << kNoRaces << "\n";
            return kExitUsage;
        }
        if (const auto clash = outputClash(*args, input, seriesLength(*competition, input)); !clash.empty()) {
            std::cerr << "tabulon-cli run: " << clash << "\n";
            return kExitUsage;
        }

        ProgressLine progress(!args->quiet && isatty(STDERR_FILENO) ? &std::cerr : nullptr);
        CliHost host(input.site, parallel, input, progress);
        RunState state;
        int status = kExitDone;
        try {
            competition->run(input, host, state);
        } catch (const RunError& e) {
            host.messages.push_back(std::string("ERROR: ") + e.what());
            progress.clear();
            std::cerr << "tabulon-cli run: " << e.what() << "\n";
            status = kExitRunError;
        } catch (const std::exception& e) {
            host.messages.push_back(std::string("ERROR: ") + e.what());
            progress.clear();
            std::cerr << "tabulon-cli run: " << e.what() << "\n";
            status = kExitRunError;
        }
        progress.clear();

        if (args->dumpDir) {
            const std::string dumpError =
                writeDump(std::filesystem::u8path(*args->dumpDir), state, host.logLines, host.messages);
            if (!dumpError.empty()) {
                std::cerr << "tabulon-cli run: " << dumpError << "\n";
                status = kExitRunError;
            }
        }
        if (status != kExitDone)
            return status;

        // Standings to publish come from a run that went through; an older
        // file stays as it was otherwise.
        const bool writesWorkbook = args->output && competition->exportKind == ExportKind::Workbook;
        if ((args->json || writesWorkbook) && input.site.empty())
            std::cerr << kNoSiteWarning << "\n";
        if (args->json) {
            FileError error;
            if (!writeFileAtomically(std::filesystem::u8path(*args->json),
                                     standingsJson(args->competition, state, host.messages), &error)) {
                std::cerr << "tabulon-cli run: " << error.message << "\n";
                return kExitRunError;
            }
        }
        if (!args->output)
            return status;

        const auto result = competition->save(state, input, host, std::filesystem::u8path(*args->output));
        if (!result.ok) {
            std::cerr << "tabulon-cli run: " << result.error << "\n";
            return kExitRunError;
        }
        std::cout << *args->output << "\n";
        return kExitDone;
    }
};

}  // namespace

Command* runCommand()
{
    static RunCommand command;
    return &command;
}

}  // namespace tabulon::cli
