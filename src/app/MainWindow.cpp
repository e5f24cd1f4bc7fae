#include "app/MainWindow.h"

#include "app/GridTableModel.h"
#include "app/ResultsView.h"

#include "app/AboutBox.h"
#include "app/AddressesDialog.h"
#include "app/FactTicker.h"
#include "app/GuiHost.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/VersionInfo.h"
#include "common/Convert.h"
#include "common/FileIo.h"
#include "donate/DonationDialog.h"
#include "logo/LogoCube.h"
#include "run/RaceFiles.h"
#include "settings/IniFile.h"
#include "update/UpdateDialog.h"
#include "webstats/ProfileSource.h"
#include "widgets/FlowLayout.h"
#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// "1 строка", "3 строки", "12 строк".
QString linesText(qsizetype n)
{
    const qsizetype tens = n % 100;
    const qsizetype ones = n % 10;
    const char* word = tens >= 11 && tens <= 14 ? "строк"
                       : ones == 1              ? "строка"
                       : ones >= 2 && ones <= 4 ? "строки"
                                                : "строк";
    return QStringLiteral("%1 ").arg(n) + QString::fromUtf8(word);
}

constexpr int kTopPanelHeight = 65;
constexpr int kBottomBarHeight = 20;
constexpr int kMinClientWidth = 448;
constexpr int kResultsMinHeight = 193;
constexpr int kLogoPanelWidth = 72;
constexpr int kLogoRightMargin = 7;
constexpr int kGridRowHeight = 16;
constexpr int kCellTextMargins = 8;
// The outer height the small window had where the settings file comes
// from; written in its place, it stands for "never enlarged".
constexpr int kSmallWindowStoredHeight = 91;

// How long an opener that has not ended yet is waited for.
constexpr int kOpenerPatienceMs = 4000;

const char* const kNoSiteQuestion = "Адрес сайта гонок не задан: ссылки на профили в книге и в коде для "
                                    "форума будут без адреса сайта, а данные профилей не загрузятся.";
const char* const kNoStatsSiteQuestion =
    "Адрес сайта статистики не задан: картинки призов в поздравлениях будут без адреса сайта.";

const char* const kRunButton = "Выбрать первый заезд";
const char* const kSettingsButton = "Настройки";
const char* const kRaceFileFilter = "Веб-страница (*.htm *.html)";
const char* const kTableFilter = "Таблица, разделённая точкой с запятой (*.csv)";

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

std::string countText(const QSpinBox* box)
{
    return std::to_string(box->value());
}

// The desktop's opener for the file's type. Its outcome is waited for
// without holding the window: a failure exit means no program took the
// file; one still running after a few seconds has handed the file to a
// program that keeps it open. The opener is never killed: it outlives the
// window when the program restarts.
void openWithDesktop(const QString& path, std::function<void(bool opened)> done)
{
    auto* opener = new QProcess;
    auto told = std::make_shared<bool>(false);
    auto tell = [told, done](bool opened) {
        if (!*told) {
            *told = true;
            done(opened);
        }
    };
    QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
        tell(status == QProcess::NormalExit && code == 0);
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, tell](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            tell(false);
            opener->deleteLater();
        }
    });
    QTimer::singleShot(kOpenerPatienceMs, opener, [tell] { tell(true); });
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    opener->start(QStringLiteral("xdg-open"), {path});
}

}  // namespace

