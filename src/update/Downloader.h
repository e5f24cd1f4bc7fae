#pragma once
// The download of the new program file, on a thread of its own. It touches
// nothing but the target file and its own HTTP connection, and tells the
// update dialog how far it got through queued signals only.

#include "update/UpdateCheck.h"

#include <QString>
#include <QThread>

#include <string>

namespace tabulon {

class Downloader : public QThread {
    Q_OBJECT
public:
    // What the first argument of `progress` means.
    enum ProgressKind {
        TransferBegins = 0,    // value: the expected size, 0 when unknown
        TransferProgress = 1,  // value: the bytes received so far; 0 once the transfer is over
    };

    // `address`: the program file on the update server; `fileName`: where
    // the user wants it.
    Downloader(QString address, QString fileName, update::TransferLimits limits = update::kProgramFileLimits,
               QObject* parent = nullptr);
    ~Downloader() override;

    const QString& address() const { return address_; }
    const QString& fileName() const { return fileName_; }

    // The SHA-256 the file must have, in hex digits as
    // update::VersionPage::programSha256() gives it; empty for none. Before
    // start().
    void setExpectedSha256(std::string hex);

    // Ends a running download early; it then completes as a failure and
    // leaves no file behind. Any thread.
    void cancel();

signals:
    // Emitted on the worker thread; connect them queued.
    void progress(int kind, qint64 value);
    // The last thing the worker does. `reason` says why it failed, empty on
    // success. `refused`: the file came whole but is not the program (see
    // update::programFileRefusal()), and `reason` is a sentence of its own.
    void completed(bool ok, const QString& reason, bool refused);

protected:
    // The thread body: the file is written under a temporary name beside the
    // target and takes the target's name only once it is complete and has
    // passed the check, so a failed or refused download never leaves a
    // truncated program file, nor spoils a file that was there before.
    void run() override;

private:
    QString address_;
    QString fileName_;
    std::string expectedSha256_;
    update::TransferLimits limits_;
    HttpGet http_;
};

}  // namespace tabulon
