/*
 * Downloads one address into one file on its own thread and ends a run with a completed signal.
 * The body goes to a temporary file inside replaceFileAtomically, is measured and hashed as it
 * passes, and is judged by programFileRefusal before it may replace the target. The expected
 * digest has to be set before the thread starts, because run reads it without a lock.
 */
#include "update/Downloader.h"

#include "common/FileIo.h"
#include "update/ProgramFileCheck.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace tabulon {

namespace fs = std::filesystem;

Downloader::Downloader(QString address, QString fileName, update::TransferLimits limits, QObject* parent)
    : QThread(parent), address_(std::move(address)), fileName_(std::move(fileName)), limits_(limits)
{
}

Downloader::~Downloader()
{
    // Only reached with a running thread when the owner goes away during a
    // download; the cancel makes the wait short.
    cancel();
    // run uses this object's members, and a QThread must not be destroyed while running. The wait
    // returns at once if the thread never started.
    wait();
}

// An empty string turns hashing off, and the check then gets an empty digest.
void Downloader::setExpectedSha256(std::string hex)
{
    expectedSha256_ = std::move(hex);
}

void Downloader::cancel()
{
    http_.cancel();
}

void Downloader::run()
{
    const fs::path target(QFile::encodeName(fileName_).toStdString());
    const std::string address = address_.toStdString();

    // refused marks a file that arrived but failed the check, as opposed to a failed transfer or
    // write.
    auto finish = [this](bool ok, const std::string& reason, bool refused = false) {
        emit completed(ok, QString::fromStdString(reason), refused);
    };

    if (fileName_.isEmpty()) {
        finish(false, "не задано имя файла");
        return;
    }
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            finish(false,
                   "Не удалось создать папку " + pathText(target.parent_path()) + ": " + systemErrorText(ec.value()));
            return;
        }
    }

    const TransferEvents events{
        [this](std::int64_t expected) { emit progress(TransferBegins, expected < 0 ? 0 : expected); },
        [this](std::int64_t received) { emit progress(TransferProgress, received); },
        [this] { emit progress(TransferProgress, 0); },
    };

    // Filled inside the callback and read after it, to tell which kind of failure ended the
    // replacement.
    std::string httpFailure;
    std::string refusal;
    FileError fileError;
    const bool ok = replaceFileAtomically(
        target,
        [&](const fs::path& temp, std::string& why) {
            // Streams need not set errno, so an old value could name the wrong cause; if it is
            // still 0 after a failure, EIO is reported.
            errno = 0;
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) {
                why = "не удалось создать файл (" + systemErrorText(errno ? errno : EIO) + ")";
                return false;
            }
            // What the check needs of the body, taken as it passes.
            std::string head;
            std::uint64_t size = 0;
            QCryptographicHash hash(QCryptographicHash::Sha256);
            const bool hashing = !expectedSha256_.empty();
            const BodySink sink = [&](std::string_view chunk, std::string& sinkWhy) {
                errno = 0;
                out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
                if (!out) {
                    sinkWhy = "ошибка записи файла (" + systemErrorText(errno ? errno : EIO) + ")";
                    return false;
                }
                // Chunks come in any size, so the head is filled piecemeal: if it lacks 10 bytes
                // and a chunk brings 4000, only the first 10 are added.
                if (head.size() < update::kProgramFileHeadBytes)
                    head.append(chunk.substr(0, update::kProgramFileHeadBytes - head.size()));
                size += chunk.size();
                if (hashing)
                    hash.addData(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
                return true;
            };
            std::string transferWhy;
            bool received = false;
            // An exception leaving run would end the whole program, so it becomes an ordinary
            // failed transfer.
            try {
                received = http_.run(address, limits_, sink, events, transferWhy);
            } catch (const std::exception& ex) {  // libcurl out of resources
                transferWhy = ex.what();
            }
            if (!received) {
                httpFailure = transferWhy;
                why = transferWhy;
                return false;
            }
            errno = 0;
            // Closing writes out what is still buffered, so a full disk may show only now. It has
            // to be checked before the file is accepted.
            out.close();
            if (!out) {
                why = "ошибка записи файла (" + systemErrorText(errno ? errno : EIO) + ")";
                return false;
            }
            // A login page or an empty answer with status 200 is a complete
            // transfer too; it must not take the place of the user's file.
            const std::string digest = hashing ? hash.result().toHex().toStdString() : std::string();
            refusal = update::programFileRefusal({http_.contentType(), head, size, digest}, expectedSha256_);
            if (!refusal.empty()) {
                why = refusal;
                return false;
            }
            return true;
        },
        &fileError);

    // A refusal is told first, then the transfer's own reason; fileError covers the rest, such as
    // a failure to create, close or replace the file.
    if (ok)
        finish(true, {});
    else if (!refusal.empty())
        finish(false, refusal, true);
    else
        finish(false, httpFailure.empty() ? fileError.message : httpFailure);
}

}  // namespace tabulon
