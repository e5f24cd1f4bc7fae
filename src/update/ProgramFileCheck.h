#pragma once
// Whether what the update server sent for the program file may take the
// place of the file the user chose. Apart from the transfer and the dialog,
// so that it builds without Qt and libcurl.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::update {

// How many of the body's first bytes the check looks at: room for a web
// page's leading blanks before its first tag.
inline constexpr std::size_t kProgramFileHeadBytes = 1024;

// The reasons a download is refused, as the dialog shows them.
inline constexpr const char* kEmptyFileRefusal = "Загрузка отклонена: сервер прислал пустой файл.";
inline constexpr const char* kWebPageRefusal = "Загрузка отклонена: сервер прислал веб-страницу, а не программу.";
inline constexpr const char* kNotAProgramRefusal =
    "Загрузка отклонена: файл не похож на программу или установочный пакет.";
inline constexpr const char* kChecksumRefusal =
    "Загрузка отклонена: контрольная сумма SHA-256 не совпадает с указанной на странице версии.";

// What came for the program file.
struct ReceivedProgramFile {
    std::string_view contentType;  // the server's Content-Type, empty when it sent none
    std::string_view head;         // the body's first bytes, up to kProgramFileHeadBytes
    std::uint64_t size = 0;        // the whole body's size
    std::string_view sha256;       // the whole body's SHA-256 in hex digits, when one is expected
};

// Why the body must not replace the user's file, in the user's words; empty
// when it may. It must not be empty, nor a web or text page (by its
// Content-Type or its first tag), and must begin as a Windows or ELF
// program or a Debian package does. `expectedSha256` is the version page's
// digest (see VersionPage::programSha256()); when given, the body must
// have it.
std::string programFileRefusal(const ReceivedProgramFile& file, std::string_view expectedSha256);

}  // namespace tabulon::update
