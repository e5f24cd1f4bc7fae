#pragma once
// The download of the new program file: the program's only worker thread.
// It touches nothing but the target file and its own HTTP connection, and
// tells the update dialog how far it got through queued signals only.

#include "update/UpdateCheck.h"

#include <QString>
#include <QThread>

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

    // Ends a running download early; it then completes as a failure and
    // leaves no file behind. Any thread.
    void cancel();

signals:
    // Emitted on the worker thread; connect them queued.
    void progress(int kind, qint64 value);
    // The last thing the worker does. `reason` says why it failed, empty on
    // success.
    void completed(bool ok, const QString& reason);

protected:
    // The thread body: the file is written under a temporary name beside the
    // target and takes the target's name only once it is complete, so a
    // failed download never leaves a truncated program file, nor spoils a
    // file that was there before.
    void run() override;

private:
    QString address_;
    QString fileName_;
    update::TransferLimits limits_;
    update::HttpGet http_;
};

}  // namespace tabulon
