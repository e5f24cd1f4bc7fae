#pragma once
// Everything a run leaves for the exports: the grids, the author table and
// the lists.

#include "grid/Grid.h"
#include "reading/RaceParser.h"

#include <string>
#include <vector>

namespace tabulon {

struct RunState {
    Grid grid1;                        // the results grid
    Grid grid2;                        // the second grid
    AuthorTable authors;               // author and title of each race page
    std::vector<std::string> removed;  // players Survival removed, one line each
    bool resultsShown = false;

    // Kept for the Blitz export.
    std::string forumLink;
    std::string raceOrdinal;
};

}  // namespace tabulon
