/*
 * Puts one race series through two run functions of the same signature, one from a table of the
 * reference namespace and one from the competition registry, and reports where their results part.
 * runWith does the work for both sides: each call gets a fresh GuardHost and a fresh RunState, so
 * nothing carries over from one side to the other. The host writes down calls made on it and
 * answers profile requests from the GuardRun. After the run, state and recordings are flattened
 * into named texts in a fixed order, which outcomeDifference compares pair by pair.
 */
#include "Differential.h"

#include "TestHelpers.h"
#include "cli/Dump.h"
#include "export/Workbook.h"
#include "reference/competitions/BigRaces.h"
#include "reference/competitions/Blitz.h"
#include "reference/competitions/English.h"
#include "reference/competitions/Formula2.h"
#include "reference/competitions/League.h"
#include "reference/competitions/Pentathlon.h"
#include "registry/Competition.h"
#include "run/PlayerSelection.h"
#include "run/RunState.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tabulon::testing {

namespace {

using RunFunction = void (*)(const RunInput&, RunHost&, RunState&);

// The keys go together with guardedCompetitions(): a name listed there but absent here makes
// runReference throw.
RunFunction referenceRun(const std::string& competition)
{
    static const std::map<std::string, RunFunction> runs = {
        {"big-races", &reference::runBigRaces},    {"formula2", &reference::runFormula2},
        {"league", &reference::runLeague},         {"survival", &reference::runSurvival},
        {"english", &reference::runEnglish},       {"blitz", &reference::runBlitz},
        {"pentathlon", &reference::runPentathlon},
    };
    const auto it = runs.find(competition);
    if (it == runs.end())
        throw std::invalid_argument("no reference run for " + competition);
    return it->second;
}

// Throws rather than returning null. The lookup happens while the arguments of runWith are
// evaluated, before its try block, so an unknown name reaches the caller as std::invalid_argument
// and does not become an outcome.
RunFunction currentRun(const std::string& competition)
{
    const Competition* c = findCompetition(competition);
    if (!c)
        throw std::invalid_argument("no competition " + competition);
    return c->run;
}

// The recording host with everything else a run does to its host written
// down in order, and the organiser's choice in the player selection.
class GuardHost : public RecordingHost {
public:
    // Both private members refer into `run`, so the GuardRun must outlive the host.
    GuardHost(const GuardRun& run) : run_(run), source_(run.profiles, run.site != GuardRun::Site::NoAddress) {}

    std::vector<std::string> calls;

    // Two ways of having no site: NoSource gives the run a null source, NoAddress gives it a
    // source whose configured() is false.
    ProfileSource* profiles() override { return run_.site == GuardRun::Site::NoSource ? nullptr : &source_; }
    const std::vector<ProfileRequest>& asked() const { return source_.asked; }

    // The base is called too, so its own recording still happens; the extra line puts the call in
    // order among the others.
    void showGauge(int maximum) override
    {
        RecordingHost::showGauge(maximum);
        calls.push_back("gauge up to " + std::to_string(maximum));
    }
    void setGauge(int value) override
    {
        RecordingHost::setGauge(value);
        calls.push_back("gauge " + std::to_string(value));
    }
    // Only written down; unlike in showGauge and showResults, the base version is not called.
    void hideGauge() override { calls.push_back("gauge hidden"); }
    void hideTabs() override { calls.push_back("tabs hidden"); }
    void showResultsGrid() override { calls.push_back("results grid shown"); }
    void fitGrid(const Grid& grid) override
    {
        calls.push_back("grid fitted: " + std::to_string(grid.rowCount()) + " x " + std::to_string(grid.colCount()));
    }
    void showResults() override
    {
        RecordingHost::showResults();
        calls.push_back("results shown");
    }
    void hideExportButtons() override { calls.push_back("export buttons hidden"); }
    // The offer is written down before it is changed, for example "selection offered: +a -b".
    // Ticks are applied after unticks, so a nick in both lists ends up ticked.
    void selectPlayers(PlayerSelection& selection) override
    {
        std::string offered = "selection offered:";
        for (const auto& entry : selection.entries())
            offered += std::string(" ") + (entry.ticked ? "+" : "-") + entry.nick;
        calls.push_back(offered);
        for (const std::string& nick : run_.untick)
            selection.setTicked(nick, false);
        for (const std::string& nick : run_.tick)
            selection.setTicked(nick, true);
    }

private:
    const GuardRun& run_;
    AnsweringProfileSource source_;
};

// Every entry is ended by a line break, so an empty list gives an empty text, which linesOf turns
// back into no lines.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += cli::escapeCell(line) + "\n";
    return out;
}

