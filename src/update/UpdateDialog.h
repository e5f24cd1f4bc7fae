#pragma once
// The update dialog: checks the update server's version page each time it
// is shown, lists the changes of a new version and downloads the new
// program file to where the user chooses. And the quiet check at start-up.
//
// The program never runs or installs what it downloads; replacing the
// running program is left to the user.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QFileDialog;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QShowEvent;
class QTimer;
class QVBoxLayout;
class QWidget;

namespace tabulon {

namespace update {
class VersionPageRequest;
struct VersionPageFetch;
}  // namespace update

class Downloader;

// The dialog's and the start-up check's texts.
inline constexpr const char* kCheckingCaption = "ИДЕТ ПРОВЕРКА ОБНОВЛЕНИЙ.......................";
inline constexpr const char* kNewVersionMessage =
    "Доступна новая версия программы! Щелкаем правой кнопкой мыши картинку :)";
inline constexpr const char* kServerUnavailableText = "Сервер недоступен. Попробуйте позже...";
inline constexpr const char* kNoUpdateAddressText = "Адрес сервера обновлений не задан.";
inline constexpr const char* kNewVersionText = "Доступна НОВАЯ версия: ";
inline constexpr const char* kLatestVersionText = "Используется последняя версия программы";
inline constexpr const char* kWaitForDownloadText = "дождитесь окончания загрузки...";
inline constexpr const char* kSavedText = "Файл успешно сохранен в ";
inline constexpr const char* kDownloadFailedText = "Не удалось скачать файл";

class UpdateDialog : public QDialog {  // "Проверка обновлений..."
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // The [Addresses] update setting, possibly empty (then every check finds
    // the server unreachable and nothing is requested).
    void setUpdateAddress(const QString& base);
    QString updateAddress() const { return base_; }
    // The running program's version; getFileVersionString() until set.
    void setCurrentVersion(const QString& version);
    QString currentVersion() const { return version_; }

    // Asks where to save the program file; an empty answer cancels. The
    // default shows saveDialog; tests put their own in.
    using SaveFilePicker = std::function<QString(QWidget* parent)>;
    void setSaveFilePicker(SaveFilePicker picker);

    // True while a download runs.
    bool downloading() const;

signals:
    // A check's result is on show.
    void checkFinished();
    // A download has ended; on success the dialog is closed by then.
    void downloadFinished(bool ok);
    // The organiser wants to set the server's address ("Адреса сайтов").
    void addressesWanted();

public slots:
    void onShown();
    // The check: the request runs on a thread of its own and its result
    // comes back queued, so the dialog stays responsive; a newer check
    // drops an older one's result.
    void check();
    void download();
    void closeDialog();
    void blink();
    // The worker's progress (kind as Downloader::ProgressKind).
    void onDownloadProgress(int kind, qint64 value);
    // After the worker has ended, on this thread (arguments as
    // Downloader::completed).
    void onDownloadFinished(bool ok, const QString& reason, bool refused = false);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCheckResult(const update::VersionPageFetch& result);
    void setClientHeight(int height);
    void layOut();
    void setStatusFillsDialog(bool fills);
    void showChanges(bool shown);

    QString base_;
    QString version_;
    QString downloadFileName_;
    QStringList versionLines_;   // the version page's lines, then its list of changes
    std::string programSha256_;  // what the version page says the program file hashes to
    SaveFilePicker picker_;
    std::unique_ptr<update::VersionPageRequest> check_;
    QPointer<Downloader> downloader_;

    QLabel* currentVersionCaption_ = nullptr;  // "Текущая версия программы:"
    QLabel* currentVersionLabel_ = nullptr;    // the running version
    QLabel* statusLabel_ = nullptr;            // the blinking status line
    QLabel* changesCaption_ = nullptr;         // "Список изменений:"
    QListWidget* changesList_ = nullptr;       // the changes
    QProgressBar* progressBar_ = nullptr;
    QPushButton* downloadButton_ = nullptr;   // "Скачать новую версию"
    QPushButton* okButton_ = nullptr;         // "OK"
    QPushButton* addressesButton_ = nullptr;  // "Адреса сайтов...", without a server address
    QFileDialog* saveDialog_ = nullptr;
    QTimer* blinkTimer_ = nullptr;  // the status line's blinking
    QVBoxLayout* layout_ = nullptr;
};

// The check shortly after start-up: sets `window`'s caption while it runs
// and puts the old one back afterwards; calls `message` with the new-version
// text when the published version differs from `version`. The request runs
// off the GUI thread; the function returns at once. Without an address it
// does nothing at all. A window closed meanwhile cancels the check.
void runAutomaticUpdateCheck(QWidget* window, const QString& base, const QString& version,
                             std::function<void(const QString&)> message);

}  // namespace tabulon