WindowServices WindowServices::desktop(QWidget* window)
{
    WindowServices s;
    s.pickRaceFile = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, QString::fromUtf8(kRaceFileFilter));
    };
    s.pickSaveFile = [](QWidget* parent, bool table, const QString& proposed) {
        QFileDialog dialog(parent);
        // In the series' folder, under a name of the competition and the day.
        if (!proposed.isEmpty())
            dialog.selectFile(proposed);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The Pentathlon table is text, not a workbook.
        dialog.setNameFilter(QString::fromUtf8(table ? kTableFilter : kSaveDialogFilter));
        dialog.setDefaultSuffix(QString::fromUtf8(table ? "csv" : kSaveDialogExtension));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    s.message = [window](const QString& text) { QMessageBox::information(window, QStringLiteral("Tabulon"), text); };
    s.error = [window](const QString& text) { QMessageBox::critical(window, QStringLiteral("Tabulon"), text); };
    s.messageWithFolder = [window](const QString& text, const QString& folder) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tabulon"), text, QMessageBox::Ok, window);
        QPushButton* openFolder = box.addButton(QStringLiteral("Открыть папку"), QMessageBox::ActionRole);
        openFolder->setObjectName(QStringLiteral("openFolderButton"));
        box.setEscapeButton(QMessageBox::Ok);  // Esc and the title bar's close answer "OK"
        box.exec();
        if (box.clickedButton() == openFolder)
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    s.addressMessage = [window](const QString& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tabulon"), text, QMessageBox::Ok, window);
        QPushButton* addresses = box.addButton(QStringLiteral("Адреса сайтов..."), QMessageBox::ActionRole);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == addresses;
    };
    s.openFile = &openWithDesktop;
    s.editAddresses = [](QWidget* parent, const Addresses& current, const QString& question,
                         int missing) -> std::optional<Addresses> {
        AddressesDialog dialog(parent);
        dialog.setAddresses(current);
        dialog.setQuestion(question, static_cast<AddressesDialog::Field>(missing));
        dialog.adjustSize();
        placement::centreOn(&dialog, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.addresses();
    };
    s.startAgain = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    return s;
}

MainWindow::MainWindow(std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent), settingsFile_(std::move(settingsFile)), services_(WindowServices::desktop(this))
{
    setWindowTitle(QStringLiteral("Tabulon"));
    updateDialog_ = new UpdateDialog(this);
    outputSettingsDialog_ = new OutputSettingsDialog(this);
    outputSettingsDialog_->setSettingsFile(settingsFile_);
    playerSelectionDialog_ = new PlayerSelectionDialog(this);
    donationDialog_ = new DonationDialog(this);
    setUp();
    // Their messages about an address not set lead to the addresses dialog.
    connect(donationDialog_, &DonationDialog::addressesWanted, this,
            [this] { editAddresses(QString(), AddressesDialog::Donate); });
    connect(updateDialog_, &UpdateDialog::addressesWanted, this, [this] {
        if (editAddresses(QString(), AddressesDialog::Update) && updateDialog_->isVisible())
            updateDialog_->check();
    });
}

MainWindow::~MainWindow()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

int MainWindow::smallHeight() const
{
    return smallHeight_;
}

void MainWindow::setUp()
{
    IniFile::LoadResult loaded;
    const IniFile ini = IniFile::load(settingsFile_, &loaded);
    // The counts of the points competitions come with their tab; the others
    // start with what the settings file holds.
    std::vector<CountField> startCounts;
    for (const Competition& competition : competitions())
        if (!competition.outputSection)
            for (const CountSpec& count : competition.counts)
                startCounts.push_back(count.stored);
    start_ = readStartSettings(ini, startCounts);
    if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
        settingsUnreadable_ = true;
        start_.problems.insert(start_.problems.begin(),
                               loaded.message +
                                   " Программа работает с настройками по умолчанию и не изменит этот файл.");
    }
    addresses_ = start_.addresses;
    appendLog(QStringLiteral("Запуск программы версия ") + getFileVersionString());

    buildMenu();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopPanel());
    column->addWidget(buildResultsArea(), 1);
    column->addWidget(buildBottomBar());

    std::size_t next = 0;
    for (const Competition& competition : competitions()) {
        const TabPage& page = pages_[static_cast<std::size_t>(competition.tab)];
        if (page.competition->outputSection) {
            partsTotals_[page.competition->tab] =
                fromUtf8(ini.readString(page.competition->countSection(), kPartsTotalKey, "15"));
            continue;
        }
        for (QSpinBox* field : page.fields)
            field->setValue(start_.counts.at(next++));
        if (page.forumLinkEdit)
            page.forumLinkEdit->setText(fromUtf8(start_.blitzForumLink));
    }
    chainKeyboardFocus();
    tabs_->setCurrentIndex(start_.tab);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);

    // Wide enough for every tab's caption beside the logo, where the screen
    // has room for it (fitToScreen).
    int captions = 0;
    for (int i = 0; i < tabs_->count(); ++i)
        captions += tabs_->tabBar()->tabRect(i).width();
    layoutWidth_ = std::max(kMinClientWidth, captions + 8 + kLogoPanelWidth);
    move(start_.left, start_.top);
    // These heights are the least; a larger font or scale takes more.
    bottomBar_->setFixedHeight(std::max(kBottomBarHeight, bottomBar_->sizeHint().height()));
    smallHeight_ = std::max(kTopPanelHeight, topPanel_->sizeHint().height()) + bottomBar_->height();
    // The results open at the size last given to them; a settings file from
    // before that was kept offers its window size, when that is usable.
    resultsSizeGiven_ = start_.resultsWidth > 0 && start_.resultsHeight > 0;
    resultsSize_ =
        resultsSizeGiven_ ? QSize(start_.resultsWidth, start_.resultsHeight) : QSize(start_.width, start_.height);
    // A window of fixed size cannot grow: no maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fitToScreen();

    updateDialog_->setUpdateAddress(fromUtf8(addresses_.update));
    updateDialog_->setCurrentVersion(getFileVersionString());
    updateCheckTimer_ = new QTimer(this);
    updateCheckTimer_->setObjectName(QStringLiteral("updateCheckTimer"));
    updateCheckTimer_->setSingleShot(true);
    updateCheckTimer_->setInterval(2000);
    connect(updateCheckTimer_, &QTimer::timeout, this, &MainWindow::checkForUpdateQuietly);
    updateCheckTimer_->start();

    factTicker_ = new FactTicker(factLabel_, this, this);
    factTicker_->setLinkLabel(supportLink_);
    factTicker_->showFirst();

    reportSettingsProblems(start_.problems);
}

// Each stored value that could not be used is told once, after the window
// is up.
void MainWindow::reportSettingsProblems(const std::vector<std::string>& problems)
{
    QStringList lines;
    for (const auto& p : problems) {
        if (reportedProblems_.insert(p).second)
            lines << fromUtf8(p);
    }
    if (!lines.isEmpty())
        QTimer::singleShot(0, this, [this, text = lines.join('\n')] { services_.error(text); });
}

void MainWindow::buildMenu()
{
    logoMenu_ = new QMenu(this);
    logoMenu_->setObjectName(QStringLiteral("logoMenu"));
    updateAction_ = logoMenu_->addAction(QStringLiteral("Обновление..."));
    updateAction_->setObjectName(QStringLiteral("updateAction"));
    autoUpdateAction_ = logoMenu_->addAction(QStringLiteral("Автообновление"));
    autoUpdateAction_->setObjectName(QStringLiteral("autoUpdateAction"));
    autoUpdateAction_->setToolTip(QStringLiteral("Автоматически проверять наличие новых версий"));
    // The tick is the automatic update setting; it is written with the others.
    autoUpdateAction_->setCheckable(true);
    autoUpdateAction_->setChecked(start_.autoUpdate);
    addressesAction_ = logoMenu_->addAction(QStringLiteral("Адреса сайтов..."));
    addressesAction_->setObjectName(QStringLiteral("addressesAction"));
    addressesAction_->setToolTip(QStringLiteral("Адреса сайта гонок, сайта статистики, сервера обновлений и "
                                                "страницы поддержки"));
    aboutAction_ = logoMenu_->addAction(QStringLiteral("О программе..."));
    aboutAction_->setObjectName(QStringLiteral("aboutAction"));
    connect(addressesAction_, &QAction::triggered, this, &MainWindow::showAddresses);
    connect(updateAction_, &QAction::triggered, this, &MainWindow::showUpdateDialog);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);
    // From the keyboard the menu opens under the logo.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this] { logoMenu_->popup(logoCorner_->mapToGlobal(QPoint(0, logoCorner_->height()))); });
    }
}

