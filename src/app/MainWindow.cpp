#include "app/MainWindow.h"

#include "app/BottomBar.h"
#include "app/CompetitionPage.h"
#include "app/CompetitionTabs.h"
#include "app/ExportController.h"
#include "app/FactTicker.h"
#include "app/GuiHost.h"
#include "app/LogoCorner.h"
#include "app/LogoMenu.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/ResultsController.h"
#include "app/ResultsView.h"
#include "app/RunController.h"
#include "app/SiteAddresses.h"
#include "app/TopBars.h"
#include "app/VersionInfo.h"
#include "app/WindowSizing.h"
#include "registry/Competition.h"
#include "run/RaceFiles.h"
#include "settings/IniFile.h"
#include "webstats/ProfileSource.h"
#include "widgets/TabChain.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// The outer height the small window had where the settings file comes
// from; written in its place, it stands for "never enlarged".
constexpr int kSmallWindowStoredHeight = 91;

}  // namespace

MainWindow::MainWindow(std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent), services_(WindowServices::desktop(this)),
      settings_(std::move(settingsFile),
                [this](const QString& text) { QTimer::singleShot(0, this, [this, text] { services_.error(text); }); })
{
    setWindowTitle(QStringLiteral("Tabulon"));
    outputSettingsDialog_ = new OutputSettingsDialog(this);
    outputSettingsDialog_->setSettingsFile(settings_.file());
    playerSelectionDialog_ = new PlayerSelectionDialog(this);
    setUp();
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

bool MainWindow::resultsShown() const
{
    return results_ && results_->shown();
}

int MainWindow::blitzExportCounter() const
{
    return exports_->blitzExportCounter();
}

int MainWindow::smallHeight() const
{
    return sizing_ ? sizing_->smallHeight() : 0;
}

QString MainWindow::partsTotal(int tab) const
{
    return tabs_->partsTotal(tab);
}

void MainWindow::setUp()
{
    IniFile ini;  // read once at start
    start_ = settings_.readAtStart(CompetitionTabs::startCountFields(), ini);
    addresses_ = new SiteAddresses(start_.addresses, services_, settings_, this);
    connect(addresses_, &SiteAddresses::changed, this, &MainWindow::onAddressesChanged);
    exports_ = new ExportController(services_, *addresses_, this);
    appendLog(QStringLiteral("Запуск программы версия ") + getFileVersionString());

    logoMenu_ = new LogoMenu(*this, *addresses_, services_, start_.autoUpdate);
    buildParts();
    tabs_->fillStartCounts(start_, ini);
    chainKeyboardFocus();
    tabs_->setCurrentIndex(start_.tab);
    connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    sizeAtStart();
    runs_ = new RunController(this);
    results_ = new ResultsController(*this, *topPanel_, *resultsView_, *sizing_, *runs_, *exports_, services_,
                                     [this] { return seriesFolder(); });
    connect(results_, &ResultsController::restartRequested, this, &MainWindow::restart);
    connectRuns();

    logoMenu_->startUpdateTimer();
    factTicker_ = new FactTicker(bottomBar_->factLabel(), this, this);
    factTicker_->setLinkLabel(bottomBar_->supportLink());
    factTicker_->showFirst();
}

// The top panel (tabs, progress, results bar, logo), the results and the
// bottom bar, one under the other.
void MainWindow::buildParts()
{
    tabs_ = new CompetitionTabs(settings_);
    connect(tabs_, &CompetitionTabs::runRequested, this, &MainWindow::chooseFirstRace);
    connect(tabs_, &CompetitionTabs::settingsRequested, this, &MainWindow::showOutputSettings);
    topPanel_ = new TopPanel(tabs_, logoMenu_->menu(), [this](const QString& line) { appendLog(line); });
    connect(topPanel_->logoCorner(), &LogoCorner::menuRequested, this,
            [this](const QPoint& at) { logoMenu_->menu()->popup(at); });
    logoMenu_->openFromKeyboardUnder(topPanel_->logoCorner());
    connect(topPanel_->progressPage(), &ProgressPage::cancelRequested, this, &MainWindow::cancelLookups);

    resultsView_ = new ResultsView;
    resultsView_->hide();
    bottomBar_ = new BottomBar;
    connect(bottomBar_->supportLink(), &SupportLink::activated, logoMenu_, &LogoMenu::showDonationDialog);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(topPanel_);
    column->addWidget(resultsView_, 1);
    column->addWidget(bottomBar_);
}

void MainWindow::sizeAtStart()
{
    // Wide enough for every tab's caption beside the logo, where the screen
    // has room for it (fitToScreen).
    move(start_.left, start_.top);
    sizing_ = std::make_unique<WindowSizing>(*this, *topPanel_, *bottomBar_);
    sizing_->setUp(tabs_->captionsWidth() + 8 + topPanel_->logoCorner()->minimumWidth(), start_);
}

// The tab bar, the fields and buttons of each page as they stand in its row,
// then the results' buttons, the link, the tables and the copy button, and
// the support link last. Hidden widgets drop out of the chain by themselves.
void MainWindow::chainKeyboardFocus()
{
    std::vector<QWidget*> chain = topPanel_->focusOrder();
    const std::vector<QWidget*> results = resultsView_->focusOrder();
    chain.insert(chain.end(), results.begin(), results.end());
    chain.push_back(bottomBar_->supportLink());
    chainTabOrder(chain);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (results_)
        sizing_->keepLimits(results_->shown(), resultsView_->isVisible());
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
            if (!results_->shown() && !runs_->running() && minimumSize() == maximumSize())
                sizing_->fitToScreen();
        });
    }
}

