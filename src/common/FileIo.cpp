#include "common/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#define TABULON_ACCESS _waccess
#define TABULON_W_OK 2
#else
#include <fcntl.h>
#include <sys/stat.h>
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

bool readWholeFile(const fs::path& path, std::string& bytes, FileError* error)
{
    auto fail = [&](const char* what, int err) {
        bytes.clear();
        if (error)
            error->message = std::string(what) + pathText(path) + ": " + readErrorText(err);
        return false;
    };
    // The stream library's file buffer hands a read larger than its own
    // buffer straight to the system, so the bytes land in `bytes` at once;
    // it reports a failed read as an exception carrying the error number.
    std::filebuf in;
    errno = 0;
    if (!in.open(path, std::ios::in | std::ios::binary))
        return fail("Не удалось открыть файл ", errno ? errno : ENOENT);
    // Straight into the buffer, at the size the file has (one byte more, to
    // see its end in one call); a file that grows meanwhile is read on. Only
    // what the buffer did not hold before gets filled first.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    std::size_t got = 0;
    bytes.resize(ec ? std::size_t{1} << 16 : static_cast<std::size_t>(size) + 1);
    try {
        while (true) {
            got += static_cast<std::size_t>(
                in.sgetn(bytes.data() + got, static_cast<std::streamsize>(bytes.size() - got)));
            if (got < bytes.size())
                break;
            bytes.resize(bytes.size() * 2);
        }
    } catch (const std::ios_base::failure& e) {
        const bool system =
            e.code().category() == std::system_category() || e.code().category() == std::generic_category();
        return fail("Не удалось прочитать файл ", system && e.code().value() != 0 ? e.code().value() : EIO);
    }
    bytes.resize(got);
    return true;
}

std::optional<std::string> readWholeFile(const fs::path& path, FileError* error)
{
    std::string data;
    if (!readWholeFile(path, data, error))
        return std::nullopt;
    return data;
}

std::string systemErrorText(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "нет прав на запись";
    case EROFS: return "диск открыт только для чтения";
    case ENOSPC: return "на диске нет места";
#ifdef EDQUOT
    case EDQUOT: return "исчерпана дисковая квота";
#endif
    case EIO: return "ошибка ввода-вывода";
    case ENAMETOOLONG: return "слишком длинное имя";
    case ENOENT: return "файл или папка не найдены";
    case ENOTDIR: return "в пути вместо папки стоит файл";
    case EISDIR: return "это папка";
    case EMFILE:
    case ENFILE: return "открыто слишком много файлов";
    case EBUSY:
    case ETXTBSY: return "файл занят";
    case EEXIST: return "файл уже существует";
    case EFBIG: return "файл больше допустимого размера";
    default: return "системная ошибка " + std::to_string(err);
    }
}

std::string readErrorText(int err)
{
    switch (err) {
    case EACCES:
    case EPERM: return "нет прав на чтение";
    case ENOENT: return "файл не найден";
    case ELOOP: return "слишком много символических ссылок";
    default: return systemErrorText(err);
    }
}

std::string saveFailureMessage(const fs::path& target, std::string_view why)
{
    return "Не удалось сохранить файл " + pathText(target) + ": " + std::string(why);
}

bool isTemporaryFileName(std::string_view name)
{
    constexpr std::string_view prefix = ".~", suffix = ".tmp";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return false;
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dot = middle.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view number = middle.substr(dot + 1);
    return !number.empty() && number.size() <= 6 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// A temporary file outlives its writer only when the writer was killed
// between creating and renaming it; a writer at work keeps touching its
// file well within this.
constexpr auto kStaleTemporaryAge = std::chrono::hours(1);

void removeStaleTemporaries(const fs::path& dir)
{
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (!isTemporaryFileName(pathText(path.filename())))
            continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(fs::symlink_status(path, fileEc)))
            continue;
        const auto written = fs::last_write_time(path, fileEc);
        if (!fileEc && now - written > kStaleTemporaryAge)
            fs::remove(path, fileEc);
    }
}

// An empty temporary file beside the target, made here and nowhere else:
// created exclusively, so no other writer's file is ever taken over.
bool createTemporary(const fs::path& dir, const fs::path& target, fs::path& temp, int& err)
{
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = dir / fs::u8path(".~" + pathText(target.filename()) + "." + std::to_string(rd() % 1000000) + ".tmp");
#ifdef _WIN32
        const int fd = _wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            _close(fd);
            return true;
        }