QWidget* MainWindow::buildTopPanel()
{
    topPanel_ = new QWidget;
    topPanel_->setObjectName(QStringLiteral("topPanel"));
    topPanel_->setAutoFillBackground(true);
    QPalette white = topPanel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    topPanel_->setPalette(white);
    topPanel_->setMinimumHeight(kTopPanelHeight);

    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setUsesScrollButtons(true);
    pages_.resize(competitions().size());
    for (const Competition& competition : competitions()) {
        TabPage& page = pages_[static_cast<std::size_t>(competition.tab)];
        tabs_->insertTab(competition.tab, buildTabPage(competition, page), QString::fromUtf8(competition.caption));
    }

    topStack_ = new QStackedWidget;
    topStack_->addWidget(tabs_);
    topStack_->addWidget(buildProgressPage());
    topStack_->addWidget(buildResultsBar());

    auto* row = new QHBoxLayout(topPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(topStack_, 1);
    row->addWidget(buildLogoCorner());
    return topPanel_;
}

// The tab bar, the fields and buttons of each page as they stand in its row,
// then the results' buttons, the link, the table and its button, and the
// support link last. Hidden widgets drop out of the chain by themselves.
void MainWindow::chainKeyboardFocus()
{
    std::vector<QWidget*> chain{tabs_};
    for (const TabPage& page : pages_)
        chain.insert(chain.end(), page.focusOrder.begin(), page.focusOrder.end());
    for (QWidget* w : std::initializer_list<QWidget*>{cancelLookupsButton_, backButton_, openButton_,
                                                      saveAndOpenButton_, forumLinkEdit_, resultsView_->sheetTable(),
                                                      resultsTable_, copyForumCodeButton_, supportLink_})
        chain.push_back(w);
    chainTabOrder(chain);
}

// The gauge, and beside it "Отменить" while profiles are being looked up.
QWidget* MainWindow::buildProgressPage()
{
    progressPage_ = new QWidget;
    auto* progressRow = new QHBoxLayout(progressPage_);
    progressRow->setContentsMargins(8, 0, 11, 0);
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    progressBar_->setTextVisible(false);
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: teal; }"));
    progressBar_->setFixedHeight(20);
    progressBar_->hide();
    cancelLookupsButton_ = new QPushButton(QStringLiteral("Отменить"));
    cancelLookupsButton_->setObjectName(QStringLiteral("cancelLookupsButton"));
    cancelLookupsButton_->setToolTip(QStringLiteral("Не загружать остальные профили"));
    cancelLookupsButton_->hide();
    connect(cancelLookupsButton_, &QPushButton::clicked, this, &MainWindow::cancelLookups);
    progressRow->addWidget(progressBar_, 1, Qt::AlignVCenter);
    progressRow->addWidget(cancelLookupsButton_, 0, Qt::AlignVCenter);
    return progressPage_;
}

