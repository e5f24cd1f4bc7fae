#pragma once

#include <filesystem>

namespace tabulon {

// Where Settings.ini lives: next to the executable when that folder already
// holds one, or is the user's own and can take one (a build tree, portable
// use); otherwise in the user's configuration folder ($XDG_CONFIG_HOME/
// Tabulon, or ~/.config/Tabulon). An installed program (under /usr,
// /usr/local or /opt) always uses the configuration folder, even where an
// administrator could write beside it.
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir);

}  // namespace tabulon
