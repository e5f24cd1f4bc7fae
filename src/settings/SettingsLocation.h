#pragma once

#include <filesystem>

namespace tabulon {

// Where Settings.ini lives: next to the executable when that folder already
// holds one or can take one (portable use), otherwise in the user's
// configuration folder ($XDG_CONFIG_HOME/Tabulon, or ~/.config/Tabulon).
std::filesystem::path settingsFilePath(const std::filesystem::path& executableDir);

}  // namespace tabulon