// "Назад", "Открыть", "Сохранить и открыть", and the forum link that the
// Blitz export shows.
QWidget* MainWindow::buildResultsBar()
{
    resultsBar_ = new QWidget;
    auto flat = [](const char* name, const char* text, const char* hint) {
        auto* b = new QToolButton;
        b->setObjectName(QString::fromUtf8(name));
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->hide();
        return b;
    };
    backButton_ = flat("backButton", "Назад", "Заново");
    openButton_ = flat("openButton", "Открыть", "Открыть книгу в программе для таблиц, не сохраняя её");
    saveAndOpenButton_ = flat("saveAndOpenButton", "Сохранить и открыть", "Сохранить результат в файл");
    connect(backButton_, &QToolButton::clicked, this, &MainWindow::goBack);
    connect(openButton_, &QToolButton::clicked, this, &MainWindow::openResults);
    connect(saveAndOpenButton_, &QToolButton::clicked, this, &MainWindow::saveAndOpen);
    forumLinkLabel_ = new QLabel(QStringLiteral("Ссылка на форум:"));
    forumLinkLabel_->setObjectName(QStringLiteral("forumLinkLabel"));
    forumLinkLabel_->hide();
    forumLinkEdit_ = new QLineEdit;
    forumLinkEdit_->setObjectName(QStringLiteral("forumLinkEdit"));
    forumLinkEdit_->hide();
    forumLinkLabel_->setBuddy(forumLinkEdit_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    for (QToolButton* b : {backButton_, openButton_, saveAndOpenButton_})
        buttonRow->addWidget(b);
    buttonRow->addStretch(1);
    auto* linkRow = new QHBoxLayout;
    linkRow->addWidget(forumLinkLabel_);
    linkRow->addWidget(forumLinkEdit_, 1);
    auto* barColumn = new QVBoxLayout(resultsBar_);
    barColumn->setContentsMargins(8, 4, 8, 4);
    barColumn->addLayout(buttonRow);
    barColumn->addLayout(linkRow);
    barColumn->addStretch(1);
    return resultsBar_;
}

QWidget* MainWindow::buildLogoCorner()
{
    // The cube opens the menu on its own right button.
    logoCorner_ = new QWidget;
    logoCorner_->setObjectName(QStringLiteral("logoCorner"));
    logoCorner_->setFixedWidth(kLogoPanelWidth);
    logoCorner_->installEventFilter(this);
    logo_ = createLogoWidget(logoCorner_, logoMenu_, [this](const QString& line) { appendLog(line); });
    auto* logoRow = new QHBoxLayout(logoCorner_);
    logoRow->setContentsMargins(0, 0, kLogoRightMargin, 0);
    logoRow->addStretch(1);
    logoRow->addWidget(logo_, 0, Qt::AlignTop);
    return logoCorner_;
}

// A tab's page: its count fields with their labels, "Настройки" where the
// competition shows it, and "Выбрать первый заезд", in one row.
QWidget* MainWindow::buildTabPage(const Competition& competition, TabPage& page)
{
    page.competition = &competition;
    auto* w = new QWidget;
    // One line where the window is wide enough, more on a narrow screen.
    auto* row = new FlowLayout(w, 6);
    row->setContentsMargins(6, 4, 6, 4);
    // A field and its label stay together on their line.
    const auto pair = [row](QWidget* first, QWidget* second) {
        auto* both = new QWidget;
        auto* line = new QHBoxLayout(both);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        line->addWidget(first);
        line->addWidget(second);
        row->addWidget(both);
    };
    const QString prefix = QString::fromUtf8(competition.name) + '.';
    for (const CountSpec& count : competition.counts) {
        auto* box = new QSpinBox;
        box->setObjectName(prefix + QString::fromUtf8(count.key));
        box->setRange(count.stored.min, count.stored.max);
        box->setValue(count.stored.fallback);
        box->setMinimumWidth(60);
        auto* label = new QLabel(QString::fromUtf8(count.label));
        label->setBuddy(box);
        pair(box, label);
        page.fields.push_back(box);
        page.focusOrder.push_back(box);
    }
    if (competition.asksForumLink) {
        // Typed before the run: the run, the first export and the copied
        // code all use it.
        auto* label = new QLabel(QStringLiteral("Ссылка на форум:"));
        page.forumLinkEdit = new QLineEdit;
        page.forumLinkEdit->setObjectName(prefix + "forum-link");
        page.forumLinkEdit->setToolTip(QStringLiteral("Адрес темы на форуме для поздравлений призёров"));
        page.forumLinkEdit->setMinimumWidth(fontMetrics().averageCharWidth() * 18);
        label->setBuddy(page.forumLinkEdit);
        pair(label, page.forumLinkEdit);
        page.focusOrder.push_back(page.forumLinkEdit);
    }
    if (competition.outputSection) {
        auto* settings = new QPushButton(QString::fromUtf8(kSettingsButton));
        settings->setObjectName(prefix + "settings");
        settings->setVisible(competition.showsSettingsButton);
        connect(settings, &QPushButton::clicked, this, &MainWindow::showOutputSettings);
        row->addWidget(settings);
        page.focusOrder.push_back(settings);
    }
    page.runButton = new QPushButton(QString::fromUtf8(kRunButton));
    page.runButton->setObjectName(prefix + "run");
    // Enter clicks the tab's run button (see keyPressEvent).
    page.runButton->setDefault(true);
    connect(page.runButton, &QPushButton::clicked, this, &MainWindow::chooseFirstRace);
    row->addWidget(page.runButton);
    page.focusOrder.push_back(page.runButton);
    return w;
}

QWidget* MainWindow::buildResultsArea()
{
    resultsArea_ = new QWidget;
    resultsArea_->hide();
    resultsView_ = new ResultsView;
    resultsTable_ = resultsView_->rawTable();
    resultsModel_ = resultsView_->rawModel();
    // The view's own Ctrl+C copies one cell; the whole grid is meant.
    resultsTable_->installEventFilter(this);
    copyForumCodeButton_ = resultsView_->copyForumCodeButton();
    connect(copyForumCodeButton_, &QPushButton::clicked, this, &MainWindow::copyForumCode);
    copyStatusLabel_ = resultsView_->copyStatusLabel();
    auto* column = new QVBoxLayout(resultsArea_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(resultsView_, 1);
    return resultsArea_;
}

QWidget* MainWindow::buildBottomBar()
{
    bottomBar_ = new QWidget;
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    bottomBar_->setAutoFillBackground(true);
    QPalette tip = bottomBar_->palette();
    tip.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
    bottomBar_->setPalette(tip);

    factLabel_ = new QLabel;
    factLabel_->setObjectName(QStringLiteral("factLabel"));
    factLabel_->setToolTip(QStringLiteral("Читать дальше"));
    factLabel_->setMinimumWidth(0);
    factLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    supportLink_ = new QLabel(QStringLiteral("Поддержать проект"));
    supportLink_->setObjectName(QStringLiteral("supportLink"));
    QFont underlined = supportLink_->font();
    underlined.setUnderline(true);
    supportLink_->setFont(underlined);
    supportLink_->setToolTip(QStringLiteral("Поддержать проект материально"));
    supportLink_->setCursor(Qt::PointingHandCursor);
    supportLink_->setFocusPolicy(Qt::StrongFocus);
    supportLink_->installEventFilter(this);

    auto* row = new QHBoxLayout(bottomBar_);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(12);
    row->addWidget(factLabel_, 1);
    row->addWidget(supportLink_);
    return bottomBar_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultsTable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyResultsTable();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == logoCorner_ && mouse->button() == Qt::RightButton) {
            logoMenu_->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == supportLink_ && mouse->button() == Qt::LeftButton) {
            showDonationDialog();
            return true;
        }
    }
    if (watched == supportLink_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            showDonationDialog();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Enter in a tab's fields clicks that tab's "Выбрать первый заезд", the
// page's default button.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tabs_->isVisible()) {
        const int tab = tabs_->currentIndex();
        if (tab >= 0 && tab < static_cast<int>(pages_.size()) && pages_[tab].runButton->isEnabled()) {
            pages_[tab].runButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- size ---------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int w = width(), h = height();
    if (w < minClientWidth())
        w = minClientWidth();
    if (resultsShown_ && h < kResultsMinHeight)
        h = kResultsMinHeight;
    if (w != width() || h != height()) {
        setClientSize(w, h);
        return;
    }
    // The size the organiser gives the results is theirs for the next run.
    if (resultsShown_ && resultsArea_->isVisible() && minimumSize() != maximumSize()) {
        resultsSize_ = size();
        resultsSizeGiven_ = true;
    }
}

// The start window on the screen: as wide as its tab strip and logo want,
// narrower where the screen's available area is not that wide (the tab
// strip then scrolls), never narrower than its rows need; and wholly on the
// screen.
void MainWindow::fitToScreen()
{
    const QScreen* s = screen();
    const QRect area = s ? s->availableGeometry() : QRect();
    const int width = std::max(std::min(layoutWidth_, availableClientWidth()), minClientWidth());
    // A tab's line that wraps makes the strip taller.
    smallHeight_ = std::max({kTopPanelHeight, topPanel_->sizeHint().height(), topPanel_->heightForWidth(width)}) +
                   bottomBar_->height();
    setFixedSize(width, smallHeight_);
    if (s)
        move(placement::keepInside(pos(), placement::frameSize(this, this), area));
}

int MainWindow::availableClientWidth() const
{
    const QScreen* s = screen();
    if (!s)
        return QWIDGETSIZE_MAX;
    const int frame = frameGeometry().width() - geometry().width();  // 0 until framed
    return s->availableGeometry().width() - frame;
}

// 448 pixels where the screen has them; on a narrower screen (a large scale)
// what the layouts need at least.
int MainWindow::minClientWidth() const
{
    return std::max(std::min(kMinClientWidth, availableClientWidth()), layout()->minimumSize().width());
}

int MainWindow::usableResultsHeight() const
{
    // The bars, a dozen rows of the table, the tabs over it and the forum
    // pane under it.
    const int line = fontMetrics().height();
    return smallHeight_ + 12 * std::max(kGridRowHeight, line + 4) + 8 * line + 40;
}

QSize MainWindow::resultsSize() const
{
    QSize size(std::max(minClientWidth(), resultsSize_.width()),
               std::max(usableResultsHeight(), resultsSize_.height()));
    if (const QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size());
    return size;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        onTabChanged(tabs_->currentIndex());
        // Once framed, the frame's width counts too.
        QTimer::singleShot(0, this, [this] {
            if (!resultsShown_ && !worker_ && minimumSize() == maximumSize())
                fitToScreen();
        });
    }
}

void MainWindow::onTabChanged(int tab)
{
    outputSettingsDialog_->setActiveTab(tab);
    loadPartCounts(tab);
    const Competition* competition = competitionOfTab(tab);
    if (competition && competition->outputSection)
        outputSettingsDialog_->loadSettings(
            readOutputSettings(IniFile::load(settingsFile_), *competition->outputSection));
}

// --- settings -------------------------------------------------------------

// The counts of a points competition come from the settings file each time
// its tab is chosen.
void MainWindow::loadPartCounts(int tab)
{
    if (tab < 0 || tab >= static_cast<int>(pages_.size()))
        return;
    const TabPage& page = pages_[tab];
    if (!page.competition->outputSection)
        return;
    const IniFile ini = IniFile::load(settingsFile_);
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < page.fields.size(); ++i)
        page.fields[i]->setValue(readCount(ini, page.competition->counts[i].stored, problems));
    partsTotals_[tab] = fromUtf8(ini.readString(page.competition->countSection(), kPartsTotalKey, "15"));
    reportSettingsProblems(problems);
}

