#include "app/MainWindow.h"

#include "app/GridTableModel.h"
#include "app/ResultsView.h"

#include "app/AboutBox.h"
#include "app/AddressesDialog.h"
#include "app/BottomBar.h"
#include "app/CompetitionPage.h"
#include "app/ExportController.h"
#include "app/FactTicker.h"
#include "app/GuiHost.h"
#include "app/LogoCorner.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/RunController.h"
#include "app/SiteAddresses.h"
#include "app/TopBars.h"
#include "app/VersionInfo.h"
#include "app/WindowSettings.h"
#include "app/WindowSizing.h"
#include "common/Convert.h"
#include "common/FileIo.h"
#include "donate/DonationDialog.h"
#include "logo/LogoCube.h"
#include "run/RaceFiles.h"
#include "settings/IniFile.h"
#include "update/UpdateDialog.h"
#include "webstats/ProfileSource.h"
#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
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
constexpr int kResultsMinHeight = 193;
constexpr int kGridRowHeight = 16;
constexpr int kCellTextMargins = 8;
// The outer height the small window had where the settings file comes
// from; written in its place, it stands for "never enlarged".
constexpr int kSmallWindowStoredHeight = 91;

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent), services_(WindowServices::desktop(this)),
      settings_(std::move(settingsFile),
                [this](const QString& text) { QTimer::singleShot(0, this, [this, text] { services_.error(text); }); })
{
    setWindowTitle(QStringLiteral("Tabulon"));
    updateDialog_ = new UpdateDialog(this);
    outputSettingsDialog_ = new OutputSettingsDialog(this);
    outputSettingsDialog_->setSettingsFile(settings_.file());
    playerSelectionDialog_ = new PlayerSelectionDialog(this);
    donationDialog_ = new DonationDialog(this);
    setUp();
    // Their messages about an address not set lead to the addresses dialog.
    connect(donationDialog_, &DonationDialog::addressesWanted, this,
            [this] { addresses_->edit(QString(), AddressesDialog::Donate); });
    connect(updateDialog_, &UpdateDialog::addressesWanted, this, [this] {
        if (addresses_->edit(QString(), AddressesDialog::Update) && updateDialog_->isVisible())
            updateDialog_->check();
    });
}

// A run still going is waited for by its controller.
MainWindow::~MainWindow() = default;

bool MainWindow::running() const
{
    return runs_->running();
}

const RunState* MainWindow::runState() const
{
    return runs_->state();
}

int MainWindow::blitzExportCounter() const
{
    return exports_->blitzExportCounter();
}

int MainWindow::smallHeight() const
{
    return sizing_ ? sizing_->smallHeight() : 0;
}

void MainWindow::setUp()
{
    // The counts of the points competitions come with their tab; the others
    // start with what the settings file holds.
    std::vector<CountField> startCounts;
    for (const Competition& competition : competitions())
        if (!competition.outputSection)
            for (const CountSpec& count : competition.counts)
                startCounts.push_back(count.stored);
    IniFile ini;  // read once at start
    start_ = settings_.readAtStart(startCounts, ini);
    addresses_ = new SiteAddresses(start_.addresses, services_, settings_, this);
    connect(addresses_, &SiteAddresses::changed, this, &MainWindow::onAddressesChanged);
    exports_ = new ExportController(services_, *addresses_, this);
    connect(exports_, &ExportController::started, this, &MainWindow::onExportStarted);
    connect(exports_, &ExportController::ended, this, &MainWindow::onExportEnded);
    appendLog(QStringLiteral("Запуск программы версия ") + getFileVersionString());

    buildMenu();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopPanel());
    column->addWidget(buildResultsArea(), 1);
    column->addWidget(buildBottomBar());

    fillStartCounts(ini);
    connectRuns();
    chainKeyboardFocus();
    tabs_->setCurrentIndex(start_.tab);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    sizeAtStart();
    startTimers();
}

// The count fields as the settings file left them; a points competition's
// come with its tab, only its stored total now.
void MainWindow::fillStartCounts(const IniFile& ini)
{
    std::size_t next = 0;
    for (const Competition& competition : competitions()) {
        CompetitionPage& page = *pages_[static_cast<std::size_t>(competition.tab)];
        if (competition.outputSection) {
            partsTotals_[competition.tab] = fromUtf8(ini.readString(competition.countSection(), kPartsTotalKey, "15"));
            continue;
        }
        for (QSpinBox* field : page.fields())
            field->setValue(start_.counts.at(next++));
        page.setForumLink(fromUtf8(start_.blitzForumLink));
    }
}

