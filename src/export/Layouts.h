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
std::vector<std::string> BigRacesForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> SurvivalForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> Formula2ForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> LeagueForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> EnglishForumCode(const RunState& state, const RunInput& input);
std::vector<std::string> BlitzForumCode(const RunState& state, const RunInput& input);

void WriteBigRacesWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void WriteSurvivalWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void WriteFormula2Workbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void WriteLeagueWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);
void WriteEnglishWorkbook(exporting::ExportFrame& frame, const RunState& state, const RunInput& input);

// The Blitz sheet: no frame, values as the grid holds them.
void WriteBlitzWorkbook(book::Workbook& workbook, const RunState& state, const exporting::Sites& sites,
                        const std::string& forumLink);

}  // namespace tabulon