QString MainWindow::partsTotal(int tab) const
{
    const auto it = partsTotals_.find(tab);
    return it == partsTotals_.end() ? QString() : it->second;
}

WindowState MainWindow::windowState() const
{
    WindowState s;
    s.left = x();
    s.top = y();
    s.width = width();
    s.height = height() == smallHeight() ? kSmallWindowStoredHeight : height();
    s.tab = tabs_->currentIndex();
    s.autoUpdate = autoUpdateAction_->isChecked();
    s.seriesFolder = start_.seriesFolder;
    if (resultsSizeGiven_) {
        s.resultsWidth = resultsSize_.width();
        s.resultsHeight = resultsSize_.height();
    }
    // The fields' last whole numbers: a field left empty while typing
    // writes what it held before. A points competition's total comes first.
    const TabPage& page = pages_[static_cast<std::size_t>(s.tab)];
    if (page.competition->outputSection)
        s.counts.push_back({page.competition->countSection(), kPartsTotalKey, toUtf8(partsTotal(s.tab))});
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        const CountField& stored = page.competition->counts[i].stored;
        s.counts.push_back({stored.section, stored.key, countText(page.fields[i])});
    }
    if (page.forumLinkEdit)
        s.counts.push_back({page.competition->countSection(), kForumLinkKey, toUtf8(page.forumLinkEdit->text())});
    return s;
}

bool MainWindow::writeSettings()
{
    // Told at start; what the file holds is not written over.
    if (settingsUnreadable_)
        return true;
    IniFile ini = IniFile::load(settingsFile_);
    writeOnClose(ini, windowState());
    return ini.save(settingsFile_);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (worker_) {
        // The run finishes in the background, its lookups cancelled and
        // nothing more shown; the window closes when it has.
        closing_ = true;
        cancelLookups();
        hide();
        event->ignore();
        return;
    }
    if (!writeSettings())
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
    event->accept();
}

// --- the run's view -----------------------------------------------------------

void MainWindow::appendLog(const QString& line)
{
    log_ << line;
}