void MainWindow::sizeAtStart()
{
    // Wide enough for every tab's caption beside the logo, where the screen
    // has room for it (fitToScreen).
    int captions = 0;
    for (int i = 0; i < tabs_->count(); ++i)
        captions += tabs_->tabBar()->tabRect(i).width();
    move(start_.left, start_.top);
    sizing_ = std::make_unique<WindowSizing>(*this, *topPanel_, *bottomBar_);
    sizing_->setUp(captions + 8 + logoCorner_->minimumWidth(), start_);
}

// The update check two seconds after start, and the facts.
void MainWindow::startTimers()
{
    updateDialog_->setUpdateAddress(fromUtf8(addresses_->current().update));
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
        auto* page = new CompetitionPage(competition);
        connect(page, &CompetitionPage::runRequested, this, &MainWindow::chooseFirstRace);
        connect(page, &CompetitionPage::settingsRequested, this, &MainWindow::showOutputSettings);
        pages_[static_cast<std::size_t>(competition.tab)] = page;
        tabs_->insertTab(competition.tab, page, QString::fromUtf8(competition.caption));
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
    for (const CompetitionPage* page : pages_)
        chain.insert(chain.end(), page->focusOrder().begin(), page->focusOrder().end());
    for (QWidget* w : std::initializer_list<QWidget*>{cancelLookupsButton_, backButton_, openButton_,
                                                      saveAndOpenButton_, forumLinkEdit_, resultsView_->sheetTable(),
                                                      resultsTable_, copyForumCodeButton_, supportLink_})
        chain.push_back(w);
    chainTabOrder(chain);
}

QWidget* MainWindow::buildProgressPage()
{
    progressPage_ = new ProgressPage;
    progressBar_ = progressPage_->gauge();
    cancelLookupsButton_ = progressPage_->cancelButton();
    connect(progressPage_, &ProgressPage::cancelRequested, this, &MainWindow::cancelLookups);
    return progressPage_;
}

QWidget* MainWindow::buildResultsBar()
{
    resultsBar_ = new ResultsBar;
    backButton_ = resultsBar_->backButton();
    openButton_ = resultsBar_->openButton();
    saveAndOpenButton_ = resultsBar_->saveAndOpenButton();
    forumLinkLabel_ = resultsBar_->forumLinkLabel();
    forumLinkEdit_ = resultsBar_->forumLinkEdit();
    connect(resultsBar_, &ResultsBar::backRequested, this, &MainWindow::goBack);
    connect(resultsBar_, &ResultsBar::openRequested, this, &MainWindow::openResults);
    connect(resultsBar_, &ResultsBar::saveAndOpenRequested, this, &MainWindow::saveAndOpen);
    return resultsBar_;
}

QWidget* MainWindow::buildLogoCorner()
{
    logoCorner_ = new LogoCorner(logoMenu_, [this](const QString& line) { appendLog(line); });
    connect(logoCorner_, &LogoCorner::menuRequested, this, [this](const QPoint& at) { logoMenu_->popup(at); });
    return logoCorner_;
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
    bottomBar_ = new BottomBar;
    factLabel_ = bottomBar_->factLabel();
    supportLink_ = bottomBar_->supportLink();
    connect(bottomBar_->supportLink(), &SupportLink::activated, this, &MainWindow::showDonationDialog);
    return bottomBar_;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == resultsTable_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copyResultsTable();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Enter in a tab's fields clicks that tab's "Выбрать первый заезд", the
// page's default button.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tabs_->isVisible()) {
        const int tab = tabs_->currentIndex();
        if (tab >= 0 && tab < static_cast<int>(pages_.size()) && pages_[tab]->runButton()->isEnabled()) {
            pages_[tab]->runButton()->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- size ---------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (sizing_)
        sizing_->keepLimits(resultsShown_, resultsArea_->isVisible());
}

QSize MainWindow::resultsSize() const
{
    return sizing_->resultsSize();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        onTabChanged(tabs_->currentIndex());
        // Once framed, the frame's width counts too.
        QTimer::singleShot(0, this, [this] {
            if (!resultsShown_ && !runs_->running() && minimumSize() == maximumSize())
                sizing_->fitToScreen();
        });
    }
}

void MainWindow::onTabChanged(int tab)
{
    outputSettingsDialog_->setActiveTab(tab);
    loadPartCounts(tab);
    const Competition* competition = competitionOfTab(tab);
    if (competition && competition->outputSection)
        outputSettingsDialog_->loadSettings(readOutputSettings(settings_.load(), *competition->outputSection));
}

// --- settings -------------------------------------------------------------

