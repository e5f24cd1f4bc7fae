/*
 * Turns the words of a run command into RunArguments in one pass, stopping at the first mistake
 * with its text in `error`. Count options come from a table built out of the registered
 * competitions, so a new count there is accepted here without another branch; the other options
 * are matched by name. Words that are no option are gathered and must come to exactly two. Whether
 * the competition exists, and whether a count suits it, is not checked here.
 */
#include "cli/CliArgs.h"

#include "common/Convert.h"
#include "common/Utf8.h"
#include "registry/Competition.h"
#include "run/RunInput.h"
#include "settings/Settings.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace tabulon::cli {

namespace {

// Count options, the key the run knows them by and the numbers they take.
struct CountFlag {
    const char* key;
    int min;
    int max;
};
// The count flags of every competition. A count of races takes what a run
// accepts; the Blitz race number, the range of its field.
const std::map<std::string, CountFlag>& countOptions()
{
    // Built on the first call and kept for the program's life. emplace() leaves an existing entry
    // alone, so when competitions share a flag, the first one's key and range hold for all of
    // them.
    static const std::map<std::string, CountFlag> options = [] {
        std::map<std::string, CountFlag> all;
        for (const Competition& competition : competitions())
            for (const CountSpec& count : competition.counts)
                all.emplace(count.flag(), count.countsRaces ? CountFlag{count.key, kMinRaceCount, kMaxRaceCount}
                                                            : CountFlag{count.key, count.stored.min, count.stored.max});
        return all;
    }();
    return options;
}

// True for a number the flag cannot take. A text that is no number at all
// is left to the run, which names the field it came from.
bool outOfRange(const std::string& text, const CountFlag& flag)
{
    // Both bounds are allowed: with a range of 10 to 50, 10 and 50 pass while 9 and 51 are
    // refused.
    if (const auto value = parseWholeNumber(text))
        return *value < flag.min || *value > flag.max;
    // Digits beyond the 32-bit range are still a number, only too big.
    std::string_view digits = text;
    // A blank text has no such position and the search gives npos; the cap at size() then removes
    // everything instead of running past the end.
    digits.remove_prefix(std::min(digits.find_first_not_of(' '), digits.size()));
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // "99999999999" is all digits and so out of range; "12x", a lone "+" and an empty text are
    // not, and go on to the run.
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

const std::set<std::string> kOptionKeys = {"1", "2", "3",  "4",      "5",      "6",        "7",
                                           "8", "9", "10", "delete", "normal", "no_error", "summ"};

}  // namespace

std::optional<RunArguments> parseRunArguments(const std::vector<std::string>& words, std::string& error)
{
    RunArguments args;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // Takes the following word whatever it looks like, so "--races -5" reaches the range check
        // instead of failing as an unknown option. Moving `i` on keeps the loop from reading the
        // value again as a word of its own.
        auto next = [&](std::string& into) {
            if (i + 1 >= words.size()) {
                error = "option " + w + " needs a value";
                return false;
            }
            into = words[++i];
            return true;
        };
        std::string value;
        if (auto it = countOptions().find(w); it != countOptions().end()) {
            if (!next(value))
                return std::nullopt;
            const CountFlag& flag = it->second;
            if (outOfRange(value, flag)) {
                error = w + " takes a whole number from " + std::to_string(flag.min) + " to " +
                        std::to_string(flag.max) + ": " + utf8::echoed(value);
                return std::nullopt;
            }
            // The text is stored as typed, not as a number. A repeated option replaces the earlier
            // value; only --exclude and --include add up.
            args.counts[flag.key] = value;
        } else if (w == "--settings") {
            if (!next(value))
                return std::nullopt;
            args.settingsFile = value;
        } else if (w == "--speed-limit") {
            if (!next(value))
                return std::nullopt;
            args.speedLimit = value;
        } else if (w == "--option") {
            if (!next(value))
                return std::nullopt;
            const auto eq = value.find('=');
            // Without "=" `eq` is npos, so the key is the whole text and the flag stays empty,
            // which the check below refuses. "delete=1" splits into "delete" and "1" and stores
            // true.
            const std::string key = value.substr(0, eq);
            const std::string flag = eq == std::string::npos ? "" : value.substr(eq + 1);
            if (!kOptionKeys.count(key) || (flag != "0" && flag != "1")) {
                error = "--option takes KEY=0|1 with KEY one of 1..10, delete, normal, no_error, summ: " +
                        utf8::echoed(value);
                return std::nullopt;
            }
            args.options[key] = flag == "1";
        } else if (w == "--exclude") {
            if (!next(value))
                return std::nullopt;
            // Kept in the order given, repeats included.
            args.exclude.push_back(value);
        } else if (w == "--include") {
            if (!next(value))
                return std::nullopt;
            args.include.push_back(value);
        } else if (w == "--site") {
            if (!next(value))
                return std::nullopt;
            args.site = value;
        } else if (w == "--stats-site") {
            if (!next(value))
                return std::nullopt;
            args.statsSite = value;
        } else if (w == "--forum-link") {
            if (!next(value))
                return std::nullopt;
            args.forumLink = value;
        } else if (w == "--dump") {
            if (!next(value))
                return std::nullopt;
            args.dumpDir = value;
        } else if (w == "-o" || w == "--output") {
            if (!next(value))
                return std::nullopt;
            args.output = value;
        } else if (w == "--json") {
            if (!next(value))
                return std::nullopt;
            args.json = value;
        } else if (w == "--quiet") {
            // The one option that takes no value, so it must not call next().
            args.quiet = true;
        } else if (w.size() > 1 && w[0] == '-') {
            // A lone "-" is too short for this branch and counts as a positional word.
            error = "unknown option " + utf8::echoed(w);
            return std::nullopt;
        } else {
            positional.push_back(w);
        }
    }
    // Checked after the loop, so options may stand before, between or after the two words. With
    // three or more, the third is the one named.
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "COMPETITION and FIRST_RACE_FILE are required"
                                      : "unexpected argument " + positional[2];
        return std::nullopt;
    }
    args.competition = positional[0];
    args.firstRaceFile = positional[1];
    return args;
}

}  // namespace tabulon::cli
