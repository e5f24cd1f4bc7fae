// Reading a season: 60 race pages of 100 players each. The floor is what no
// run can avoid (reading the files and checking their UTF-8); a whole
// Pentathlon run, table file included, should stay within three times that.

#include "ReadingBench.h"

#include "PageGenerator.h"

#include "common/FileIo.h"
#include "common/Utf8.h"
#include "competitions/Pentathlon.h"
#include "export/PentathlonTable.h"
#include "reading/PageIndex.h"
#include "reading/PageScanner.h"
#include "reading/PageText.h"
#include "reading/RaceParser.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::bench {

namespace fs = std::filesystem;

namespace {

// Also the divisor for the average page size and the race count given to the Pentathlon runs, so
// the series and the runs agree on its length.
constexpr int kRaces = 60;
constexpr int kPlayers = 100;

// The series is written once per process and removed at exit.
struct Series {
    fs::path dir;
    std::vector<fs::path> files;
    // Size of the files as they lie on disk, line ends included; the base of the throughput
    // figures.
    std::size_t bytes = 0;
    std::size_t registered = 0;  // entries the parser yields, guests left out

    // Generates the pages in memory, counts their registered entries, writes them all out and only
    // then measures the files. An exception on the way leaves the object unbuilt, and its
    // destructor does not run.
    Series()
    {
        dir = fs::temp_directory_path() / ("tabulon-bench-" + std::to_string(::getpid()));
        std::vector<testing::GenPage> pages;
        for (int i = 0; i < kRaces; ++i) {
            // Seeds 1000 to 1059: the pages differ from each other but are the same in each
            // process.
            testing::GenPage page = testing::randomPage(1000 + static_cast<std::uint32_t>(i), kPlayers);
            // Saved pages come both ways; half of them need their line
            // ends rewritten.
            page.crlf = i % 2 == 0;
            // Must come before the page is moved into the list. It counts entries, not distinct
            // players: someone found on three pages counts three times.
            for (const auto& p : page.players)
                registered += p.guest ? 0 : 1;
            pages.push_back(std::move(page));
        }
        testing::writeSeries(dir, pages);
        // The files are named from 1, "1.html" to "60.html". file_size throws if one is absent, so
        // the series must be written before this loop.
        for (int i = 1; i <= kRaces; ++i) {
            files.push_back(dir / (std::to_string(i) + ".html"));
            bytes += static_cast<std::size_t>(fs::file_size(files.back()));
        }
    }
    ~Series()
    {
        // With an error code remove_all reports a failed deletion instead of throwing, which a
        // destructor must not do. The result is ignored.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Series& series()
{
    // Written to disk at the first call. The benchmarks call this before their loops, so
    // generating the pages is not timed; the directory goes when the static is destroyed at exit.
    static const Series s;
    return s;
}

// Expects a benchmark that handles the whole series once per iteration; the bytes processed are
// then iterations times series size. To be called after the loop, when the iteration count is
// final.
void countBytes(benchmark::State& state, const Series& s)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.bytes));
    state.counters["page_bytes"] = static_cast<double>(s.bytes) / kRaces;
    state.counters["pages"] = kRaces;
}

// Reads and converts ahead of the timing, for the benchmarks that measure only what comes after
// these steps.
std::vector<std::string> pageTexts(const Series& s)
{
    std::vector<std::string> texts;
    for (const auto& f : s.files)
        texts.push_back(pageTextFromBytes(*readWholeFile(f)));
    return texts;
}

void BM_ReadFloor(benchmark::State& state)
{
    const Series& s = series();
    // Lives outside the loop so that its memory can serve again for later pages, which keeps
    // allocation out of the floor as far as possible.
    std::string buffer;
    for (auto _ : state) {
        if (!readAndValidate(s.files, buffer)) {
            state.SkipWithError("a page could not be read");
            return;
        }
    }
    countBytes(state, s);
}

void BM_PentathlonRun(benchmark::State& state)
{
    const Series& s = series();
    // Lies in the series' directory and is removed with it; each iteration writes it anew.
    const fs::path table = s.dir / "pentathlon.csv";
    RunInput input;
    input.firstRaceFile = s.files.front();
    input.counts["races"] = std::to_string(kRaces);
    SilentHost host;
    for (auto _ : state) {
        // A fresh state each time, so no rows or authors carry over from the iteration before.
        RunState run;
        runPentathlon(input, host, run);
        FileError error;
        if (!savePentathlonTable(run.results, table, &error)) {
            state.SkipWithError(error.message.c_str());
            return;
        }
        // One row per registered entry plus the header. If 40 of the 6000 entries were guests,
        // 5961 rows would be expected. Without this check a run that skipped pages would pass for
        // a fast one.
        if (static_cast<std::size_t>(run.results.rowCount()) != s.registered + 1) {
            state.SkipWithError("the run did not read every registered entry");
            return;
        }
    }
    countBytes(state, s);
}