// The counts of a points competition come from the settings file each time
// its tab is chosen.
void MainWindow::loadPartCounts(int tab)
{
    if (tab < 0 || tab >= static_cast<int>(pages_.size()))
        return;
    CompetitionPage& page = *pages_[tab];
    if (!page.competition().outputSection)
        return;
    const IniFile ini = settings_.load();
    std::vector<std::string> problems;
    page.loadCounts(ini, problems);
    partsTotals_[tab] = fromUtf8(ini.readString(page.competition().countSection(), kPartsTotalKey, "15"));
    settings_.tell(problems);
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
    sizing_->storeInto(s);
    // A points competition's total comes first.
    const CompetitionPage& page = *pages_[static_cast<std::size_t>(s.tab)];
    const std::string total = toUtf8(partsTotal(s.tab));
    s.counts = page.storedCounts(page.competition().outputSection ? &total : nullptr);
    return s;
}

bool MainWindow::writeSettings()
{
    return settings_.writeOnClose(windowState());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (runs_->running()) {
        // The run finishes in the background, its lookups cancelled and
        // nothing more shown; the window closes when it has.
        closing_ = true;
        runs_->setClosing();
        cancelLookups();
        hide();
        event->ignore();
        return;
    }
    if (!writeSettings())
        services_.error(settings_.writeFailure());
    event->accept();
}

// --- the run's view -----------------------------------------------------------

// What the run shows and asks reaches the window from its controller; the
// questions are answered before the run goes on.
void MainWindow::connectRuns()
{
    runs_ = new RunController(this);
    connect(runs_, &RunController::logLine, this, &MainWindow::appendLog);
    connect(runs_, &RunController::messageAsked, this, &MainWindow::showMessage, Qt::DirectConnection);
    connect(runs_, &RunController::captionChanged, this, &MainWindow::setCaption);
    connect(runs_, &RunController::progressStarted, this, &MainWindow::showProgress);
    connect(runs_, &RunController::progressChanged, this, &MainWindow::setProgress);
    connect(runs_, &RunController::progressHidden, this, &MainWindow::hideProgress);
    connect(runs_, &RunController::lookupsRunningChanged, this, &MainWindow::setLookupsRunning);
    connect(runs_, &RunController::tabsHidden, this, &MainWindow::hideTabs);
    connect(runs_, &RunController::resultsGridShown, this, &MainWindow::showResultsGrid);
    connect(runs_, &RunController::gridFitted, this, &MainWindow::fitGrid, Qt::DirectConnection);
    connect(runs_, &RunController::resultsShown, this, &MainWindow::showResults);
    connect(runs_, &RunController::exportButtonsHidden, this, &MainWindow::hideExportButtons);
    connect(runs_, &RunController::playersAsked, this, &MainWindow::selectPlayers, Qt::DirectConnection);
    connect(runs_, &RunController::ended, this, &MainWindow::onRunEnded);
}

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
    progressPage_->start(maximum);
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
    progressPage_->setLookupsRunning(running);
}