void MainWindow::showMessage(const QString& text)
{
    // Nobody is there to read it once the window is closed.
    if (closing_)
        return;
    // The way to the address goes with the message about it.
    if (text == QString::fromUtf8(kNoSiteMessage)) {
        if (services_.addressMessage(text))
            showAddresses();
        return;
    }
    services_.message(text);
}

void MainWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void MainWindow::showProgress(int maximum)
{
    progressBar_->setRange(0, std::max(0, maximum));
    progressBar_->setValue(0);
    progressBar_->show();
    topStack_->setCurrentWidget(progressPage_);
}

void MainWindow::setProgress(int value)
{
    progressBar_->setValue(value);
}

void MainWindow::hideProgress()
{
    progressBar_->hide();
}

void MainWindow::setLookupsRunning(bool running)
{
    cancelLookupsButton_->setEnabled(true);
    cancelLookupsButton_->setVisible(running);
}

void MainWindow::cancelLookups()
{
    if (host_)
        host_->cancelLookups();
    cancelLookupsButton_->setEnabled(false);
}

void MainWindow::hideTabs()
{
    if (topStack_->currentWidget() == tabs_)
        topStack_->setCurrentWidget(progressPage_);
}

void MainWindow::selectPlayers(PlayerSelection& selection)
{
    // Closed meanwhile: the selection stays as filled, as closing the
    // dialog would leave it.
    if (!closing_)
        playerSelectionDialog_->choose(selection);
}

// --- runs -----------------------------------------------------------------

RunInput MainWindow::runInput(const TabPage& page) const
{
    const Competition& competition = *page.competition;
    RunInput input;
    input.settings = IniFile::load(settingsFile_);
    input.site = addresses_.site;
    input.statsSite = addresses_.stats;
    if (page.forumLinkEdit)
        input.forumLink = toUtf8(page.forumLinkEdit->text());
    for (std::size_t i = 0; i < page.fields.size(); ++i)
        input.counts[competition.counts[i].key] = countText(page.fields[i]);
    // The output settings dialog's controls are what a run uses.
    if (competition.outputSection) {
        const OutputSettings out = outputSettingsDialog_->currentSettings();
        for (int i = 0; i < 10; ++i)
            input.options[std::to_string(i + 1)] = out.columns[static_cast<std::size_t>(i)];
        input.options["delete"] = out.deleteZero;
        input.options["normal"] = out.normalMileage;
        input.options["no_error"] = out.noErrorMileage;
        input.options["summ"] = out.totalMileage;
        input.speedLimit = out.speedLimit;
    }
    return input;
}

void MainWindow::chooseFirstRace()
{
    startRun(tabs_->currentIndex());
}

void MainWindow::startRun(int tab)
{
    if (worker_ || resultsShown_ || tab < 0 || tab >= static_cast<int>(pages_.size()))
        return;
    const TabPage& page = pages_[tab];
    // A field being typed in may not hold a number yet: say so while the
    // tabs are still there to correct it.
    if (!countsAreWholeNumbers(page))
        return;
    // Nothing to read: said before a file is asked for.
    RunInput counts;
    for (std::size_t i = 0; i < page.fields.size(); ++i)
        counts.counts[page.competition->counts[i].key] = countText(page.fields[i]);
    if (seriesLength(*page.competition, counts) == 0) {
        services_.message(QString::fromUtf8(kNoRaces));
        page.fields.front()->setFocus();
        return;
    }
    askForMissingAddresses(*page.competition);
    const QString file = services_.pickRaceFile(this, seriesFolder());
    if (file.isEmpty())
        return;
    start_.seriesFolder = toUtf8(QFileInfo(file).absolutePath());

    // The stored total of a points competition is the sum of its parts.
    if (page.competition->outputSection) {
        int total = 0;
        for (const QSpinBox* field : page.fields)
            total += field->value();
        partsTotals_[tab] = QString::number(total);
    }

    runTab_ = tab;
    input_ = std::make_unique<RunInput>(runInput(page));
    input_->firstRaceFile = std::filesystem::path(file.toStdU16String());
    state_ = std::make_unique<RunState>();
    std::vector<std::string> problems;
    const int parallel = readParallel(input_->settings, problems);
    reportSettingsProblems(problems);
    host_ = std::make_unique<GuiHost>(static_cast<RunView&>(*this), *this, input_->site, parallel);
    worker_ = new RunWorker(*page.competition, *input_, *host_, *state_);
    connect(worker_, &RunWorker::runEnded, this, &MainWindow::onRunEnded, Qt::QueuedConnection);
    for (const TabPage& p : pages_)
        p.runButton->setEnabled(false);
    worker_->start();
}

