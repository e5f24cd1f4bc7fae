#pragma once
// One workbook layout per competition; each draws into the frame's workbook
// from the grids a run left. Grids a layout reorders are its own copies.

#include "export/ExportCommon.h"
#include "run/RunInput.h"
#include "run/RunState.h"

namespace tabulon {

// The lines of a workbook's "КОД ДЛЯ ФОРУМА" column as the run's standings
// give them, top to bottom, empty cells left out; for Blitz, the
// congratulation texts with the run's forum link.
std::vector<std::string> bigRacesForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> survivalForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> formula2ForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> leagueForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> englishForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> blitzForumCode(const RunState& state, const RunInput& input);

void writeBigRacesWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void writeSurvivalWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void writeFormula2Workbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void writeLeagueWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void writeEnglishWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);

// The Blitz sheet: no frame, values as the grid holds them.
void writeBlitzWorkbook(book::Workbook& workbook, const RunState& state, const exporting::Sites& sites,
                        const std::string& forumLink);

}  // namespace tabulon
