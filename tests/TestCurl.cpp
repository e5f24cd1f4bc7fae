/*
 * Checks that libcurl's failure codes are turned into Russian messages that end with the numeric
 * code. One test fixes the exact wording for chosen codes. The other walks the whole range of easy
 * and multi codes and uses readsInRussian to catch English text coming through.
 */
#include "net/Curl.h"

#include <gtest/gtest.h>

#include <string>

namespace tabulon {
namespace {

// Latin letters other than the protocol names are libcurl's English.
bool readsInRussian(std::string text)
{
    // Works on its own copy of the text, since each allowed name is erased wherever it occurs
    // before the letters are checked.
    for (const char* name : {"HTTP"})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.erase(at, std::string(name).size());
    // Comparing single bytes is enough: in UTF-8 the bytes of a Cyrillic letter all lie outside
    // ASCII, so they cannot be taken for Latin letters.
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return false;
    return true;
}

TEST(Curl, FailuresInTheProgramsWordsWithTheCode)
{
    // Several codes may share one wording, as 18, 52 and 56 do for a broken connection; the number
    // at the end is then what tells them apart.
    const struct {
        CURLcode code;
        const char* text;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, "истекло время ожидания (код curl 28)"},
        {CURLE_COULDNT_CONNECT, "сервер не принимает соединение (код curl 7)"},
        {CURLE_COULDNT_RESOLVE_HOST, "адрес сервера не найден (код curl 6)"},
        {CURLE_GOT_NOTHING, "соединение разорвано (код curl 52)"},
        {CURLE_PARTIAL_FILE, "соединение разорвано (код curl 18)"},
        {CURLE_RECV_ERROR, "соединение разорвано (код curl 56)"},
        {CURLE_SSL_CONNECT_ERROR, "не удалось установить защищённое соединение (код curl 35)"},
        {CURLE_PEER_FAILED_VERIFICATION, "сертификат сервера не прошёл проверку (код curl 60)"},
        {CURLE_SSL_CACERT_BADFILE, "ошибка защищённого соединения (код curl 77)"},
        {CURLE_FILESIZE_EXCEEDED, "ответ больше допустимого размера (код curl 63)"},
        {CURLE_TOO_MANY_REDIRECTS, "слишком много перенаправлений (код curl 47)"},
        {CURLE_UNSUPPORTED_PROTOCOL, "протокол не поддерживается (код curl 1)"},
        {CURLE_WEIRD_SERVER_REPLY, "сервер ответил не по протоколу HTTP (код curl 8)"},
        // Nothing the program's requests run into: the general words.
        {CURLE_TFTP_NOTFOUND, "ошибка сетевого запроса (код curl 68)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(curlFailureText(c.code), c.text);
}

TEST(Curl, NoFailureReadsInEnglish)
{
    // Starts at 1 because 0 is CURLE_OK, which is no failure.
    for (int code = 1; code < CURL_LAST; ++code) {
        const std::string text = curlFailureText(static_cast<CURLcode>(code));
        const std::string tail = " (код curl " + std::to_string(code) + ")";
        // Stops the test unless there are words before the code. It also keeps the subtraction
        // below from wrapping around, as the sizes are unsigned.
        ASSERT_GT(text.size(), tail.size()) << code;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << code;
        // The ending is cut off first because it contains the Latin word "curl" itself.
        EXPECT_TRUE(readsInRussian(text.substr(0, text.size() - tail.size()))) << text;
    }
    // The multi codes begin at -1, so this range also takes in CURLM_OK, and even that value must
    // give a text with its number.
    for (int code = CURLM_CALL_MULTI_PERFORM; code < CURLM_LAST; ++code) {
        const std::string text = curlMultiFailureText(static_cast<CURLMcode>(code));
        EXPECT_NE(text.find("(код curl multi " + std::to_string(code) + ")"), std::string::npos) << text;
        EXPECT_TRUE(readsInRussian(text.substr(0, text.find(" (код")))) << text;
    }
}

}  // namespace
}  // namespace tabulon