bool MainWindow::countsAreWholeNumbers(const TabPage& page)
{
    for (std::size_t i = 0; i < page.fields.size(); ++i) {
        QSpinBox* box = page.fields[i];
        if (box->hasAcceptableInput())
            continue;
        services_.error(QStringLiteral("Поле \"%1\": \"%2\" не является целым числом от %3 до %4.")
                            .arg(QString::fromUtf8(page.competition->counts[i].label).trimmed(), box->text())
                            .arg(box->minimum())
                            .arg(box->maximum()));
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

void MainWindow::onRunEnded(const QString& error)
{
    worker_->wait();
    resultsView_->setWorkbook(worker_->takeWorkbook());
    delete worker_;
    worker_ = nullptr;
    if (closing_) {
        close();
        return;
    }
    if (!error.isEmpty()) {
        // The run could not finish: say why and leave the way back open.
        topStack_->setCurrentWidget(resultsBar_);
        backButton_->show();
        services_.error(error);
    }
    emit runFinished(error);
}

void MainWindow::showResultsGrid()
{
    // Pentathlon enlarges the window and lets the organiser resize it.
    if (runTab_ == kTabPentathlon)
        enlarge();
    resultsArea_->show();
    fillResultsTable();
}

// The window grows to the results' size (within the screen) and may be
// resized from then on.
void MainWindow::enlarge()
{
    setMinimumSize(minClientWidth(), 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(resultsSize());
    show();
    if (const QScreen* s = screen())
        move(placement::keepInside(pos(), placement::frameSize(this, this), s->availableGeometry()));
}

// The grid is kept and drawn into the table only when the table shows:
// filling a table of a whole season takes the window's thread long enough
// to be felt while a run is still going.
void MainWindow::fitGrid(const Grid& grid)
{
    fittedGrid_ = grid;
    if (resultsArea_->isVisible())
        fillResultsTable();
}

void MainWindow::fillResultsTable()
{
    if (!fittedGrid_)
        return;
    const Grid& grid = *fittedGrid_;
    resultsTable_->setUpdatesEnabled(false);
    resultsModel_->setGrid(grid);
    const QFontMetrics metrics(resultsTable_->font());
    resultsTable_->verticalHeader()->setDefaultSectionSize(std::max(kGridRowHeight, metrics.height()));
    // A season repeats the same numbers and nicks over and over: each text
    // is measured once.
    QHash<QString, int> advances;
    for (int c = 0; c < grid.colCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString& text = resultsModel_->text(r, c);
            if (text.isEmpty())
                continue;
            auto it = advances.constFind(text);
            if (it == advances.constEnd())
                it = advances.insert(text, metrics.horizontalAdvance(text));
            widest = std::max(widest, *it);
        }
        // The cell's own text margins come on top of the five pixels.
        resultsTable_->setColumnWidth(c, widest + 5 + kCellTextMargins);
    }
    resultsTable_->setUpdatesEnabled(true);
    fittedGrid_.reset();
}

void MainWindow::copyResultsTable()
{
    QStringList lines;
    for (int r = 0; r < resultsModel_->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < resultsModel_->columnCount(); ++c)
            cells << resultsModel_->text(r, c);
        lines << cells.join('\t');
    }
    QGuiApplication::clipboard()->setText(lines.join('\n'));
}

QString MainWindow::seriesFolder() const
{
    const QString folder = fromUtf8(start_.seriesFolder);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString MainWindow::proposedSaveName(bool table) const
{
    const Competition* competition = competitionOfTab(runTab_);
    QString name = QString::fromUtf8(competition ? competition->caption : "Tabulon");
    name.replace(QLatin1Char('/'), QLatin1Char('-'));  // "Blitz / No Limits" is no path
    name += QLatin1Char(' ') + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('.') +
            QString::fromUtf8(table ? "csv" : kSaveDialogExtension);
    const QString folder = seriesFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QStringList MainWindow::forumCodeLines() const
{
    const Competition* competition = competitionOfTab(runTab_);
    QStringList lines;
    if (!state_ || !input_ || !competition || !competition->forumCode)
        return lines;
    for (const std::string& line : competition->forumCode(*state_, *input_))
        lines << fromUtf8(line);
    return lines;
}

void MainWindow::copyForumCode()
{
    const QStringList lines = forumCodeLines();
    if (lines.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(lines.join('\n'));
    QString told = QStringLiteral("Код для форума скопирован: %1").arg(linesText(lines.size()));
    // Links without a host were asked about before the run; still, say so.
    if (input_ && input_->site.empty())
        told += QStringLiteral(" (ссылки без адреса сайта)");
    copyStatusLabel_->setText(told);
}

void MainWindow::showResults()
{
    progressBar_->hide();
    topStack_->setCurrentWidget(resultsBar_);
    setExportButtonsVisible(true);
    resultsShown_ = true;
    // Every competition shows its standings, at a usable size.
    const Competition* competition = competitionOfTab(runTab_);
    copyForumCodeButton_->setVisible(competition && competition->forumCode);
    // An empty table has no code to copy.
    copyForumCodeButton_->setEnabled(!forumCodeLines().isEmpty());
    copyStatusLabel_->clear();
    resultsView_->setForumCode(forumCodeLines(), competition && competition->forumCode);
    if (!resultsArea_->isVisible()) {
        enlarge();
        resultsArea_->show();
        fillResultsTable();
    } else if (!exporting_ && height() < usableResultsHeight()) {
        // Shown while the run went on (Blitz), in a window too low for the
        // standings and the forum pane.
        enlarge();
    }
    if (height() < kResultsMinHeight)
        setClientSize(width(), kResultsMinHeight);
    saveAndOpenButton_->setFocus();
}

void MainWindow::setExportButtonsVisible(bool visible)
{
    for (QToolButton* b : {backButton_, openButton_, saveAndOpenButton_})
        b->setVisible(visible);
}

void MainWindow::hideExportButtons()
{
    setExportButtonsVisible(false);
}

// --- exports --------------------------------------------------------------

void MainWindow::exportResults(bool save)
{
    if (!state_ || !input_ || exporting_)
        return;
    const Competition* competition = competitionOfTab(runTab_);
    const bool table = competition->exportKind == ExportKind::Table;
    if (!table)
        askForMissingAddresses(*competition);
    QString target;
    if (save) {
        target = services_.pickSaveFile(this, table, proposedSaveName(table));
        if (target.isEmpty())
            return;
        // A device, a pipe or a folder is never replaced by a file.
        const std::filesystem::path picked(target.toStdU16String());
        if (const std::string reason = nonRegularTargetReason(picked); !reason.empty()) {
            services_.error(fromUtf8(saveFailureMessage(picked, reason)));
            return;
        }
    } else if (table) {
        resultsShown_ = false;
        shrink();
        services_.message(QString::fromUtf8(kPentathlonOpenMessage));
        return;
    }

    // The results stay on screen until the outcome is known: the restart
    // follows only a file that a program took.
    exporting_ = true;
    captionBeforeExport_ = windowTitle();
    setExportButtonsVisible(false);
    const std::filesystem::path path =
        save ? std::filesystem::path(target.toStdU16String()) : freshOpenPath(competition->name);
    ExportResult result;
    if (competition->asksForumLink) {
        const std::string link = blitzCounter_.forumLink(state_->forumLink, toUtf8(forumLinkEdit_->text()));
        result = saveBlitzWorkbook(*state_, *input_, link, *host_, path);
    } else {
        result = competition->save(*state_, *input_, *host_, path);
    }
    if (!result.ok) {
        // Nothing was written over an older file; the organiser may try again.
        exporting_ = false;
        setWindowTitle(captionBeforeExport_);
        showResults();
        services_.error(fromUtf8(result.error));
        return;
    }

    const QString written = fromUtf8(pathText(path));
    if (table) {
        finishExport(written, true);
        return;
    }
    QPointer<MainWindow> self(this);
    services_.openFile(written, [self, written](bool opened) {
        if (self)
            self->finishExport(written, opened);
    });
}

void MainWindow::finishExport(const QString& written, bool opened)
{
    exporting_ = false;
    const Competition* competition = competitionOfTab(runTab_);
    const bool restartNow = competition->asksForumLink ? blitzCounter_.completed() : true;
    if (!restartNow || !opened)
        setWindowTitle(captionBeforeExport_);  // the export's progress texts go
    if (!opened) {
        // The results are kept, so that they can be saved somewhere else.
        showResults();
        services_.messageWithFolder(
            QStringLiteral("Не удалось открыть книгу: не найдена программа, которая открывает файлы %1.\n"
                           "Книга записана в файл %2\n"
                           "Результаты остаются в окне: их можно сохранить в другое место кнопкой "
                           "«Сохранить и открыть».")
                .arg(QStringLiteral(".") + QFileInfo(written).suffix(), written),
            QFileInfo(written).absolutePath());
        return;
    }
    if (!restartNow) {
        // The first Blitz export: the link may be changed for the second.
        if (forumLinkEdit_->text().isEmpty())
            forumLinkEdit_->setText(fromUtf8(state_->forumLink));
        showResults();
        forumLinkLabel_->show();
        forumLinkEdit_->show();
        return;
    }
    resultsShown_ = false;
    shrink();
    restart();
}

// A fixed window stays fixed at its new size; an unlocked one is resized.
void MainWindow::setClientSize(int w, int h)
{
    if (minimumSize() == maximumSize())
        setFixedSize(w, h);
    else
        resize(w, h);
}

// Back to the tab strip's height, as an export begins.
void MainWindow::shrink()
{
    resultsArea_->hide();
    layout()->activate();
    setClientSize(width(), smallHeight());
}

void MainWindow::openResults()
{
    exportResults(false);
}
void MainWindow::saveAndOpen()
{
    exportResults(true);
}
void MainWindow::goBack()
{
    restart();
}

void MainWindow::restart()
{
    if (!writeSettings())
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
    services_.startAgain();
    close();
}

// --- dialogs and menu ---------------------------------------------------------

void MainWindow::askForMissingAddresses(const Competition& competition)
{
    QStringList missing;
    int field = AddressesDialog::Site;
    if (competition.usesSite() && addresses_.site.empty())
        missing << QString::fromUtf8(kNoSiteQuestion);
    if (competition.usesStatsSite && addresses_.stats.empty()) {
        if (missing.isEmpty())
            field = AddressesDialog::Stats;
        missing << QString::fromUtf8(kNoStatsSiteQuestion);
    }
    if (missing.isEmpty())
        return;
    missing << QStringLiteral("Укажите адрес или продолжите без него.");
    editAddresses(missing.join('\n'), field);
}

bool MainWindow::editAddresses(const QString& question, int missing)
{
    const std::optional<Addresses> edited = services_.editAddresses(this, addresses_, question, missing);
    if (!edited)
        return false;
    applyAddresses(*edited);
    return true;
}

void MainWindow::applyAddresses(const Addresses& edited)
{
    addresses_ = edited;
    updateDialog_->setUpdateAddress(fromUtf8(addresses_.update));
    donationDialog_->setDonateAddress(fromUtf8(addresses_.donate));
    // The links of the exports and the copied code to come use them; the
    // profiles a run has looked up stay as they are.
    if (input_ && !worker_) {
        input_->site = addresses_.site;
        input_->statsSite = addresses_.stats;
    }
    if (settingsUnreadable_) {
        services_.error(QStringLiteral("Адреса будут действовать до закрытия программы: файл настроек ") +
                        fromUtf8(pathText(settingsFile_)) + QStringLiteral(" не прочитан, и он не изменяется."));
        return;
    }
    IniFile ini = IniFile::load(settingsFile_);
    writeAddresses(ini, addresses_);
    if (!ini.save(settingsFile_))
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
}

void MainWindow::showAddresses()
{
    editAddresses(QString(), AddressesDialog::Site);
}

void MainWindow::showOutputSettings()
{
    outputSettingsDialog_->showForTab(tabs_->currentIndex());
}

void MainWindow::showUpdateDialog()
{
    updateDialog_->exec();
}

// Once per start: tells of a new version only when "Автообновление" is ticked.
void MainWindow::checkForUpdateQuietly()
{
    updateCheckTimer_->stop();
    if (!autoUpdateAction_->isChecked())
        return;
    runAutomaticUpdateCheck(this, fromUtf8(addresses_.update), getFileVersionString(),
                            [this](const QString& text) { services_.message(text); });
}

void MainWindow::showAbout()
{
    showAboutBox(this);
}

void MainWindow::showDonationDialog()
{
    donationDialog_->setDonateAddress(fromUtf8(addresses_.donate));
    donationDialog_->showUnder(this);
}

}  // namespace tabulon
