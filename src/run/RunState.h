#pragma once
// Everything a run leaves for the exports: the grids, the author table and
// the lists.

#include "grid/Grid.h"
#include "reading/RaceParser.h"

#include <string>
#include <vector>

namespace tabulon {

struct RunState {
    Grid results;                      // the standings (Pentathlon: one row per result); dumped as grid1
    Grid secondary;                    // what it holds depends on the competition: read it through
                                       // the competition's accessor; dumped as grid2
    AuthorTable authors;               // author and title of each race page
    std::vector<std::string> removed;  // players Survival removed, one line each
    bool resultsShown = false;

    // Kept for the Blitz export.
    std::string forumLink;
    std::string raceOrdinal;
};

// Formula-2 and League: the registered players of the page being scored,
// emptied once the page's points are given.
inline Grid& pageBeingScored(RunState& state)
{
    return state.secondary;
}

}  // namespace tabulon
