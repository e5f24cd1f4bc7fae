#pragma once
// --json: the standings a run leaves, for organisers who publish them
// elsewhere. The layout is described in tabulon-cli(1).

#include "run/RunState.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::cli {

// `text` as a JSON string with its quotes. Quotes, backslashes and control
// characters are escaped; bytes that are not UTF-8 (a file name from a
// folder in another encoding, say) become U+FFFD, so the document always
// parses.
std::string jsonString(std::string_view text);

// The document: the competition, the results grid's header row and its
// other rows, the author table and the messages.
std::string standingsJson(const std::string& competition, const RunState& state,
                          const std::vector<std::string>& messages);

}  // namespace tabulon::cli