// The parts of the run, to see where its time goes.

void BM_PageTextFromBytes(benchmark::State& state)
{
    const Series& s = series();
    // The files are read beforehand, so the loop measures the conversion alone.
    std::vector<std::string> raw;
    for (const auto& f : s.files)
        raw.push_back(*readWholeFile(f));
    for (auto _ : state)
        for (const auto& bytes : raw)
            benchmark::DoNotOptimize(pageTextFromBytes(bytes).size());
    countBytes(state, s);
}

void BM_ParsePages(benchmark::State& state)
{
    const Series& s = series();
    const auto texts = pageTexts(s);
    for (auto _ : state) {
        // New in each iteration but shared by its pages, as in one run over a series; kept longer,
        // it would carry authors from one iteration into the next.
        AuthorTable authors;
        for (const auto& text : texts)
            benchmark::DoNotOptimize(parseRacePage(text, ParserVariant::Full, authors).size());
    }
    countBytes(state, s);
}

void BM_PlayersBlock(benchmark::State& state)
{
    const Series& s = series();
    const auto texts = pageTexts(s);
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize(playersBlock(text).size());
    // The rate is still per byte of the whole pages, not of the blocks found in them, so it
    // compares directly with the other page benchmarks.
    countBytes(state, s);
}

// Entry by entry, the patterns against the scanner: finding the entries of
// the players blocks, and cutting their fields; figures per entry.
struct Blocks {
    // Owns the characters that the views in markups point to, so these strings must not be changed
    // or moved once the views exist.
    std::vector<std::string> texts;
    std::vector<std::string_view> markups;
};

const Blocks& blocks()
{
    static const Blocks b = [] {
        Blocks out;
        for (const auto& text : pageTexts(series()))
            out.texts.push_back(playersBlock(text));
        // A second loop on purpose: while the first still appends, the vector may move its
        // strings, and views taken from them could dangle. Returning the struct is harmless, as
        // moving a vector leaves its elements where they are.
        for (const auto& block : out.texts)
            for (auto m : playerMarkups(block))
                out.markups.push_back(m);
        return out;
    }();
    return b;
}

void countEntries(benchmark::State& state)
{
    // The library multiplies the count by the iterations and divides by the time, and the
    // inversion turns entries per second into seconds per entry. With 6000 entries, an iteration
    // of 3 ms gives 0.5 microseconds.
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(blocks().markups.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Works on the same blocks as the scanner's version below, so the two per-entry figures compare
// directly.
void BM_EntriesByPattern(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& block : blocks().texts)
            benchmark::DoNotOptimize(playerMarkups(block).size());
    countEntries(state);
}

void BM_EntriesByScanner(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& block : blocks().texts)
            benchmark::DoNotOptimize(scanPlayerMarkups(block).size());
    countEntries(state);
}

// The scanner's one pass over the players blocks, which its searches of
// the entries' frame and its checks for line breaks then use.
void BM_IndexBlocks(benchmark::State& state)
{
    // One index is rebuilt for block after block, so any memory it keeps is used again rather than
    // timed as new.
    PageIndex index;
    for (auto _ : state)
        for (const auto& block : blocks().texts) {
            index.build(block);
            benchmark::DoNotOptimize(index.text().data());
        }
    countEntries(state);
}

// The markups were cut when the blocks were built, so only the extraction of the fields is
// measured, not the search for the entries.
void BM_FieldsByCuts(benchmark::State& state)
{
    for (auto _ : state)
        for (auto m : blocks().markups)
            benchmark::DoNotOptimize(extractRecord(m, ParserVariant::Full));
    countEntries(state);
}

void BM_FieldsByScanner(benchmark::State& state)
{
    for (auto _ : state)
        for (auto m : blocks().markups) {
            // Made anew for each entry, so no field is left over from the one before, and its
            // construction is part of the time, as the returned record is in the version by cuts.
            PlayerRecord rec;
            benchmark::DoNotOptimize(scanRecord(m, ParserVariant::Full, LineBreaks::AsSaved, rec));
        }
    countEntries(state);
}

// Whole pages as saved (half of them with LF line ends), by both readings.
std::vector<std::string> savedPages(const Series& s)
{
    std::vector<std::string> raw;
    for (const auto& f : s.files)
        raw.push_back(*readWholeFile(f));
    return raw;
}

