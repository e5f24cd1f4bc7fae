/*
 * Runs the update code against an HTTP server on the loopback address: reading the version page,
 * judging a received file, the dialog, the automatic check and the download worker. The server
 * answers on threads of its own and shares its page, file, faults and counters with the test under
 * one mutex. A test sets these first, connects its spies or its log, and only then starts the
 * check or download. It then waits in the event loop, since results reach the GUI thread through
 * signals. What is left in the target folder and how often the server was asked are checked along
 * with the texts shown.
 */
#include "WidgetParts.h"
#include "update/Downloader.h"
#include "update/ProgramFileCheck.h"
#include "update/UpdateCheck.h"
#include "update/UpdateDialog.h"

#include "app/VersionInfo.h"

#include "LoopbackSite.h"
#include "TestHelpers.h"
#include "common/Cp1251.h"
#include "support/TextCodes.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

using namespace tabulon;
using tabulon::testing::part;
namespace fs = std::filesystem;

namespace {

// The version the tests claim to run, so their results do not hang on the version the program was
// built with.
const QString kRunning = QStringLiteral("6.5.0.3");

// How the server answers for the program file.
enum class FileFault { None, NotFound, Drop, Chunked };

// The update server on 127.0.0.1: the version page and the program file,
// both replaceable while it runs.
class UpdateServer {
public:
    // Sets up both handlers before the server listens, and returns only once it is running. A test
    // can thus ask base() for a page at once, and the destructor's stop() meets a server that has
    // started.
    UpdateServer()
    {
        // An idle connection is dropped after a second, which keeps stop() from waiting long for a
        // client that holds its connection open.
        server_.set_keep_alive_timeout(1);
        server_.Get("/Tabulon.htm", [this](const httplib::Request&, httplib::Response& res) {
            int delayMs = 0;
            {
                // The lock covers the choice of the answer but not the sleep below. While a
                // delayed answer waits, the test can still replace the page or read the counters,
                // and a second request can be served.
                std::lock_guard lock(mutex_);
                // Counted before any delay, so a test can wait for the count to reach 1 and know
                // that a request is under way but not yet answered.
                ++pageRequests_;
                if (!pageDelaysMs_.empty()) {
                    // Each request takes one delay off the front; with none left the answer goes
                    // out at once. A request answered with an error status uses up its delay
                    // without waiting.
                    delayMs = pageDelaysMs_.front();
                    pageDelaysMs_.pop_front();
                }
                if (pageStatus_ != 200) {
                    res.status = pageStatus_;
                    return;
                }
                // The text is copied into the answer before the sleep, so a delayed answer carries
                // the page as it was when the request came, even if setPage() has run since.
                // secondOpeningShowsSecondFetchOnly needs this.
                res.set_content(page_, "text/plain");
            }
            if (delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        });
        server_.Get("/Tabulon.exe", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            ++fileRequests_;
            // The content providers below run after this handler has returned and given up the
            // lock. The shared copy keeps their bytes alive and unchanged even if setFile() is
            // called meanwhile.
            const auto body = std::make_shared<std::string>(file_);
            switch (fault_) {
            case FileFault::None: res.set_content(*body, fileType_); break;
            case FileFault::NotFound: res.status = 404; break;
            case FileFault::Drop:  // announces the whole file, sends half
                res.set_content_provider(body->size(), "application/octet-stream",
                                         [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                             // The first call, at offset 0, sends half of the
                                             // announced bytes. The next call comes with a larger
                                             // offset and returns false, which breaks the
                                             // connection off before the rest.
                                             if (offset == 0)
                                                 sink.write(body->data(), body->size() / 2);
                                             return offset == 0;
                                         });
                break;
            case FileFault::Chunked:  // no size announced
                res.set_chunked_content_provider(fileType_, [body](std::size_t offset, httplib::DataSink& sink) {
                    // The file goes out in pieces of 4096 bytes until the offset reaches its end:
                    // 50000 bytes make twelve full pieces and one of 848. An empty file ends on
                    // the first call.
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    const std::size_t n = std::min<std::size_t>(4096, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
                break;
            }
        });
        // The port is bound here, before the thread exists, so port_ is known to the test and is
        // not written again while the server runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // listen_after_bind() runs on the other thread, so its start has to be waited for.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~UpdateServer()
    {
        // The order matters: listen_after_bind() returns only after stop(), so joining first would
        // hang, and a thread destroyed without being joined ends the program.
        server_.stop();
        thread_.join();
    }

    // Without a slash at the end; the tests that need the program file append "/Tabulon.exe"
    // themselves.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

    // The page as UTF-8 text; it goes out in Windows-1251.
    void setPage(const std::string& utf8Text, int status = 200)
    {
        std::lock_guard lock(mutex_);
        page_ = testing::cp1251Encoded(utf8Text);
        pageStatus_ = status;
    }
    // How long the next requests of the page wait before the answer, in
    // the order they come.
    void delayPages(std::deque<int> ms)
    {
        std::lock_guard lock(mutex_);
        pageDelaysMs_ = std::move(ms);
    }
    void setFile(std::string bytes, FileFault fault = FileFault::None,
                 std::string contentType = "application/octet-stream")
    {
        std::lock_guard lock(mutex_);
        file_ = std::move(bytes);
        fault_ = fault;
        fileType_ = std::move(contentType);
    }
    // Counts requests with any outcome, error answers included, so a 404 is seen as asked for.
    int pageRequests() const
    {
        std::lock_guard lock(mutex_);
        return pageRequests_;
    }
    int fileRequests() const
    {
        std::lock_guard lock(mutex_);
        return fileRequests_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    // Guards everything below it, which the handlers and the test both touch. It is mutable so
    // that the const counters can lock it.
    mutable std::mutex mutex_;
    std::string page_;
    int pageStatus_ = 200;
    std::deque<int> pageDelaysMs_;
    std::string file_;
    FileFault fault_ = FileFault::None;
    std::string fileType_;
    int pageRequests_ = 0;
    int fileRequests_ = 0;
};

// An address on this machine at a port nobody listens on, which stands for a server that is down.
QString unreachableBase()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(testing::unusedLoopbackPort());
}

// A made-up Windows program: its signature, then bytes of every value.
std::string programBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // The multiplier is odd, so the values run through the whole byte range, and i / 251 shifts
    // the pattern as it goes on. Bytes 4096 apart therefore differ, and a piece written twice or
    // in the wrong place would change the file.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    // Both lengths are cut to the size asked for, so a size of 0 stays empty and a size of 1 gives
    // just "M".
    bytes.replace(0, std::min<std::size_t>(size, 2), std::string_view("MZ").substr(0, size));
    return bytes;
}

// Works the digest out with Qt over the whole body, in lower case hex, as the expected value for
// what the update code computes from the pieces it receives.
std::string sha256Of(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

// Names in a folder, to see that no temporary file stayed behind.
QStringList entries(const fs::path& dir)
{
    QStringList names;
    for (const auto& e : fs::directory_iterator(dir))
        names << QString::fromStdString(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    names.sort();
    return names;
}

const std::string kNewerPage = "6.5.0.4\r\nне показывается\r\nИсправлен экспорт\r\nНовый конкурс\r\n";

// What a web server answers instead of the file when it wants a login.
const QByteArray kLoginPage("<html><body>Please log in</body></html>");
// These refusals are compared word for word in three places: from programFileRefusal() itself,
// from the worker and in the dialog's status line. The text must pass through all of them
// unchanged.
const QString kEmptyRefusal = QStringLiteral("Загрузка отклонена: сервер прислал пустой файл.");
const QString kPageRefusal = QStringLiteral("Загрузка отклонена: сервер прислал веб-страницу, а не программу.");
const QString kNotProgramRefusal =
    QStringLiteral("Загрузка отклонена: файл не похож на программу или установочный пакет.");
const QString kChecksumRefusal =
    QStringLiteral("Загрузка отклонена: контрольная сумма SHA-256 не совпадает с указанной на странице версии.");

// What the worker reported, as the GUI thread received it.
class ProgressLog : public QObject {
    Q_OBJECT
public:
    // Pairs of message kind and value in the order they arrived; the tests check the first, the
    // last and the climb in between.
    QList<QPair<int, qint64>> events;
    // Once false it stays false, so a single message on a wrong thread is enough to fail the test.
    bool allOnGuiThread = true;
    // Set on success and failure alike, so a test can wait for the end without knowing which it
    // will be.
    bool done = false;
    bool ok = false;
    QString reason;
    bool refused = false;

public slots:
    void record(int kind, qint64 value)
    {
        // thread() is the thread this log was made on, the test's own. A slot called directly from
        // the worker would run on another one and be caught here.
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == thread();
        events << qMakePair(kind, value);
    }
    void finish(bool success, const QString& why, bool wasRefused)
    {
        allOnGuiThread = allOnGuiThread && QThread::currentThread() == thread();
        done = true;
        ok = success;
        reason = why;
        refused = wasRefused;
    }
};

}  // namespace

// Covers the update code from the parsing functions up to the whole dialog. Each test that needs a
// server, a folder or a dialog makes its own, so none builds on what another left behind.
class TestUpdateDialog : public QObject {
    Q_OBJECT
private slots:
    void versionPageLines_data();
    void versionPageLines();
    void versionPageSha256_data();
    void versionPageSha256();
    void programFileRefusal_data();
    void programFileRefusal();

    void dialogCheck_data();
    void dialogCheck();
    void automaticCheck_data();
    void automaticCheck();
    void automaticCheckEndsWithItsWindow();
    void automaticCheckLeavesARunsCaption();
    void placedOnTheScreenInBothStates_data();
    void placedOnTheScreenInBothStates();
    void secondOpeningShowsSecondFetchOnly();

    void workerReportsProgressAndWritesFile_data();
    void workerReportsProgressAndWritesFile();
    void failedDownloadLeavesNoFile_data();
    void failedDownloadLeavesNoFile();
    void refusedDownloadLeavesNoFile_data();
    void refusedDownloadLeavesNoFile();
    void missingFolderSaysWhy();

    void dialogDownloadSucceeds();
    void dialogDownloadFails();
    void dialogChecksDownload_data();
    void dialogChecksDownload();
    void cancelledSaveDialogStartsNothing();

    void layoutAndTexts();
    void statusLineBlinks();
};

// --- the version page ---------------------------------------------------------

void TestUpdateDialog::versionPageLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // The break after the last line ends it and adds no empty line: with or without it the page
    // has three lines.
    QTest::newRow("CR LF, final break") << QByteArray("6.5.0.4\r\nx\r\na\r\n") << QStringList{"6.5.0.4", "x", "a"};
    QTest::newRow("no final break") << QByteArray("6.5.0.4\r\nx\r\na") << QStringList{"6.5.0.4", "x", "a"};
    QTest::newRow("bare LF and CR") << QByteArray("1\n2\r3") << QStringList{"1", "2", "3"};
    // Empty lines between others must be kept, since a line's meaning hangs on its position:
    // version, digest, changes.
    QTest::newRow("empty lines kept") << QByteArray("1\r\n\r\n\r\nb\r\n") << QStringList{"1", "", "", "b"};
    QTest::newRow("Windows-1251 text") << QByteArray("6.5.0.4\r\n\r\n\xcd\xee\xe2\xee\xe5")
                                       << QStringList{"6.5.0.4", "", QStringLiteral("Новое")};
    QTest::newRow("trailing blanks stay") << QByteArray("6.5.0.3 \r\n") << QStringList{"6.5.0.3 "};
    // An empty list stands for no page at all. A single line break is different: it gives a page
    // with one empty line.
    QTest::newRow("empty page") << QByteArray() << QStringList{};
    QTest::newRow("one line break") << QByteArray("\r\n") << QStringList{""};
}

void TestUpdateDialog::versionPageLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    const auto page = update::parseVersionPage(std::string_view(bytes.constData(), bytes.size()));
    // Zero bytes must give no value, anything else a page.
    QCOMPARE(page.has_value(), !lines.isEmpty());
    if (!page)
        return;
    QStringList got;
    for (const auto& l : page->lines)
        got << QString::fromStdString(l);
    QCOMPARE(got, lines);
    // The changes are what follows the first two lines: three lines give one, a page of one or two
    // gives none. The max() keeps 1 - 2 = -1 from turning into a huge unsigned number.
    QCOMPARE(page->changes().size(), static_cast<std::size_t>(std::max<qsizetype>(0, lines.size() - 2)));
}

void TestUpdateDialog::versionPageSha256_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("sha256");  // empty: none given

    // Sixteen hex digits four times over make the 64 that a SHA-256 has.
    const QByteArray lower("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    const QByteArray upper = lower.toUpper();
    auto page = [](const QByteArray& line2) { return "6.5.0.4\r\n" + line2 + "\r\nИсправление\r\n"; };

    QTest::newRow("lower case") << page("sha256:" + lower) << QString(lower);
    // Name and digits may be in either case, but the digest is handed on in lower case.
    QTest::newRow("upper case digits") << page("sha256:" + upper) << QString(lower);
    QTest::newRow("upper case name") << page("SHA256:" + lower) << QString(lower);
    QTest::newRow("blanks around") << page("  sha256: " + lower + " \t") << QString(lower);
    QTest::newRow("last line") << QByteArray("6.5.0.4\r\nsha256:" + lower) << QString(lower);
    // The length must be exactly 64: one digit fewer or more and the line counts as holding no
    // digest, not as a damaged one.
    QTest::newRow("63 digits") << page("sha256:" + lower.left(63)) << QString();
    QTest::newRow("65 digits") << page("sha256:" + lower + "0") << QString();
    QTest::newRow("not hex") << page("sha256:" + lower.left(63) + "g") << QString();
    // Blanks may follow the digest, other text may not.
    QTest::newRow("more after it") << page("sha256:" + lower + " x") << QString();
    QTest::newRow("no colon") << page("sha256 " + lower) << QString();
    QTest::newRow("another digest") << page("sha1:" + lower.left(40)) << QString();
    QTest::newRow("digits alone") << page(lower) << QString();
    QTest::newRow("any text") << page("не показывается") << QString();
    QTest::newRow("empty line") << page("") << QString();
    QTest::newRow("on line 3") << QByteArray("6.5.0.4\r\n\r\nsha256:" + lower) << QString();
    QTest::newRow("no line 2") << QByteArray("6.5.0.4\r\n") << QString();
}

void TestUpdateDialog::versionPageSha256()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, sha256);

