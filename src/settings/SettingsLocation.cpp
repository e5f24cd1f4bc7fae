/*
 * Chooses the path of Settings.ini: beside the executable when its folder passes the tests here,
 * otherwise under a configuration folder taken from the environment.
 */
#include "settings/SettingsLocation.h"

#include "common/FileIo.h"

#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tabulon {

namespace fs = std::filesystem;

namespace {

// Where packages and administrators install programs.
bool underSystemPrefix(const fs::path& dir)
{
    std::error_code ec;
    // Links are resolved, so a folder linked into /opt counts as installed.
    fs::path full = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    if (ec)
        full = dir.lexically_normal();
    // The first element of an absolute path is its root, so the step reaches "usr" in /usr/bin.
    const auto first = ++full.begin();
    return full.is_absolute() && first != full.end() && (*first == "usr" || *first == "opt");
}

bool ownedByUser(const fs::path& dir)
{
#ifndef _WIN32
    // A folder that cannot be queried counts as not owned.
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid();
#else
    (void)dir;
    return true;
#endif
}

}  // namespace

fs::path settingsFilePath(const fs::path& executableDir)
{
    const fs::path beside = executableDir / "Settings.ini";
    std::error_code ec;
    if (!underSystemPrefix(executableDir) &&
        (fs::exists(beside, ec) || (isDirectoryWritable(executableDir) && ownedByUser(executableDir))))
        return beside;

    fs::path config;
    // A variable set to nothing is treated as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = fs::path(home) / ".config";
    else
        config = fs::temp_directory_path(ec);
    return config / "Tabulon" / "Settings.ini";
}

}  // namespace tabulon
