#pragma once
// File access shared by the reading, the settings and the exports. This is
// the one place that touches the platform's file calls beyond std::filesystem.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

struct FileError {
    std::string message;  // names the file and the reason
};

// Reads a whole file as bytes. On failure returns nullopt and fills `error`.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, FileError* error = nullptr);
// The same into `bytes`, whose memory is reused: a loop over many files
// then needs no fresh memory for each. On failure `bytes` is left empty.
bool readWholeFile(const std::filesystem::path& path, std::string& bytes, FileError* error = nullptr);

// Writes `bytes` to a temporary file beside `target` and renames it over the
// target, so a failed write leaves any existing file as it was. The
// temporary file is on the disk before the rename, and the rename after it.
// Temporary files of this kind older than an hour in the target's folder are
// left over from writers that were killed, and are removed first.
// A target that is a symbolic link is written through: the file it leads
// to is replaced and the link stays. A file replaced keeps its mode (and its
// owner and group where the process may set them). An existing target that
// is not a regular file (a device, a pipe, a socket, a folder) is refused.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, FileError* error = nullptr);

// The same for a file that another writer produces: `writeTemp` writes the
// temporary path it is given (an empty file made for it) and, on failure,
// says why in `why`.
using TempFileWriter = std::function<bool(const std::filesystem::path& temp, std::string& why)>;
bool replaceFileAtomically(const std::filesystem::path& target, const TempFileWriter& writeTemp,
                           FileError* error = nullptr);

// Writes `bytes` into the file at `path` (made or emptied), nothing else:
// on failure says why in `why`.
bool writeBytesToFile(const std::filesystem::path& path, std::string_view bytes, std::string& why);

// Why an existing `target` must not be written over: it (or what its links
// lead to) is not a regular file. Empty when it may be written, or does not
// exist.
std::string nonRegularTargetReason(const std::filesystem::path& target);

// True when both paths name one file: equivalent paths, or through a
// symbolic or hard link where both exist. A path that does not exist yet is
// compared as the file it would create.
bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// True for the name the two functions above give a temporary file:
// ".~NAME.N.tmp", NAME the target's file name and N a number of up to six
// digits.
bool isTemporaryFileName(std::string_view fileName);

// "Не удалось сохранить файл TARGET: WHY".
std::string saveFailureMessage(const std::filesystem::path& target, std::string_view why);

// A system error number in the user's words, as a write or a read meets it.
std::string systemErrorText(int err);
std::string readErrorText(int err);

// True when files can be created in `dir`.
bool isDirectoryWritable(const std::filesystem::path& dir);

// The path as UTF-8 text, for messages and logs.
std::string pathText(const std::filesystem::path& path);

}  // namespace tabulon