    const auto page = update::parseVersionPage(std::string_view(bytes.constData(), bytes.size()));
    QVERIFY(page);
    QCOMPARE(QString::fromStdString(page->programSha256()), sha256);
}

void TestUpdateDialog::programFileRefusal_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expectedSha256");  // empty: none given
    QTest::addColumn<QString>("refusal");            // empty: taken

    const QByteArray octets("application/octet-stream");
    // The length is given because the bytes hold zeros; without it the array would end at the
    // first one.
    const QByteArray windows("MZ\x90\x00\x03\x00\x00\x00\x04\x00", 10);
    const QByteArray elf("\177ELF\x02\x01\x01\x00", 8);
    // A Debian package is an ar archive whose first member is debian-binary. The "other archive"
    // row below starts with the same ar signature but another member, and is refused.
    const QByteArray deb("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n");
    const QByteArray zip("PK\x03\x04\x14\x00", 6);
    const QByteArray windowsSha = QByteArray::fromStdString(sha256Of(windows.toStdString()));

    QTest::newRow("Windows program") << octets << windows << QByteArray() << QString();
    QTest::newRow("ELF program") << octets << elf << QByteArray() << QString();
    QTest::newRow("Debian package") << QByteArray("application/vnd.debian.binary-package") << deb << QByteArray()
                                    << QString();
    // A server that names no type does not spoil a good file: the signature alone decides.
    QTest::newRow("no type sent") << QByteArray() << windows << QByteArray() << QString();
    QTest::newRow("signature alone") << octets << QByteArray("MZ") << QByteArray() << QString();