void MainWindow::cancelLookups()
{
    runs_->cancelLookups();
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

RunInput MainWindow::runInput(const CompetitionPage& page) const
{
    const Competition& competition = page.competition();
    RunInput input;
    input.settings = settings_.load();
    input.site = addresses_->current().site;
    input.statsSite = addresses_->current().stats;
    input.forumLink = toUtf8(page.forumLink());
    input.counts = page.counts();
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
    if (runs_->running() || resultsShown_ || tab < 0 || tab >= static_cast<int>(pages_.size()))
        return;
    CompetitionPage& page = *pages_[tab];
    // A field being typed in may not hold a number yet: say so while the
    // tabs are still there to correct it.
    if (const QString why = page.firstFieldNotANumber(); !why.isEmpty()) {
        services_.error(why);
        return;
    }
    // Nothing to read: said before a file is asked for.
    if (page.races() == 0) {
        services_.message(QString::fromUtf8(kNoRaces));
        page.fields().front()->setFocus();
        return;
    }
    addresses_->askForMissing(page.competition());
    const QString file = services_.pickRaceFile(this, seriesFolder());
    if (file.isEmpty())
        return;
    start_.seriesFolder = toUtf8(QFileInfo(file).absolutePath());

    // The stored total of a points competition is the sum of its parts.
    if (page.competition().outputSection)
        partsTotals_[tab] = QString::number(page.countsSum());

    runTab_ = tab;
    RunInput input = runInput(page);
    input.firstRaceFile = std::filesystem::path(file.toStdU16String());
    std::vector<std::string> problems;
    const int parallel = readParallel(input.settings, problems);
    settings_.tell(problems);
    for (const CompetitionPage* p : pages_)
        p->runButton()->setEnabled(false);
    runs_->start(page.competition(), input, parallel);
    exports_->setRun(&page.competition(), runs_->state(), runs_->input(), runs_->host());
}

void MainWindow::onRunEnded(const QString& error)
{
    resultsView_->setWorkbook(runs_->takeWorkbook());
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
    // The window grows and may be resized from now on (Pentathlon as its
    // run begins, Blitz as it ends).
    sizing_->enlarge();
    resultsArea_->show();
    fillResultsTable();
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
    if (!runs_->state() || !runs_->input() || !competition || !competition->forumCode)
        return lines;
    for (const std::string& line : competition->forumCode(*runs_->state(), *runs_->input()))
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
    if (runs_->input() && runs_->input()->site.empty())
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
    const QStringList code = forumCodeLines();
    copyForumCodeButton_->setEnabled(!code.isEmpty());
    copyStatusLabel_->clear();
    resultsView_->setForumCode(code, competition && competition->forumCode);
    if (!resultsArea_->isVisible() || minimumSize() == maximumSize()) {
        sizing_->enlarge();
        resultsArea_->show();
        fillResultsTable();
    } else if (height() < sizing_->usableResultsHeight()) {
        // Shown while the run went on (Blitz), in a window too low for the
        // standings and the forum pane.
        sizing_->enlarge();
    }
    if (height() < kResultsMinHeight)
        sizing_->setClientSize(width(), kResultsMinHeight);
    saveAndOpenButton_->setFocus();
}

void MainWindow::setExportButtonsVisible(bool visible)
{
    resultsBar_->setButtonsVisible(visible);
}

void MainWindow::hideExportButtons()
{
    setExportButtonsVisible(false);
}

// --- exports --------------------------------------------------------------

void MainWindow::exportResults(bool save)
{
    const Competition* competition = competitionOfTab(runTab_);
    if (!competition)
        return;
    exports_->exportResults(save, proposedSaveName(competition->exportKind == ExportKind::Table),
                            forumLinkEdit_->text());
}

void MainWindow::onExportStarted()
{
    captionBeforeExport_ = windowTitle();
    setExportButtonsVisible(false);
}

void MainWindow::onExportEnded(ExportController::Outcome outcome)
{
    using Outcome = ExportController::Outcome;
    switch (outcome) {
    case Outcome::TableNotOpened:
        resultsShown_ = false;
        shrink();
        return;
    case Outcome::Done:
        resultsShown_ = false;
        shrink();
        restart();
        return;
    case Outcome::SecondToCome:
        // The first Blitz export: the link may be changed for the second.
        if (forumLinkEdit_->text().isEmpty())
            forumLinkEdit_->setText(fromUtf8(runs_->state()->forumLink));
        forumLinkLabel_->show();
        forumLinkEdit_->show();
        [[fallthrough]];
    case Outcome::Failed:
    case Outcome::NotOpened:
        // The results stay, the export's progress texts leave the caption.
        setWindowTitle(captionBeforeExport_);
        showResults();
        return;
    }
}

// Back to the tab strip's height, as an export begins.
void MainWindow::shrink()
{
    resultsArea_->hide();
    sizing_->shrink();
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
        services_.error(settings_.writeFailure());
    services_.startAgain();
    close();
}

// --- dialogs and menu ---------------------------------------------------------

// The addresses saved in the dialog go to whoever uses them; the links of
// the exports and the copied code to come use them, the profiles a run has
// looked up stay as they are.
void MainWindow::onAddressesChanged(const Addresses& addresses)
{
    updateDialog_->setUpdateAddress(fromUtf8(addresses.update));
    donationDialog_->setDonateAddress(fromUtf8(addresses.donate));
    if (RunInput* input = runs_->input(); input && !runs_->running()) {
        input->site = addresses.site;
        input->statsSite = addresses.stats;
    }
}

const Addresses& MainWindow::addresses() const
{
    return addresses_->current();
}

void MainWindow::showAddresses()
{
    addresses_->edit(QString(), AddressesDialog::Site);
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
    runAutomaticUpdateCheck(this, fromUtf8(addresses_->current().update), getFileVersionString(),
                            [this](const QString& text) { services_.message(text); });
}

void MainWindow::showAbout()
{
    showAboutBox(this);
}

void MainWindow::showDonationDialog()
{
    donationDialog_->setDonateAddress(fromUtf8(addresses_->current().donate));
    donationDialog_->showUnder(this);
}

}  // namespace tabulon
