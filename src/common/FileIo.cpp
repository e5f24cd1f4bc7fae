#include "common/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#define TABULON_ACCESS _waccess
#define TABULON_W_OK 2
#else
#include <unistd.h>
#endif

namespace tabulon {

namespace fs = std::filesystem;

namespace {

bool hasWriteAccess(const fs::path& path)
{
#ifdef _WIN32
    return TABULON_ACCESS(path.c_str(), TABULON_W_OK) == 0;
#else
    return ::access(path.c_str(), W_OK) == 0;
#endif
}

// The file's own read-only marking counts even for an administrator.
bool isFileWritable(const fs::path& path)
{
    std::error_code ec;
    const auto perms = fs::status(path, ec).permissions();
    if (ec)
        return false;
    if ((perms & fs::perms::owner_write) == fs::perms::none)
        return false;
    return hasWriteAccess(path);
}

}  // namespace

std::string pathText(const fs::path& path)
{
    const auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::optional<std::string> readWholeFile(const fs::path& path, FileError* error)
{
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            error->message = "Не удалось открыть файл " + pathText(path) + ": " + std::strerror(errno ? errno : ENOENT);
        return std::nullopt;
    }
    std::string data;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (!ec)
        data.reserve(static_cast<std::size_t>(size));
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        data.append(buf, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        if (error)
            error->message = "Не удалось прочитать файл " + pathText(path) + ": " + std::strerror(errno ? errno : EIO);
        return std::nullopt;
    }
    return data;
}

bool replaceFileAtomically(const fs::path& target, const TempFileWriter& writeTemp, FileError* error)
{
    auto fail = [&](const std::string& what, int err) {
        if (error)
            error->message = "Не удалось сохранить файл " + pathText(target) + ": " + what +
                             (err ? std::string(" (") + std::strerror(err) + ")" : std::string());
        return false;
    };

    std::error_code ec;
    if (fs::is_directory(target, ec))
        return fail("это папка", 0);
    // A read-only target stays read-only, as it would on Windows: a rename
    // would silently replace it.
    if (fs::exists(target, ec) && !isFileWritable(target))
        return fail("файл только для чтения", EACCES);

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    const fs::path temp =
        dir / fs::u8path(".~" + pathText(target.filename()) + "." + std::to_string(rd() % 1000000) + ".tmp");

    std::string why;
    if (!writeTemp(temp, why)) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail(why, 0);
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail(ec.message(), 0);
    }
    return true;
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, FileError* error)
{
    return replaceFileAtomically(
        target,
        [&](const fs::path& temp, std::string& why) {
            errno = 0;
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) {
                why = std::string("нет доступа к папке") + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
                return false;
            }
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
            if (!out) {
                why = std::string("ошибка записи") + (errno ? std::string(" (") + std::strerror(errno) + ")" : "");
                return false;
            }
            return true;
        },
        error);
}

bool isSameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    // The existing part of each path with its links resolved, the rest as
    // written.
    auto resolved = [](const fs::path& p) {
        std::error_code e;
        fs::path full = fs::absolute(p, e);
        if (e)
            full = p;
        const fs::path canonical = fs::weakly_canonical(full, e);
        return e ? full.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

bool isDirectoryWritable(const fs::path& dir)
{
    return isFileWritable(dir);
}

}  // namespace tabulon