    QTest::newRow("empty") << octets << QByteArray() << QByteArray() << kEmptyRefusal;
    // Emptiness is judged before the type, so an empty answer typed as a page is called empty and
    // not a page.
    QTest::newRow("empty, typed as a page") << QByteArray("text/html") << QByteArray() << QByteArray() << kEmptyRefusal;

    QTest::newRow("login page") << QByteArray("text/html; charset=utf-8") << kLoginPage << QByteArray() << kPageRefusal;
    QTest::newRow("page typed as a program") << octets << kLoginPage << QByteArray() << kPageRefusal;
    // A byte order mark and blanks ahead of the markup are skipped, so the page is known even
    // without a type.
    QTest::newRow("page after mark and blanks")
        << QByteArray() << QByteArray("\xEF\xBB\xBF \r\n\t<!doctype html>") << QByteArray() << kPageRefusal;
    QTest::newRow("page in capitals") << octets << QByteArray("<HTML><BODY>") << QByteArray() << kPageRefusal;
    QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("Not found") << QByteArray() << kPageRefusal;
    // The type alone is enough to refuse: the body here is a proper program, but the server calls
    // it a page. The comparison ignores case.
    QTest::newRow("type in capitals") << QByteArray("Text/HTML") << windows << QByteArray() << kPageRefusal;
    QTest::newRow("program typed as text") << QByteArray("text/plain") << windows << QByteArray() << kPageRefusal;
    QTest::newRow("XHTML") << QByteArray("application/xhtml+xml") << windows << QByteArray() << kPageRefusal;
    // A matching digest does not make a web page acceptable; the kind of file is judged ahead of
    // the checksum.
    QTest::newRow("page with the right digest")
        << QByteArray("text/html") << kLoginPage << QByteArray::fromStdString(sha256Of(kLoginPage.toStdString()))
        << kPageRefusal;

    QTest::newRow("zip archive") << QByteArray("application/zip") << zip << QByteArray() << kNotProgramRefusal;
    QTest::newRow("other archive") << octets << QByteArray("!<arch>\nlibfoo.o/") << QByteArray() << kNotProgramRefusal;
    QTest::newRow("signature in lower case")
        << octets << QByteArray("mz\x90\x00", 4) << QByteArray() << kNotProgramRefusal;
    QTest::newRow("ELF without its first byte")
        << octets << QByteArray("ELF\x02") << QByteArray() << kNotProgramRefusal;
    // The signature must stand at the very start; the blanks skipped when looking for a page are
    // not skipped here.
    QTest::newRow("signature further in") << octets << QByteArray(" MZ") << QByteArray() << kNotProgramRefusal;
    QTest::newRow("other markup") << octets << QByteArray("<?xml version=\"1.0\"?>") << QByteArray()
                                  << kNotProgramRefusal;

    QTest::newRow("digest matches") << octets << windows << windowsSha << QString();
    // The expected digest may come in capitals, while the one worked out is in lower case.
    QTest::newRow("digest in capitals") << octets << windows << windowsSha.toUpper() << QString();
    QTest::newRow("digest differs") << octets << windows << QByteArray(64, '0') << kChecksumRefusal;
    // The file passes as a program and fails on the digest alone.
    QTest::newRow("digest of another program") << octets << elf << windowsSha << kChecksumRefusal;
}

void TestUpdateDialog::programFileRefusal()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expectedSha256);
    QFETCH(QString, refusal);

    // The strings get names so that they outlive the struct below, which is handed a view into
    // bytes.
    const std::string bytes = body.toStdString(), type = contentType.toStdString();
    const std::string digest = sha256Of(bytes);
    // The check is given the file's head, its full size and its digest, not the whole content, so
    // the worker need not keep a download in memory to have it judged.
    const update::ReceivedProgramFile file{type, std::string_view(bytes).substr(0, update::kProgramFileHeadBytes),
                                           bytes.size(), digest};
    QCOMPARE(QString::fromStdString(update::programFileRefusal(file, expectedSha256.toStdString())), refusal);
}

// --- the checks -----------------------------------------------------------------

namespace {

// NoAddress differs from Down: with no address set, no request may be made at all.
enum class Server { Up, Down, NoAddress };

}  // namespace

// Lets the enum be a column of a data table. The macro has to stand at global scope, so the
// unnamed namespace is closed before it.
Q_DECLARE_METATYPE(Server)

void TestUpdateDialog::dialogCheck_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("changes");  // empty: no list, "OK" shown

    const QString latest = QStringLiteral("Используется последняя версия программы");
    const QString down = QStringLiteral("Сервер недоступен. Попробуйте позже...");
    const QString fresh = QStringLiteral("Доступна НОВАЯ версия: ");

    QTest::newRow("same version") << Server::Up << QStringLiteral("6.5.0.3\r\n\r\nчто-то") << 200 << latest << 100
                                  << QStringList{};
    QTest::newRow("newer") << Server::Up << QString::fromStdString(kNewerPage) << 200 << fresh + "6.5.0.4" << 257
                           << QStringList{"Исправлен экспорт", "Новый конкурс"};
    QTest::newRow("older counts as new") << Server::Up << QStringLiteral("6.5.0.2\r\n\r\nоткат") << 200
                                         << fresh + "6.5.0.2" << 257 << QStringList{"откат"};
    QTest::newRow("any other text") << Server::Up << QStringLiteral("new\r\nx\r\nизменение") << 200 << fresh + "new"
                                    << 257 << QStringList{"изменение"};
    // A page with a version and nothing else still offers the download, with an empty list of
    // changes.
    QTest::newRow("newer, no changes") << Server::Up << QStringLiteral("6.5.0.4") << 200 << fresh + "6.5.0.4" << 257
                                       << QStringList{};
    // An answer that gives no page, be it empty or a 404, is shown to the user in the same words
    // as a server that cannot be reached.
    QTest::newRow("empty page") << Server::Up << QString() << 200 << down << 100 << QStringList{};
    QTest::newRow("page missing") << Server::Up << QStringLiteral("6.5.0.4") << 404 << down << 100 << QStringList{};
    QTest::newRow("server down") << Server::Down << QString() << 200 << down << 100 << QStringList{};
    // Without an address nothing is asked of a server: the line says so,
    // and the way to set it is beside "OK".
    QTest::newRow("no address") << Server::NoAddress << QString() << 200
                                << QStringLiteral("Адрес сервера обновлений не задан.") << 100 << QStringList{};
}