// Names only what the style sets, each part closed by a semicolon: a bold, wrapped style gives
// "bold;wrap;", one with nothing set an empty text.
std::string styleText(const book::Style& style)
{
    std::string out;
    const auto add = [&](const std::string& part) { out += part + ";"; };
    if (style.fontName)
        add("font " + *style.fontName);
    if (style.fontSize)
        add("size " + std::to_string(*style.fontSize));
    if (style.bold)
        add("bold");
    if (style.italic)
        add("italic");
    if (style.fontRgb)
        add("rgb " + std::to_string(*style.fontRgb));
    if (style.fillIndex)
        add("fill " + std::to_string(*style.fillIndex));
    // An edge appears when either half is set, and -1 stands for the half that is not, so a weight
    // without a line style still reads differently from both together.
    for (std::size_t e = 0; e < style.edges.size(); ++e)
        if (style.edges[e].lineStyle || style.edges[e].weight)
            add("edge " + std::to_string(e) + " " +
                std::to_string(style.edges[e].lineStyle ? static_cast<int>(*style.edges[e].lineStyle) : -1) + " " +
                std::to_string(style.edges[e].weight ? static_cast<int>(*style.edges[e].weight) : -1));
    if (style.horizontal)
        add("h " + std::to_string(static_cast<int>(*style.horizontal)));
    if (style.vertical)
        add("v " + std::to_string(static_cast<int>(*style.vertical)));
    if (style.wrap)
        add("wrap");
    if (style.indent)
        add("indent " + std::to_string(style.indent));
    if (!style.numberFormat.empty())
        add("format " + style.numberFormat);
    return out;
}

// The workbook the window would show after the run, line by line: each
// sheet's name, view, sizes and merges, then every cell that is not blank
// or has a style of its own, with its value, formula and style.
std::vector<std::string> workbookLines(const book::Workbook& book)
{
    std::vector<std::string> out;
    out.push_back("active sheet " + std::to_string(book.activePosition()));
    // Sheets, rows and columns all count from 1 here, and each row is walked to its own last
    // column.
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const book::Sheet& sheet = book.sheet(s);
        out.push_back("sheet " + sheet.name() + " zoom " + std::to_string(sheet.zoom()) + " gridlines " +
                      std::to_string(sheet.displayGridlines()));
        for (const auto& [col, width] : sheet.columnWidths())
            out.push_back("width " + std::to_string(col) + " " + std::to_string(width));
        for (const auto& [row, height] : sheet.rowHeights())
            out.push_back("height " + std::to_string(row) + " " + std::to_string(height));
        for (const book::Rect& m : sheet.merges())
            out.push_back("merge " + std::to_string(m.row1) + "," + std::to_string(m.col1) + " " +
                          std::to_string(m.row2) + "," + std::to_string(m.col2));
        for (int r = 1; r <= sheet.lastRow(); ++r)
            for (int c = 1; c <= sheet.lastCol(r); ++c) {
                const book::Cell* cell = sheet.find(r, c);
                if (!cell || (cell->value.kind == book::Value::Kind::Blank && sheet.style(r, c).isDefault()))
                    continue;
                // The kind goes in front of the value as a number, so that a text and a number
                // that look alike still count as different.
                out.push_back(std::to_string(r) + "," + std::to_string(c) + " " +
                              std::to_string(static_cast<int>(cell->value.kind)) + " " + shown(cell->value) +
                              (cell->value.isFormula() ? " =" + cell->value.formula() : "") + " " +
                              styleText(sheet.style(r, c)));
            }
    }
    return out;
}