// A points competition's counts and output settings come from the
// settings file each time its tab is chosen.
void MainWindow::onTabChanged(int tab)
{
    outputSettingsDialog_->setActiveTab(tab);
    tabs_->loadPartCounts(tab);
    const Competition* competition = competitionOfTab(tab);
    if (competition && competition->outputSection)
        outputSettingsDialog_->loadSettings(readOutputSettings(settings_.load(), *competition->outputSection));
}

WindowState MainWindow::windowState() const
{
    WindowState s;
    s.left = x();
    s.top = y();
    s.width = width();
    s.height = height() == smallHeight() ? kSmallWindowStoredHeight : height();
    s.tab = tabs_->currentIndex();
    s.autoUpdate = logoMenu_->autoUpdate();
    s.seriesFolder = start_.seriesFolder;
    sizing_->storeInto(s);
    s.counts = tabs_->storedCounts(s.tab);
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
    ProgressPage* progress = topPanel_->progressPage();
    connect(runs_, &RunController::logLine, this, &MainWindow::appendLog);
    connect(runs_, &RunController::messageAsked, this, &MainWindow::showMessage, Qt::DirectConnection);
    connect(runs_, &RunController::captionChanged, this, &QWidget::setWindowTitle);
    connect(runs_, &RunController::progressStarted, topPanel_, &TopPanel::showProgress);
    connect(runs_, &RunController::progressChanged, progress->gauge(), &QProgressBar::setValue);
    connect(runs_, &RunController::progressHidden, progress->gauge(), &QWidget::hide);
    connect(runs_, &RunController::lookupsRunningChanged, progress, &ProgressPage::setLookupsRunning);
    connect(runs_, &RunController::tabsHidden, topPanel_, &TopPanel::leaveTabs);
    connect(runs_, &RunController::resultsGridShown, results_, &ResultsController::showGrid);
    connect(runs_, &RunController::gridFitted, resultsView_, &ResultsView::setGrid, Qt::DirectConnection);
    connect(runs_, &RunController::resultsShown, results_, &ResultsController::show);
    connect(runs_, &RunController::exportButtonsHidden, this,
            [this] { topPanel_->resultsBar()->setButtonsVisible(false); });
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

void MainWindow::cancelLookups()
{
    runs_->cancelLookups();
    topPanel_->progressPage()->cancelButton()->setEnabled(false);
}

void MainWindow::selectPlayers(PlayerSelection& selection)
{
    // Closed meanwhile: the selection stays as filled, as closing the
    // dialog would leave it.
    if (!closing_)
        playerSelectionDialog_->choose(selection);
}

QStringList MainWindow::forumCodeLines() const
{
    return runs_->forumCodeLines();
}

void MainWindow::chooseFirstRace()
{
    startRun(tabs_->currentIndex());
}

void MainWindow::startRun(int tab)
{
    CompetitionPage* page = tabs_->page(tab);
    if (runs_->running() || results_->shown() || !page)
        return;
    // A field being typed in may not hold a number yet: say so while the
    // tabs are still there to correct it.
    if (const QString why = page->firstFieldNotANumber(); !why.isEmpty()) {
        services_.error(why);
        return;
    }
    // Nothing to read: said before a file is asked for.
    if (page->races() == 0) {
        services_.message(QString::fromUtf8(kNoRaces));
        page->fields().front()->setFocus();
        return;
    }
    addresses_->askForMissing(page->competition());
    const QString file = services_.pickRaceFile(this, seriesFolder());
    if (file.isEmpty())
        return;
    start_.seriesFolder = QFileInfo(file).absolutePath().toStdString();
    tabs_->totalFromParts(tab);

    // The output settings dialog's controls are what a run uses.
    RunInput input = page->runInput(settings_.load(), addresses_->current(), outputSettingsDialog_->currentSettings());
    input.firstRaceFile = std::filesystem::path(file.toStdU16String());
    std::vector<std::string> problems;
    const int parallel = readParallel(input.settings, problems);
    settings_.tell(problems);
    tabs_->setRunButtonsEnabled(false);
    runs_->start(page->competition(), input, parallel);
    exports_->setRun(&page->competition(), runs_->state(), runs_->input(), runs_->host());
}

void MainWindow::onRunEnded(const QString& error)
{
    resultsView_->setWorkbook(runs_->takeWorkbook());
    resultsView_->setChart(runs_->takeChart());
    if (closing_) {
        close();
        return;
    }
    if (!error.isEmpty()) {
        // The run could not finish: say why and leave the way back open.
        results_->showWayBack();
        services_.error(error);
    }
    emit runFinished(error);
}

QString MainWindow::seriesFolder() const
{
    const QString folder = QString::fromStdString(start_.seriesFolder);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void MainWindow::restart()
{
    if (!writeSettings())
        services_.error(settings_.writeFailure());
    services_.startAgain();
    close();
}

// --- dialogs --------------------------------------------------------------------

// The links of the exports and the copied code to come use the saved
// addresses; the profiles a run has looked up stay as they are.
void MainWindow::onAddressesChanged(const Addresses& addresses)
{
    if (RunInput* input = runs_->input(); input && !runs_->running()) {
        input->site = addresses.site;
        input->statsSite = addresses.stats;
        if (results_->shown())
            results_->showForumCode();
    }
}

const Addresses& MainWindow::addresses() const
{
    return addresses_->current();
}

void MainWindow::showAddresses()
{
    logoMenu_->showAddresses();
}

void MainWindow::showOutputSettings()
{
    outputSettingsDialog_->showForTab(tabs_->currentIndex());
}

}  // namespace tabulon