void TestUpdateDialog::dialogCheck()
{
    QFETCH(Server, server);
    QFETCH(QString, page);
    QFETCH(int, status);
    QFETCH(QString, statusText);
    QFETCH(int, height);
    QFETCH(QStringList, changes);

    // The server is started in every case, so that the count at the end can show it was not asked
    // when the dialog had another address or none.
    UpdateServer site;
    site.setPage(page.toStdString(), status);
    UpdateDialog dlg;
    dlg.setUpdateAddress(server == Server::Up ? site.base() : server == Server::Down ? unreachableBase() : QString());
    dlg.setCurrentVersion(kRunning);
    // The spy is connected before show(), because opening the dialog is what starts the check.
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);

    dlg.show();
    // wait() sees only signals sent after it is called, so checkFinished has to come out of the
    // event loop in each case, also when no address is set.
    QVERIFY(checked.wait(15000));

    // The expected text decides between two layouts: 257 pixels high with the list and the
    // download button, or 100 with "OK" alone.
    const bool isNew = statusText.startsWith(QStringLiteral("Доступна"));
    QCOMPARE(part<QLabel>(dlg, "currentVersionLabel")->text(), kRunning);
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), statusText);
    QCOMPARE(dlg.height(), height);
    QCOMPARE(dlg.width(), 319);
    QCOMPARE(part<QPushButton>(dlg, "okButton")->isVisible(), !isNew);
    // The button that leads to the addresses appears only when the missing address is the trouble,
    // not when a server fails to answer.
    QCOMPARE(part<QPushButton>(dlg, "addressesButton")->isVisible(), server == Server::NoAddress);
    QCOMPARE(part<QListWidget>(dlg, "changesList")->isVisible(), isNew);
    QCOMPARE(part<QLabel>(dlg, "changesCaption")->isVisible(), isNew);
    QCOMPARE(part<QPushButton>(dlg, "downloadButton")->isVisible(), isNew);
    QVERIFY(!part<QProgressBar>(dlg, "progressBar")->isVisible());
    QStringList listed;
    for (int i = 0; i < part<QListWidget>(dlg, "changesList")->count(); ++i)
        listed << part<QListWidget>(dlg, "changesList")->item(i)->text();
    QCOMPARE(listed, isNew ? changes : QStringList{});
    // Opening the dialog once asks once: a failed answer such as the 404 is not followed by
    // another try.
    QCOMPARE(site.pageRequests(), server == Server::Up ? 1 : 0);
}

void TestUpdateDialog::automaticCheck_data()
{
    QTest::addColumn<Server>("server");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("announced");

    QTest::newRow("same version") << Server::Up << QStringLiteral("6.5.0.3\r\n\r\nx") << false;
    QTest::newRow("newer") << Server::Up << QString::fromStdString(kNewerPage) << true;
    QTest::newRow("older") << Server::Up << QStringLiteral("6.5.0.2\r\n") << true;
    QTest::newRow("any other text") << Server::Up << QStringLiteral("new\r\n") << true;
    // Unlike the dialog, the automatic check keeps quiet about a server that is down: no message,
    // and the caption comes back.
    QTest::newRow("server down") << Server::Down << QString() << false;
}

void TestUpdateDialog::automaticCheck()
{
    QFETCH(Server, server);
    QFETCH(QString, page);
    QFETCH(bool, announced);

    UpdateServer site;
    site.setPage(page.toStdString());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tabulon"));
    QStringList messages;
    QStringList captionsAtMessage;

    // The callback stands in for the message box. It notes the window's caption too, so the order
    // of message and caption can be checked afterwards.
    runAutomaticUpdateCheck(&window, server == Server::Up ? site.base() : unreachableBase(), kRunning,
                            [&](const QString& text) {
                                messages << text;
                                captionsAtMessage << window.windowTitle();
                            });
    // The caption changes within the call itself, as no event has been handled since.
    QCOMPARE(window.windowTitle(), QStringLiteral("ИДЕТ ПРОВЕРКА ОБНОВЛЕНИЙ......................."));
    QTRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("Tabulon"), 15000);

    if (announced) {
        QCOMPARE(messages, QStringList{QStringLiteral(
                               "Доступна новая версия программы! Щелкаем правой кнопкой мыши картинку :)")});
        // The message comes while the check's caption is still up; the old one is put back after
        // it.
        QCOMPARE(captionsAtMessage.value(0), QStringLiteral("ИДЕТ ПРОВЕРКА ОБНОВЛЕНИЙ......................."));
    } else {
        QVERIFY(messages.isEmpty());
    }
    QCOMPARE(site.pageRequests(), server == Server::Up ? 1 : 0);
    // Nothing of the check is left on the window.
    QTRY_VERIFY(window.findChildren<update::VersionPageRequest*>().isEmpty());
}

void TestUpdateDialog::automaticCheckEndsWithItsWindow()
{
    UpdateServer site;
    site.setPage(kNewerPage);

    // Without an address: no request and the caption never changes.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tabulon"));
    // Shared by both checks of this test; neither may add to it.
    int messages = 0;
    runAutomaticUpdateCheck(&window, QString(), kRunning, [&](const QString&) { ++messages; });
    QCOMPARE(window.windowTitle(), QStringLiteral("Tabulon"));
    QVERIFY(window.findChildren<update::VersionPageRequest*>().isEmpty());

    // A window that goes while its check runs takes the check with it.
    site.delayPages({300});
    auto* doomed = new QWidget;
    runAutomaticUpdateCheck(doomed, site.base(), kRunning, [&](const QString&) { ++messages; });
    // Waits until the request is at the server, whose answer is held for 300 ms, so the window is
    // deleted in the middle of its check.
    QTRY_COMPARE(site.pageRequests(), 1);
    delete doomed;
    // Handles the events still waiting, so that a message already queued for the deleted window
    // would be counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(messages, 0);
}

// Where the dialog may stand.
enum class Placed { Centred, AtTheTop, AtBottomRight };
Q_DECLARE_METATYPE(Placed)