// Runs one side and flattens what it left. Exceptions from the run become part of the outcome, so
// two sides that fail in the same way compare as equal.
RunOutcome runWith(RunFunction run, const GuardRun& guardRun)
{
    GuardHost host(guardRun);
    RunState state;
    std::string ending = "done";
    try {
        run(guardRun.input, host, state);
    } catch (const RunError& e) {
        // As tabulon-cli lists the error among the messages of the dump.
        host.messages.push_back(std::string("ERROR: ") + e.what());
        ending = std::string("run error: ") + e.what();
    } catch (const std::exception& e) {
        // The message line has the same form as for a RunError; only the ending tells the two
        // kinds apart.
        host.messages.push_back(std::string("ERROR: ") + e.what());
        ending = std::string("exception: ") + e.what();
    } catch (...) {
        // There is no text to quote, so the messages stay as they were and the ending alone
        // records the failure.
        ending = "unknown exception";
    }

    // One line per box: a box of "A" and "B" becomes "A | B". The separator waits until there is
    // some text, so empty lines at the start of a box leave no trace.
    std::vector<std::string> boxes;
    for (const auto& box : host.boxes) {
        std::string text;
        for (const std::string& line : box)
            text += (text.empty() ? "" : " | ") + line;
        boxes.push_back(text);
    }
    // Requests stand in the order they were made, repeats included, so a change in order shows up
    // as a difference.
    std::vector<std::string> asked;
    for (const ProfileRequest& r : host.asked())
        asked.push_back(r.gameType + " " + r.id);
    const std::vector<std::string> kept = {
        "results shown: " + std::to_string(state.resultsShown),
        "forum link: " + state.forumLink,
        "race ordinal: " + state.raceOrdinal,
        "author rows: " + std::to_string(state.authors.counter),
    };

    // What the window shows after a run that went through, made by the
    // current layouts from either side's state.
    std::vector<std::string> workbook;
    std::vector<std::string> forum;
    // A run that was broken off may have left its state half filled, so no layout is tried on it
    // and both parts stay empty.
    if (ending == "done") {
        const Competition& competition = *findCompetition(guardRun.competition);
        // A layout that throws is a result to compare as well. Its text goes into the workbook
        // part, after any workbook lines already made, and the forum part stays empty.
        try {
            if (competition.buildWorkbook)
                if (const auto book = competition.buildWorkbook(state, guardRun.input))
                    workbook = workbookLines(*book);
            if (competition.forumCode)
                forum = competition.forumCode(state, guardRun.input);
        } catch (const std::exception& e) {
            workbook.push_back(std::string("exception: ") + e.what());
        }
    }

    // Names and order must be the same for both sides, because outcomeDifference pairs the parts
    // by position. The first six names come from kDumpFiles, so each index has to stay with its
    // dump.
    return {
        {cli::kDumpFiles[0], cli::gridDump(state.results)},
        {cli::kDumpFiles[1], cli::gridDump(state.secondGrid())},
        {cli::kDumpFiles[2], cli::authorsDump(state.authors)},
        {cli::kDumpFiles[3], cli::linesDump(state.removed)},
        {cli::kDumpFiles[4], cli::linesDump(host.logLines)},
        {cli::kDumpFiles[5], cli::linesDump(host.messages)},
        {"message boxes", joined(boxes)},
        {"captions", joined(host.captions)},
        {"host calls", joined(host.calls)},
        {"profile requests", joined(asked)},
        {"state", joined(kept)},
        {"ending", ending + "\n"},
        {"workbook", joined(workbook)},
        {"forum code", joined(forum)},
    };
}

// A final line break adds no empty line, while an empty line in the middle is kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        // The last line had no break. Without this stop `from` would become npos + 1, which wraps
        // to 0, and the loop would start over from the beginning.
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return lines;
}

}  // namespace

// The list is a static local, so the returned reference stays valid between calls.
const std::vector<std::string>& guardedCompetitions()
{
    static const std::vector<std::string> names = {"big-races", "formula2", "league",    "survival",
                                                   "english",   "blitz",    "pentathlon"};
    return names;
}

// Gives one response per request in the same order, so a caller can match them by index. The
// answers come from the table on the spot.
std::vector<ProfileResponse>
AnsweringProfileSource::fetch(const std::vector<ProfileRequest>& requests,
                              const std::function<void(std::size_t, const ProfileResponse&)>& completed)
{
    std::vector<ProfileResponse> out;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Checked before each request, so a cancel made inside `completed` takes effect at the
        // next one. The remaining requests still get a response, but they are not added to `asked`
        // and `completed` is not called for them.
        if (cancelled()) {
            out.push_back(notSentResponse(requests[i]));
            continue;
        }
        asked.push_back(requests[i]);
        const auto it = answers_.find({requests[i].gameType, requests[i].id});
        // Used only in the wording of the errors; nothing is opened at this address.
        const std::string address = profileAddress("http://127.0.0.1:9", requests[i].id, requests[i].gameType);
        ProfileResponse r;
        if (it != answers_.end() && it->second.kind == GenProfileAnswer::Kind::Page) {
            r.ok = true;
            r.pageText = it->second.page;
        } else if (it != answers_.end() && it->second.kind == GenProfileAnswer::Kind::Silent) {
            // noAnswer tells a site that stayed silent from one that replied without a page. The
            // last branch covers pairs missing from the table as well as any other kind of answer.
            r.noAnswer = true;
            r.reason = "время ожидания истекло";
            r.error = "Не удалось загрузить " + address + ": " + r.reason;
        } else {
            r.reason = "404";
            r.error = "Не удалось загрузить " + address + ": " + r.reason;
        }
        // Must come before the move below, which may empty the response. The callback is optional.
        if (completed)
            completed(i, r);
        out.push_back(std::move(r));
    }
    return out;
}

RunOutcome runReference(const GuardRun& run)
{
    return runWith(referenceRun(run.competition), run);
}

RunOutcome runCurrent(const GuardRun& run)
{
    return runWith(currentRun(run.competition), run);
}

std::string outcomeDifference(const RunOutcome& reference, const RunOutcome& current)
{
    std::string out;
    for (std::size_t i = 0; i < std::max(reference.size(), current.size()); ++i) {
        // The length tests come first and keep the index in range. Once the names differ, equal
        // positions no longer mean equal parts, so the comparison ends here instead of listing
        // false differences.
        if (i >= reference.size() || i >= current.size() || reference[i].first != current[i].first) {
            out += "the outcomes have different parts\n";
            break;
        }
        if (reference[i].second != current[i].second)
            out += reference[i].first + ": " + linesDiff(linesOf(reference[i].second), linesOf(current[i].second));
    }
    return out;
}

}  // namespace tabulon::testing
