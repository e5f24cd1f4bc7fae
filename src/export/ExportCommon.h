#pragma once
// What every workbook layout shares: the frame an export opens and closes
// with, the rank colours, the comment link and forum code of a player, the
// author block, and the conversions of grid texts into cell values.

#include "export/Workbook.h"
#include "grid/Grid.h"
#include "reading/RaceParser.h"
#include "run/RunHost.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::exporting {

inline constexpr const char* kSavingLine = "Сохраняем результат в эксель";
inline constexpr const char* kSavedLine = "Закончили сохранять в эксель";
inline constexpr const char* kLinksHeader = "ССЫЛКИ";
inline constexpr const char* kForumCodeHeader = "КОД ДЛЯ ФОРУМА";
inline constexpr const char* kCommentText = "Написать комментарий";
inline constexpr const char* kFontName = "Calibri";

// Font.Color numbers, red in the low byte.
inline constexpr std::uint32_t kWhite = 16777215;
inline constexpr std::uint32_t kRed = 255;

// Palette indices the layouts use.
inline constexpr int kBlack = book::colour::Black;
inline constexpr int kLightGrey = book::colour::LightGrey;
inline constexpr int kGrey = book::colour::Grey;

// Statistics suffixes of the forum code.
inline constexpr const char* kMarathonStats = "/stats/?gametype=marathon";
inline constexpr const char* kNoErrorStats = "/stats/?gametype=noerror";
inline constexpr const char* kPlainStats = "/stats/";

// An export stopped by a value it cannot use; the text names the sheet, the
// player and the field.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The race website's addresses a workbook links to.
struct Sites {
    std::string site;   // race website base address, no trailing slash
    std::string stats;  // statistics site (Blitz prize images)
};

// A rank's cell fill and forum colour; null for a text that is none of the
// nine rank names (compared exactly).
struct RankColour {
    const char* rank;
    int fill;
    const char* forum;
};
const RankColour* rankColour(std::string_view rank);

// Cell fill by rank; any other text leaves the cell as it was.
void fillByRank(book::Range cell, std::string_view rank);

// Every "," becomes ".".
std::string pointed(std::string_view gridText);

// The sheet "Подробная таблица": the grid exactly as the run left it, header
// row included, values only, decimal commas as points.
void writeDetailSheet(book::Sheet& sheet, const Grid& grid);

// The profile comment form of a player, and the formula linking to it.
std::string commentAddress(std::string_view site, std::string_view id);
std::string commentLinkFormula(std::string_view site, std::string_view id);
// Writes the formula with its shown text into a cell.
void writeCommentLink(book::Range cell, std::string_view site, std::string_view id);

// The forum code of a player in a given colour.
std::string forumCode(std::string_view site, std::string_view id, std::string_view statsSuffix, std::string_view colour,
                      std::string_view nick);
// The same with the colour of the player's rank; nullopt for an unknown rank.
std::optional<std::string> forumCodeByRank(std::string_view site, std::string_view id, std::string_view statsSuffix,
                                           std::string_view rank, std::string_view nick);

// The forum code of every player row of `grid` with a known rank, top to
// bottom: the lines of a workbook's "КОД ДЛЯ ФОРУМА" column. None without an
// ID column.
std::vector<std::string> forumCodeLinesByRank(const Grid& grid, int idCol, std::string_view site,
                                              std::string_view statsSuffix, int rankCol, int nickCol);

// The table of authors and titles under the first sheet: header row
// `rowCount + k`, titles over columns 4 … c.
void writeAuthorBlock(book::Sheet& sheet, const AuthorTable& authors, int rowCount, int k, int c);

// The first column whose row-0 text is `header`, or −1.
int columnHeaded(const Grid& grid, std::string_view header);
// Every column whose row-0 text is `header`, left to right.
std::vector<int> columnsHeaded(const Grid& grid, std::string_view header);

// Conversions whose failure stops the export, naming where the text sits.
int wholeNumberOrStop(const std::string& text, const book::Sheet& sheet, const std::string& nick,
                      const std::string& field);
double decimalOrStop(const std::string& text, const book::Sheet& sheet, const std::string& nick,
                     const std::string& field);

// The opening and closing every workbook layout shares: the progress log
// lines, the gauge, the hidden buttons, and a workbook with four sheets
// inserted in front of the first.
class ExportFrame {
public:
    explicit ExportFrame(RunHost& host) : host_(host) {}

    // The opening: the first log line, the gauge shown, the buttons hidden,
    // the four sheets inserted.
    void open(int gaugeMaximum);
    // The closing once the workbook is saved: the gauge full and hidden, the
    // last log line.
    void finish();

    book::Workbook& workbook() { return *book_; }
    book::Sheet& sheet(int position) { return book_->sheet(position); }
    // The workbook, for a caller that keeps it past the frame.
    std::unique_ptr<book::Workbook> releaseWorkbook() { return std::move(book_); }
    RunHost& host() { return host_; }

    void setGaugeMaximum(int maximum);
    void setGauge(int value);
    void advanceGauge(int by) { setGauge(gauge_ + by); }
    int gauge() const { return gauge_; }

private:
    RunHost& host_;
    std::unique_ptr<book::Workbook> book_ = std::make_unique<book::Workbook>();
    int maximum_ = 0;
    int gauge_ = 0;
};

// The four sheets every export inserts into a new workbook.
void insertFourSheets(book::Workbook& workbook);

}  // namespace tabulon::exporting