void TestUpdateDialog::placedOnTheScreenInBothStates_data()
{
    // The test platform's screen is 800 x 800; it frames each window with
    // 2 pixels on every side.
    QTest::addColumn<QRect>("mainWindow");
    // The page picks the dialog's height, since a newer version needs the tall layout and the same
    // version the short one.
    QTest::addColumn<QString>("page");
    QTest::addColumn<Placed>("placed");

    const QString newer = QStringLiteral("6.5.0.4\r\n\r\nx\r\n"), same = QStringLiteral("6.5.0.3\r\n");
    // Tall, the dialog is 319 x 257, or 323 x 261 with its frame, which fits around the centre of
    // this window with room to spare.
    QTest::newRow("full, room to centre") << QRect(100, 200, 519, 357) << newer << Placed::Centred;
    QTest::newRow("short, room to centre") << QRect(100, 200, 519, 300) << same << Placed::Centred;
    // The first start's window at the screen's top: never above it.
    QTest::newRow("full, window at the top") << QRect(0, 0, 450, 85) << newer << Placed::AtTheTop;
    // The window's centre is some 10 pixels down and the framed dialog 104 high, so centring would
    // put its top about 42 above the screen.
    QTest::newRow("short, window at the top") << QRect(0, 0, 450, 20) << same << Placed::AtTheTop;
    // The window reaches past the screen's right and bottom edges, and its centre lies outside, so
    // the dialog has to be pushed back along both axes.
    QTest::newRow("short, window at the bottom right") << QRect(700, 760, 450, 85) << same << Placed::AtBottomRight;
}

void TestUpdateDialog::placedOnTheScreenInBothStates()
{
    QFETCH(QRect, mainWindow);
    QFETCH(QString, page);
    QFETCH(Placed, placed);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The numbers of the data rows hold only for this screen. Checking it first makes a different
    // platform fail here and not in a puzzling place further down.
    QCOMPARE(area, QRect(0, 0, 800, 800));

    UpdateServer site;
    site.setPage(page.toStdString());
    QWidget main;
    main.setGeometry(mainWindow);
    main.show();
    UpdateDialog dlg(&main);
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);
    dlg.show();
    QVERIFY(checked.wait(15000));

    const QRect frame = dlg.frameGeometry();
    // Two pixels of frame on either side add four to width and height; the placing is judged with
    // the frame included.
    QCOMPARE(frame.size(), dlg.size() + QSize(4, 4));
    QVERIFY2(
        area.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // One pixel of difference is allowed, because the centre of a rectangle with an even side
    // falls between two pixels and is rounded.
    const QPoint offCentre = frame.center() - main.frameGeometry().center();
    switch (placed) {
    case Placed::Centred: QVERIFY(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1); break;
    case Placed::AtTheTop:
        // Only the height had to give way: sideways the dialog still stands at the window's
        // centre.
        QVERIFY(std::abs(offCentre.x()) <= 1);
        QCOMPARE(frame.top(), area.top());
        break;
    case Placed::AtBottomRight:
        QCOMPARE(frame.bottom(), area.bottom());
        QCOMPARE(frame.right(), area.right());
        break;
    }
}

// A run that starts while a slow check goes on sets its own caption; the
// check's end must not put back the one it found.
void TestUpdateDialog::automaticCheckLeavesARunsCaption()
{
    UpdateServer site;
    site.setPage(kNewerPage);
    site.delayPages({300});
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tabulon"));
    int messages = 0;
    runAutomaticUpdateCheck(&window, site.base(), kRunning, [&](const QString&) { ++messages; });
    // The check must be under way before the caption changes, or the new caption would be the one
    // it found.
    QTRY_COMPARE(site.pageRequests(), 1);
    window.setWindowTitle(QStringLiteral("Tabulon [Режим Большие Гонки]"));
    // The caption no longer tells when the check ends, so the request object's disappearance is
    // taken as the sign.
    QTRY_VERIFY(window.findChildren<update::VersionPageRequest*>().isEmpty());
    // Leaving the caption alone does not silence the check: the newer version is still announced.
    QCOMPARE(messages, 1);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tabulon [Режим Большие Гонки]"));
}

void TestUpdateDialog::secondOpeningShowsSecondFetchOnly()
{
    UpdateServer site;
    site.setPage("6.5.0.9\r\n\r\nпервая страница\r\n");
    // The first answer would come well before the second.
    site.delayPages({300, 1000});
    UpdateDialog dlg;
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);

    dlg.show();
    // Closed and opened again before the first answer came.
    QTRY_COMPARE(site.pageRequests(), 1);
    // The server has copied the first page into its answer by now, so the new page below goes only
    // to the second request.
    dlg.hide();
    site.setPage(kNewerPage);
    dlg.show();

    QVERIFY(checked.wait(15000));
    // Two openings but one signal: the answer meant for the closed dialog was dropped without a
    // word.
    QCOMPARE(checked.count(), 1);
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("Доступна НОВАЯ версия: 6.5.0.4"));
    QCOMPARE(part<QListWidget>(dlg, "changesList")->count(), 2);
    QCOMPARE(part<QListWidget>(dlg, "changesList")->item(0)->text(), QStringLiteral("Исправлен экспорт"));

    // A later opening replaces the list rather than adding to it.
    dlg.hide();
    // No delays are left by now, so this page is answered at once.
    site.setPage("6.5.0.5\r\n\r\nтолько это\r\n");
    dlg.show();
    QVERIFY(checked.wait(15000));
    QCOMPARE(part<QListWidget>(dlg, "changesList")->count(), 1);
    QCOMPARE(part<QListWidget>(dlg, "changesList")->item(0)->text(), QStringLiteral("только это"));
}

// --- the worker -------------------------------------------------------------------

void TestUpdateDialog::workerReportsProgressAndWritesFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("chunked");
    // With a digest given, the worker must reach the same sum from the pieces it received as
    // sha256Of() does from the whole body.
    QTest::addColumn<bool>("digestGiven");  // the body's SHA-256, over every chunk

    QTest::newRow("size announced") << 300000 << false << false;
    QTest::newRow("size not announced") << 50000 << true << false;
    QTest::newRow("size announced, digest given") << 300000 << false << true;
    QTest::newRow("size not announced, digest given") << 50000 << true << true;
}

void TestUpdateDialog::workerReportsProgressAndWritesFile()
{
    QFETCH(int, size);
    QFETCH(bool, chunked);
    QFETCH(bool, digestGiven);

    UpdateServer site;
    const std::string body = programBytes(static_cast<std::size_t>(size));
    // The chunked answer carries no length, so the worker cannot know the size beforehand.
    site.setFile(body, chunked ? FileFault::Chunked : FileFault::None);
    testing::TempDir dir;
    // Neither folder exists yet; the worker has to make both before it can write.
    const fs::path target = dir.path() / "new folder" / "deeper" / "Tabulon.exe";

    ProgressLog log;
    Downloader worker(site.base() + "/Tabulon.exe", QString::fromStdString(target.string()));
    if (digestGiven)
        worker.setExpectedSha256(sha256Of(body));
    // Queued connections carry the worker's signals over to the log's thread, where the event loop
    // calls the slots. They are made before start(), so no message is lost.
    connect(&worker, &Downloader::progress, &log, &ProgressLog::record, Qt::QueuedConnection);
    connect(&worker, &Downloader::completed, &log, &ProgressLog::finish, Qt::QueuedConnection);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.done, 15000);
    // The last signal can arrive while the worker is still on its way out, so its end is waited
    // for before the object is destroyed.
    worker.wait();

    QVERIFY2(log.ok, qPrintable(log.reason));
    QVERIFY(!log.refused);
    QVERIFY(log.allOnGuiThread);
    QCOMPARE(testing::readFile(target), body);
    // One name in the folder means that no file used during the transfer was left beside the
    // finished one.
    QCOMPARE(entries(target.parent_path()), QStringList{"Tabulon.exe"});

    // Begins with the expected size, climbs to the whole file, ends at 0.
    QVERIFY(log.events.size() >= 3);
    // The first message gives the size to expect, or 0 when the server announced none.
    QCOMPARE(log.events.first(), qMakePair(int(Downloader::TransferBegins), qint64(chunked ? 0 : size)));
    QCOMPARE(log.events.last(), qMakePair(int(Downloader::TransferProgress), qint64(0)));
    // The message before the closing 0 carries the full size, even if it was not known at the
    // start.
    QCOMPARE(log.events[log.events.size() - 2], qMakePair(int(Downloader::TransferProgress), qint64(size)));
    // Starts at 2 because event 0 holds the total and event 1 is the first progress, which has
    // nothing to climb from. The closing 0 is left out too.
    for (int i = 2; i < log.events.size() - 1; ++i) {
        QCOMPARE(log.events[i].first, int(Downloader::TransferProgress));
        QVERIFY(log.events[i].second > log.events[i - 1].second);
    }
}