#else
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
#endif
        if (errno != EEXIST) {
            err = errno;
            return false;
        }
    }
    err = EEXIST;
    return false;
}

// The file's bytes on the disk, whoever wrote them.
bool flushFile(const fs::path& file, int& err)
{
#ifdef _WIN32
    const int fd = _wopen(file.c_str(), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = _commit(fd) == 0;
    err = ok ? 0 : errno;
    _close(fd);
    return ok;
#else
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    err = ok ? 0 : errno;
    ::close(fd);
    return ok;
#endif
}

// The rename on the disk. The target is in place once renamed, so a folder
// that cannot be flushed (some file systems refuse) changes nothing.
void flushFolder(const fs::path& dir)
{
#ifndef _WIN32
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)dir;
#endif
}

// Where writing `target` lands: the file its symbolic links lead to (a link
// that leads nowhere yet, to the file it would create).
fs::path followLinks(const fs::path& target)
{
    constexpr int kMaxHops = 40;
    fs::path p = target;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec)
            return p;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec)
            return p;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p;
}

// The replaced file's owner, group and mode onto the temporary file, before
// anything is written into it. An owner or group the process may not give
// stays its own.
void keepOwnerAndMode(const fs::path& existing, const fs::path& temp)
{
#ifndef _WIN32
    struct stat old {};
    if (::stat(existing.c_str(), &old) != 0)
        return;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        if (::chown(temp.c_str(), old.st_uid, old.st_gid) != 0 &&
            ::chown(temp.c_str(), static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither is the process's to give: the new file stays its own.
        }
    if (::chmod(temp.c_str(), old.st_mode & 0777) != 0) {
        // The temporary file is the process's own; nothing to tell.
    }
#else
    (void)existing;
    (void)temp;
#endif
}

}  // namespace

std::string nonRegularTargetReason(const fs::path& target)
{
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (st.type() == fs::file_type::not_found || fs::is_regular_file(st))
        return {};
    if (fs::is_directory(st))
        return "это папка";
    return "это не обычный файл";
}

bool replaceFileAtomically(const fs::path& target, const TempFileWriter& writeTemp, FileError* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            error->message = saveFailureMessage(target, why);
        return false;
    };

    // Written through its links: the link stays and leads to the new file.
    const fs::path file = followLinks(target);
    // Devices, pipes and sockets are not replaced by a file.
    if (const std::string reason = nonRegularTargetReason(file); !reason.empty())
        return fail(reason);
    // A read-only target stays read-only, as it would on Windows: a rename
    // would silently replace it.
    std::error_code ec;
    const bool replacing = fs::exists(file, ec);
    if (replacing && !isFileWritable(file))
        return fail("файл только для чтения");

    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const fs::file_status folder = fs::status(dir, ec);
    if (!fs::exists(folder))
        return fail("папка " + pathText(dir) + " не найдена");
    if (!fs::is_directory(folder))
        return fail(pathText(dir) + " — не папка");

    removeStaleTemporaries(dir);

    fs::path temp;
    int err = 0;
    if (!createTemporary(dir, file, temp, err))
        return fail("не удалось создать файл в папке " + pathText(dir) + " (" + systemErrorText(err) + ")");
    auto discard = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    if (replacing)
        keepOwnerAndMode(file, temp);

    std::string why;
    if (!writeTemp(temp, why)) {
        discard();
        return fail(why);
    }
    if (!flushFile(temp, err)) {
        discard();
        return fail("ошибка записи на диск (" + systemErrorText(err) + ")");
    }
    fs::rename(temp, file, ec);
    if (ec) {
        discard();
        return fail("не удалось заменить файл (" + systemErrorText(ec.value()) + ")");
    }
    flushFolder(dir);
    return true;
}

bool writeBytesToFile(const fs::path& path, std::string_view bytes, std::string& why)
{
#ifdef _WIN32
    std::FILE* out = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* out = std::fopen(path.c_str(), "wb");
#endif
    if (!out) {
        why = "не удалось открыть файл для записи (" + systemErrorText(errno) + ")";
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int err = errno;
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    if (written)
        err = errno;
    if (!written || !closed) {
        why = "ошибка записи (" + systemErrorText(err ? err : EIO) + ")";
        return false;
    }
    return true;
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, FileError* error)
{
    return replaceFileAtomically(
        target, [&](const fs::path& temp, std::string& why) { return writeBytesToFile(temp, bytes, why); }, error);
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
