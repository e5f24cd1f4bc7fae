#pragma once
// Everything a run leaves for the exports: the grids, the author table and
// the lists.

#include "grid/Grid.h"
#include "reading/RaceParser.h"

#include <string>
#include <vector>

namespace tabulon {

struct RunState {
    // The standings (Pentathlon: one row per result); dumped as grid1.
    Grid results;

    // The second grid of the competitions that have one. A run fills one
    // of them at most, through its competition's accessor, which also
    // makes it the grid dumped as grid2.
    enum class SecondGrid { None, Accuracy, StageTwo, PageBeingScored };
    Grid accuracy;         // Big races: the standings by accuracy
    Grid stageTwo;         // English: stage two's standings (mini-marathons)
    Grid pageBeingScored;  // Formula-2 and League: the registered players of the page being scored
    SecondGrid second = SecondGrid::None;
    // The one of the three the run filled, or an empty grid; dumped as grid2.
    const Grid& secondGrid() const;

    AuthorTable authors;               // author and title of each race page
    std::vector<std::string> removed;  // players Survival removed, one line each
    bool resultsShown = false;

    // Kept for the Blitz export.
    std::string forumLink;
    std::string raceOrdinal;
};

inline const Grid& RunState::secondGrid() const
{
    static const Grid kNone;
    switch (second) {
    case SecondGrid::Accuracy: return accuracy;
    case SecondGrid::StageTwo: return stageTwo;
    case SecondGrid::PageBeingScored: return pageBeingScored;
    case SecondGrid::None: break;
    }
    return kNone;
}

// Formula-2 and League: the registered players of the page being scored,
// emptied once the page's points are given.
inline Grid& pageBeingScored(RunState& state)
{
    state.second = RunState::SecondGrid::PageBeingScored;
    return state.pageBeingScored;
}

}  // namespace tabulon