// The pages go in exactly as read from disk, without pageTextFromBytes, so any handling of line
// ends falls within the timed parse. The scanner's version below gets the same input.
void BM_ParsePagesByPatterns(benchmark::State& state)
{
    const Series& s = series();
    const auto pages = savedPages(s);
    for (auto _ : state) {
        AuthorTable authors;
        for (const auto& page : pages)
            benchmark::DoNotOptimize(parseRacePageByPatterns(page, ParserVariant::Full, authors).size());
    }
    countBytes(state, s);
}

void BM_ParsePagesByScanner(benchmark::State& state)
{
    const Series& s = series();
    const auto pages = savedPages(s);
    for (auto _ : state) {
        AuthorTable authors;
        for (const auto& page : pages)
            benchmark::DoNotOptimize(parseRacePage(page, ParserVariant::Full, authors).size());
    }
    countBytes(state, s);
}

// The same as views of the pages' texts, as a run reads its series.
void BM_ParsePagesAsViews(benchmark::State& state)
{
    const Series& s = series();
    const auto pages = savedPages(s);
    // Reused from page to page and across iterations. It is declared after the pages whose texts
    // it views, and so is destroyed before them.
    RecordViews records;
    for (auto _ : state) {
        AuthorTable authors;
        for (const auto& page : pages) {
            parseRacePage(page, ParserVariant::Full, authors, records);
            benchmark::DoNotOptimize(records.size());
        }
    }
    countBytes(state, s);
}

void BM_FindAuthorLine(benchmark::State& state)
{
    const Series& s = series();
    const auto texts = pageTexts(s);
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize(findAuthorLine(text));
    countBytes(state, s);
}

void BM_SaveTable(benchmark::State& state)
{
    const Series& s = series();
    RunInput input;
    input.firstRaceFile = s.files.front();
    input.counts["races"] = std::to_string(kRaces);
    SilentHost host;
    RunState run;
    // Done once before the loop: the saving needs a filled grid, but only the saving is timed.
    runPentathlon(input, host, run);
    const fs::path table = s.dir / "table-only.csv";
    for (auto _ : state) {
        FileError error;
        if (!savePentathlonTable(run.results, table, &error)) {
            state.SkipWithError(error.message.c_str());
            return;
        }
    }
    // Includes the header row, so it is one more than the number of entries saved.
    state.counters["rows"] = run.results.rowCount();
}

}  // namespace

// Kept out of line, so that scripts/callgrind-ratios.sh finds its calls.
__attribute__((noinline)) bool readAndValidate(const std::vector<fs::path>& files, std::string& buffer)
{
    // Stops at the first page that cannot be read or is not valid UTF-8; the order of the test
    // matters, as the buffer is only worth checking after a successful read. Afterwards the buffer
    // holds the last page handled.
    for (const auto& f : files) {
        if (!readWholeFile(f, buffer) || !utf8::isValid(buffer))
            return false;
        // Makes the compiler treat the buffer as used, so that the reading cannot be dropped.
        benchmark::DoNotOptimize(buffer.data());
    }
    return true;
}

// Registers at the time of the call, not at program start as the BENCHMARK macro does, so it must
// be called before the benchmarks are run. The floor and the whole run come first and run for at
// least a second each, as their ratio is what counts; the parts keep the library's default time.
void registerReadingBenchmarks()
{
    benchmark::RegisterBenchmark(kReadFloorName, BM_ReadFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark(kPentathlonRunName, BM_PentathlonRun)->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_PageTextFromBytes", BM_PageTextFromBytes)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FindAuthorLine", BM_FindAuthorLine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlayersBlock", BM_PlayersBlock)->Unit(benchmark::kMillisecond);
    // Microseconds from here on for the work on single entries, milliseconds for whole pages.
    benchmark::RegisterBenchmark("BM_EntriesByPattern", BM_EntriesByPattern)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_EntriesByScanner", BM_EntriesByScanner)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_IndexBlocks", BM_IndexBlocks)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FieldsByCuts", BM_FieldsByCuts)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FieldsByScanner", BM_FieldsByScanner)->Unit(benchmark::kMicrosecond);
    // Calls the same parser as BM_ParsePagesByScanner, but on texts already converted, so the two
    // differ only in their input.
    benchmark::RegisterBenchmark("BM_ParsePages", BM_ParsePages)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ParsePagesByPatterns", BM_ParsePagesByPatterns)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ParsePagesByScanner", BM_ParsePagesByScanner)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ParsePagesAsViews", BM_ParsePagesAsViews)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveTable", BM_SaveTable)->Unit(benchmark::kMillisecond);
}

}  // namespace tabulon::bench
