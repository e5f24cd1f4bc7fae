#include "settings/SettingsLocation.h"

#include "common/FileIo.h"

#include <cstdlib>

namespace tabulon {

namespace fs = std::filesystem;

fs::path settingsFilePath(const fs::path& executableDir)
{
    const fs::path beside = executableDir / "Settings.ini";
    std::error_code ec;
    if (fs::exists(beside, ec) || isDirectoryWritable(executableDir))
        return beside;

    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    else
        config = fs::temp_directory_path(ec);
    return config / "Tabulon" / "Settings.ini";
}

}  // namespace tabulon