void TestUpdateDialog::failedDownloadLeavesNoFile_data()
{
    QTest::addColumn<Server>("server");
    // The fault travels as an int, since FileFault is not declared as a meta type the way Server
    // is.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("cap");  // 0: the program file's own limit
    QTest::addColumn<QString>("reason");

    QTest::newRow("not found") << Server::Up << int(FileFault::NotFound) << 0
                               << QStringLiteral("сервер ответил кодом 404");
    QTest::newRow("connection dropped") << Server::Up << int(FileFault::Drop) << 0
                                        << QStringLiteral("соединение разорвано");
    // The 100000 bytes are more than the limit of 1000 set here. With the size announced this
    // shows at once; in the chunked row below it shows only as the bytes come in.
    QTest::newRow("announced too large") << Server::Up << int(FileFault::None) << 1000
                                         << QStringLiteral("ответ больше 1000 байт");
    QTest::newRow("grows too large") << Server::Up << int(FileFault::Chunked) << 1000
                                     << QStringLiteral("ответ больше 1000 байт");
    QTest::newRow("server down") << Server::Down << int(FileFault::None) << 0
                                 << QStringLiteral("сервер не принимает соединение");
}

void TestUpdateDialog::failedDownloadLeavesNoFile()
{
    QFETCH(Server, server);
    QFETCH(int, fault);
    QFETCH(int, cap);
    QFETCH(QString, reason);

    UpdateServer site;
    site.setFile(programBytes(100000), static_cast<FileFault>(fault));
    // A copy of the program file's own limits, of which only the size is lowered, and only where
    // the row asks for it.
    update::TransferLimits limits = update::kProgramFileLimits;
    if (cap > 0)
        limits.maxBodyBytes = static_cast<std::size_t>(cap);
    const QString base = server == Server::Up ? site.base() : unreachableBase();

    // Each fault is tried twice: in an empty folder, which must stay empty, and over an older
    // program, which must keep its content.
    for (const bool existing : {false, true}) {
        testing::TempDir dir;
        const fs::path target = existing ? dir.write("Tabulon.exe", "the old program") : dir.path() / "Tabulon.exe";

        ProgressLog log;
        Downloader worker(base + "/Tabulon.exe", QString::fromStdString(target.string()), limits);
        connect(&worker, &Downloader::progress, &log, &ProgressLog::record, Qt::QueuedConnection);
        connect(&worker, &Downloader::completed, &log, &ProgressLog::finish, Qt::QueuedConnection);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.done, 15000);
        worker.wait();

        QVERIFY(!log.ok);
        // Only the beginning is compared, as more detail may follow the reason.
        QVERIFY2(log.reason.startsWith(reason), qPrintable(log.reason));
        if (existing) {
            QCOMPARE(testing::readFile(target), std::string("the old program"));
            QCOMPARE(entries(dir.path()), QStringList{"Tabulon.exe"});
        } else {
            QCOMPARE(entries(dir.path()), QStringList{});
        }
        // A transfer that began also ends, so the bar goes back to 0.
        if (!log.events.isEmpty())
            QCOMPARE(log.events.last(), qMakePair(int(Downloader::TransferProgress), qint64(0)));
    }
}

void TestUpdateDialog::refusedDownloadLeavesNoFile_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QByteArray>("expectedSha256");  // empty: none given
    QTest::addColumn<QString>("reason");

    const QByteArray octets("application/octet-stream");
    const QByteArray program = QByteArray::fromStdString(programBytes(100000));

    QTest::newRow("empty answer") << QByteArray() << octets << false << QByteArray() << kEmptyRefusal;
    QTest::newRow("empty answer, in chunks") << QByteArray() << octets << true << QByteArray() << kEmptyRefusal;
    QTest::newRow("login page") << kLoginPage << QByteArray("text/html; charset=utf-8") << false << QByteArray()
                                << kPageRefusal;
    QTest::newRow("page, in chunks") << kLoginPage << octets << true << QByteArray() << kPageRefusal;
    QTest::newRow("archive") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) << QByteArray("application/zip") << false
                             << QByteArray() << kNotProgramRefusal;
    // A well-formed digest that is not the body's: the transfer itself succeeds and the file is
    // turned down afterwards.
    QTest::newRow("digest differs") << program << octets << false << QByteArray(64, 'a') << kChecksumRefusal;
    QTest::newRow("digest differs, in chunks") << program << octets << true << QByteArray(64, 'a') << kChecksumRefusal;
}

void TestUpdateDialog::refusedDownloadLeavesNoFile()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, chunked);
    QFETCH(QByteArray, expectedSha256);
    QFETCH(QString, reason);

    UpdateServer site;
    site.setFile(body.toStdString(), chunked ? FileFault::Chunked : FileFault::None, contentType.toStdString());

    // As with a failed transfer, a refusal must neither create a file nor touch the one that is
    // there.
    for (const bool existing : {false, true}) {
        testing::TempDir dir;
        const fs::path target = existing ? dir.write("Tabulon.exe", "the old program") : dir.path() / "Tabulon.exe";

        ProgressLog log;
        Downloader worker(site.base() + "/Tabulon.exe", QString::fromStdString(target.string()));
        // An empty text means that no digest was given, and then none is compared.
        worker.setExpectedSha256(expectedSha256.toStdString());
        connect(&worker, &Downloader::progress, &log, &ProgressLog::record, Qt::QueuedConnection);
        connect(&worker, &Downloader::completed, &log, &ProgressLog::finish, Qt::QueuedConnection);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(log.done, 15000);
        worker.wait();

        QVERIFY(!log.ok);
        // Tells a file that arrived and was turned down from a transfer that broke off;
        // missingFolderSaysWhy expects false here.
        QVERIFY(log.refused);
        QCOMPARE(log.reason, reason);
        if (existing) {
            QCOMPARE(testing::readFile(target), std::string("the old program"));
            QCOMPARE(entries(dir.path()), QStringList{"Tabulon.exe"});
        } else {
            QCOMPARE(entries(dir.path()), QStringList{});
        }
        if (!log.events.isEmpty())
            QCOMPARE(log.events.last(), qMakePair(int(Downloader::TransferProgress), qint64(0)));
    }
    // One request for each of the two passes: a refused file is not asked for again.
    QCOMPARE(site.fileRequests(), 2);
}

// The folder for the file cannot be made: the reason is the user's words,
// and nothing is asked of the server.
void TestUpdateDialog::missingFolderSaysWhy()
{
    UpdateServer site;
    site.setFile(programBytes(1000));
    testing::TempDir dir;
    // A file stands where the path needs a folder, so the folder below it cannot be made on any
    // system.
    dir.write("blocker", "a file where a folder should be");
    const fs::path folder = dir.path() / "blocker" / "new";

    ProgressLog log;
    Downloader worker(site.base() + "/Tabulon.exe", QString::fromStdString((folder / "Tabulon.exe").string()));
    connect(&worker, &Downloader::completed, &log, &ProgressLog::finish, Qt::QueuedConnection);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.done, 15000);
    worker.wait();

    QVERIFY(!log.ok);
    QVERIFY(!log.refused);
    // The text names the folder that could not be made, not the program file in it, and gives the
    // cause after the colon.
    QCOMPARE(log.reason, QStringLiteral("Не удалось создать папку ") + QString::fromStdString(folder.string()) +
                             QStringLiteral(": в пути вместо папки стоит файл"));
    // The folder is tried before the transfer, so a download that could not be saved is not begun.
    QCOMPARE(site.fileRequests(), 0);
}

// --- downloading from the dialog ----------------------------------------------------

void TestUpdateDialog::dialogDownloadSucceeds()
{
    UpdateServer site;
    site.setPage(kNewerPage);
    const std::string body = programBytes(200000);
    site.setFile(body);
    testing::TempDir dir;
    const QString target = QString::fromStdString((dir.path() / "Tabulon.exe").string());

    UpdateDialog dlg;
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    QWidget* pickerParent = nullptr;
    // Takes the place of the file dialog, which would wait for a user. It notes which widget it
    // was given as the parent.
    dlg.setSaveFilePicker([&](QWidget* parent) {
        pickerParent = parent;
        return target;
    });
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);
    QSignalSpy finished(&dlg, &UpdateDialog::downloadFinished);
    dlg.show();
    QVERIFY(checked.wait(15000));

    part<QPushButton>(dlg, "downloadButton")->click();
    // The picker is asked within the click itself, with the dialog as its parent.
    QCOMPARE(pickerParent, static_cast<QWidget*>(&dlg));
    // No events have been handled since the click, so what follows is the dialog's state as the
    // download starts, however fast the server answers.
    QVERIFY(dlg.downloading());
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("дождитесь окончания загрузки..."));
    QVERIFY(part<QProgressBar>(dlg, "progressBar")->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(part<QLabel>(dlg, "currentVersionCaption")),
                       static_cast<QWidget*>(part<QLabel>(dlg, "currentVersionLabel")),
                       static_cast<QWidget*>(part<QLabel>(dlg, "changesCaption")),
                       static_cast<QWidget*>(part<QListWidget>(dlg, "changesList")),
                       static_cast<QWidget*>(part<QPushButton>(dlg, "downloadButton"))})
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    // One download at a time: a second click asks for nothing.
    int askedAgain = 0;
    // The new picker only counts. download() must return before it gets as far as asking for a
    // file.
    dlg.setSaveFilePicker([&](QWidget*) {
        ++askedAgain;
        return target;
    });
    dlg.download();
    QCOMPARE(askedAgain, 0);

    QVERIFY(finished.wait(15000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(testing::readFile(dir.path() / "Tabulon.exe"), body);
    QCOMPARE(entries(dir.path()), QStringList{"Tabulon.exe"});
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("Файл успешно сохранен в \n") + target);
    // The dialog closes itself on success. From here on the parts are asked with isHidden(), since
    // nothing inside a closed dialog is visible.
    QVERIFY(!dlg.isVisible());
    QVERIFY(!part<QTimer>(dlg, "blinkTimer")->isActive());
    // Blinking hides the line every other time, so stopping the timer is not enough: the line has
    // to be shown again for good.
    QVERIFY(!part<QLabel>(dlg, "statusLabel")->isHidden());
    QVERIFY(part<QProgressBar>(dlg, "progressBar")->isHidden());
    QVERIFY(!part<QLabel>(dlg, "currentVersionCaption")->isHidden());
    QVERIFY(!part<QLabel>(dlg, "currentVersionLabel")->isHidden());
    // The progress messages reached the bar: its range is the file's size
    // and the end of the transfer put it back to 0.
    QCOMPARE(part<QProgressBar>(dlg, "progressBar")->maximum(), int(body.size()));
    QCOMPARE(part<QProgressBar>(dlg, "progressBar")->value(), 0);
    QVERIFY(!dlg.downloading());
    // Confirms from the server's side that the second download() call started nothing.
    QCOMPARE(site.fileRequests(), 1);
}

void TestUpdateDialog::dialogDownloadFails()
{
    UpdateServer site;
    site.setPage(kNewerPage);
    // The server announces the whole file and sends half, so the failure comes after the transfer
    // has begun.
    site.setFile(programBytes(200000), FileFault::Drop);
    testing::TempDir dir;
    // A file already stands at the target, as when the user picks the running program's own name.
    const fs::path target = dir.write("Tabulon.exe", "the old program");

    UpdateDialog dlg;
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    dlg.setSaveFilePicker([&](QWidget*) { return QString::fromStdString(target.string()); });
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);
    QSignalSpy finished(&dlg, &UpdateDialog::downloadFinished);
    dlg.show();
    QVERIFY(checked.wait(15000));
    dlg.download();
    QVERIFY(finished.wait(15000));

    QCOMPARE(finished.first().first().toBool(), false);
    // The line has a general first part and the worker's reason below it; what follows the reason
    // is left open.
    QVERIFY2(part<QLabel>(dlg, "statusLabel")
                 ->text()
                 .startsWith(QStringLiteral("Не удалось скачать файл\nсоединение разорвано")),
             qPrintable(part<QLabel>(dlg, "statusLabel")->text()));
    // Stays open with "OK" so that the reason can be read.
    QVERIFY(dlg.isVisible());
    QVERIFY(part<QPushButton>(dlg, "okButton")->isVisible());
    QVERIFY(!part<QProgressBar>(dlg, "progressBar")->isVisible());
    QVERIFY(part<QLabel>(dlg, "currentVersionCaption")->isVisible());
    QCOMPARE(testing::readFile(target), std::string("the old program"));
    QCOMPARE(entries(dir.path()), QStringList{"Tabulon.exe"});

    // The next opening checks again and offers the download again.
    part<QPushButton>(dlg, "okButton")->click();
    QVERIFY(!dlg.isVisible());
    dlg.show();
    // Waits for a second checkFinished from the same spy, which proves that reopening starts a new
    // check.
    QVERIFY(checked.wait(15000));
    QVERIFY(part<QPushButton>(dlg, "downloadButton")->isVisible());
    // "OK" was shown for the failure and has to go again once the download is on offer.
    QVERIFY(!part<QPushButton>(dlg, "okButton")->isVisible());
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("Доступна НОВАЯ версия: 6.5.0.4"));
}

void TestUpdateDialog::dialogChecksDownload_data()
{
    QTest::addColumn<QByteArray>("line2");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("refusal");  // empty: saved

    const QByteArray octets("application/octet-stream");
    const QByteArray program = QByteArray::fromStdString(programBytes(200000));
    // The length is given because of the zero bytes: 8 bytes of head and 18 characters of text
    // make 26.
    const QByteArray small("MZ\x90\x00\x03\x00\x00\x00 a made-up program", 26);

    QTest::newRow("digest matches") << "sha256:" + QByteArray::fromStdString(sha256Of(program.toStdString())) << program
                                    << octets << QString();
    // Worked out elsewhere, in capitals as some tools print it.
    QTest::newRow("known digest") << QByteArray(
                                         "SHA256: B05000BA0869BD834F6658CBA76111366DBB00DE83D411B9F9FE136F584B0AD0")
                                  << small << octets << QString();
    QTest::newRow("digest differs") << "sha256:" + QByteArray(64, 'f') << program << octets << kChecksumRefusal;
    QTest::newRow("no digest") << QByteArray("не показывается") << program << octets << QString();
    QTest::newRow("login page") << QByteArray() << kLoginPage << QByteArray("text/html") << kPageRefusal;
    QTest::newRow("empty answer") << QByteArray() << QByteArray() << octets << kEmptyRefusal;
}

void TestUpdateDialog::dialogChecksDownload()
{
    QFETCH(QByteArray, line2);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, refusal);

    UpdateServer site;
    site.setPage("6.5.0.4\r\n" + line2.toStdString() + "\r\nИсправлен экспорт\r\n");
    site.setFile(body.toStdString(), FileFault::None, contentType.toStdString());
    testing::TempDir dir;
    const fs::path target = dir.write("Tabulon.exe", "the old program");

    UpdateDialog dlg;
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    dlg.setSaveFilePicker([&](QWidget*) { return QString::fromStdString(target.string()); });
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);
    QSignalSpy finished(&dlg, &UpdateDialog::downloadFinished);
    dlg.show();
    QVERIFY(checked.wait(15000));
    // The digest's line is no change of the program.
    QCOMPARE(part<QListWidget>(dlg, "changesList")->count(), 1);
    dlg.download();
    QVERIFY(finished.wait(15000));

    QCOMPARE(finished.first().first().toBool(), refusal.isEmpty());
    // Holds for both outcomes: the saved program replaces the old one under the same name, and a
    // refusal leaves the old one alone.
    QCOMPARE(entries(dir.path()), QStringList{"Tabulon.exe"});
    if (refusal.isEmpty()) {
        QCOMPARE(testing::readFile(target), body.toStdString());
        QVERIFY(!dlg.isVisible());
        return;
    }
    // The refusal alone, and the dialog open with "OK" so it can be read.
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), refusal);
    QVERIFY(dlg.isVisible());
    QVERIFY(part<QPushButton>(dlg, "okButton")->isVisible());
    QCOMPARE(testing::readFile(target), std::string("the old program"));
}

void TestUpdateDialog::cancelledSaveDialogStartsNothing()
{
    UpdateServer site;
    site.setPage(kNewerPage);
    site.setFile(programBytes(1000));
    UpdateDialog dlg;
    dlg.setUpdateAddress(site.base());
    dlg.setCurrentVersion(kRunning);
    int asked = 0;
    dlg.setSaveFilePicker([&](QWidget*) {
        ++asked;
        // An empty path is what the dialog takes for a cancelled choice.
        return QString();
    });
    QSignalSpy checked(&dlg, &UpdateDialog::checkFinished);
    dlg.show();
    QVERIFY(checked.wait(15000));

    part<QPushButton>(dlg, "downloadButton")->click();
    QCOMPARE(asked, 1);
    // After a cancel the dialog must look as it did before the click: the button and list in
    // place, no bar, and the version still announced.
    QVERIFY(!dlg.downloading());
    QVERIFY(part<QPushButton>(dlg, "downloadButton")->isVisible());
    QVERIFY(part<QListWidget>(dlg, "changesList")->isVisible());
    QVERIFY(!part<QProgressBar>(dlg, "progressBar")->isVisible());
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("Доступна НОВАЯ версия: 6.5.0.4"));
    // Lets work queued by the click run before the requests are counted.
    QCoreApplication::processEvents();
    QCOMPARE(site.fileRequests(), 0);
}

// --- presentation ---------------------------------------------------------------------

void TestUpdateDialog::layoutAndTexts()
{
    // The dialog is not opened here, so no check starts and the parts are seen as the constructor
    // left them.
    UpdateDialog dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Проверка обновлений..."));
    // It starts out in its tall form; the check's result decides whether it shrinks to 100.
    QCOMPARE(dlg.size(), QSize(319, 257));
    QCOMPARE(part<QLabel>(dlg, "currentVersionCaption")->text(), QStringLiteral("Текущая версия программы:"));
    QVERIFY(part<QLabel>(dlg, "currentVersionCaption")->font().bold());
    QCOMPARE(part<QLabel>(dlg, "currentVersionCaption")->font().pointSize(), 12);
    QCOMPARE(part<QLabel>(dlg, "currentVersionLabel")->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(part<QLabel>(dlg, "statusLabel")->font().underline());
    // The other alignment flags are masked out, so the vertical one may be anything.
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(part<QLabel>(dlg, "changesCaption")->text(), QStringLiteral("Список изменений:"));
    QCOMPARE(part<QPushButton>(dlg, "downloadButton")->text(), QStringLiteral("Скачать новую версию"));
    QVERIFY(part<QPushButton>(dlg, "downloadButton")->isFlat());
    QCOMPARE(part<QPushButton>(dlg, "okButton")->text(), QStringLiteral("OK"));
    QVERIFY(part<QPushButton>(dlg, "okButton")->isDefault());
    // Hidden until a check or a download ends in a way that leaves nothing to do but close.
    QVERIFY(part<QPushButton>(dlg, "okButton")->isHidden());
    // A name typed without an ending gets .exe from the file dialog.
    QCOMPARE(part<QFileDialog>(dlg, "saveDialog")->defaultSuffix(), QStringLiteral("exe"));
    QCOMPARE(part<QFileDialog>(dlg, "saveDialog")->acceptMode(), QFileDialog::AcceptSave);
    // Unless told otherwise it compares against the program's own version.
    QCOMPARE(dlg.currentVersion(), getFileVersionString());
}

void TestUpdateDialog::statusLineBlinks()
{
    UpdateDialog dlg;
    QCOMPARE(part<QTimer>(dlg, "blinkTimer")->interval(), 500);
    // The timer runs from construction on, before the dialog is shown.
    QVERIFY(part<QTimer>(dlg, "blinkTimer")->isActive());
    const bool before = part<QLabel>(dlg, "statusLabel")->isHidden();
    // Sends the timer's signal by hand, which tests its connection without waiting half a second.
    // No events are handled in between, so the timer cannot add a blink of its own.
    QVERIFY(QMetaObject::invokeMethod(part<QTimer>(dlg, "blinkTimer"), "timeout"));
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->isHidden(), !before);
    // Called directly, blink() turns the line over once more, so two blinks bring back the state
    // at the start.
    dlg.blink();
    QCOMPARE(part<QLabel>(dlg, "statusLabel")->isHidden(), before);
}

// Makes the application object and runs the slots. The include after it is needed because classes
// with Q_OBJECT, ProgressLog among them, are defined in a source file and not in a header.
QTEST_MAIN(TestUpdateDialog)
#include "TestUpdateDialog.moc"
