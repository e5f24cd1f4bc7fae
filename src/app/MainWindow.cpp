#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/FactTicker.h"
#include "app/GuiHost.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/VersionInfo.h"
#include "common/Convert.h"
#include "common/FileIo.h"
#include "donate/DonationDialog.h"
#include "logo/LogoCube.h"
#include "update/UpdateDialog.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTabBar>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <array>

namespace tabulon {

namespace {

constexpr int kTopPanelHeight = 65;
constexpr int kBottomBarHeight = 20;
constexpr int kMinClientWidth = 448;
constexpr int kResultsMinHeight = 193;
constexpr int kLogoPanelWidth = 72;
constexpr int kGridRowHeight = 16;
constexpr int kCellTextMargins = 8;
// The outer height the small window had where the settings file comes
// from; written in its place, it stands for "never enlarged".
constexpr int kSmallWindowStoredHeight = 91;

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

QSpinBox* spinBox(int min, int max, int value)
{
    auto* box = new QSpinBox;
    box->setRange(min, max);
    box->setValue(value);
    box->setFixedWidth(60);
    return box;
}

// A count field of a points competition; its value comes from the settings
// file when the tab is chosen.
QSpinBox* partCountBox(const CountField& field)
{
    return spinBox(field.min, field.max, field.fallback);
}

// The count fields of the points competitions' tabs, in the order their keys
// follow the total "zaezdov" in the settings file.
struct PartField {
    const CountField* field;
    QSpinBox* MainWindow::*box;
};

// A page of the tab strip: its fields and buttons in one row.
QWidget* page(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    for (QWidget* child : widgets)
        row->addWidget(child);
    row->addStretch(1);
    return w;
}

QLabel* label(const char* text)
{
    return new QLabel(QString::fromUtf8(text));
}

QPushButton* button(const char* text)
{
    return new QPushButton(QString::fromUtf8(text));
}

std::vector<PartField> partFieldsOfTab(int tab)
{
    switch (tab) {
    case kTabFormula2: return {{&kFormula2NormalCount, &MainWindow::formula2NormalField}, {&kFormula2NoErrorCount, &MainWindow::formula2NoErrorField}};
    case kTabLeague: return {{&kLeagueNoErrorCount, &MainWindow::leagueNoErrorField}, {&kLeagueNormalCount, &MainWindow::leagueNormalField}};
    case kTabEnglish:
        return {{&kEnglishShortCount, &MainWindow::englishShortField},
                {&kEnglishNormalCount, &MainWindow::englishNormalField},
                {&kEnglishMiniCount, &MainWindow::englishMiniField}};
    default: return {};
    }
}

QString countText(const QSpinBox* box)
{
    return QString::number(box->value());
}

}  // namespace

WindowServices WindowServices::desktop(QWidget* window)
{
    WindowServices s;
    s.pickRaceFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), QString::fromUtf8(kRaceFileFilter));
    };
    s.pickSaveFile = [](QWidget* parent, bool table) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The Pentathlon table is text, not a workbook.
        dialog.setNameFilter(QString::fromUtf8(table ? kTableFilter : kSaveDialogFilter));
        dialog.setDefaultSuffix(QString::fromUtf8(table ? "csv" : kSaveDialogExtension));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    s.message = [window](const QString& text) { QMessageBox::information(window, QStringLiteral("Tabulon"), text); };
    s.error = [window](const QString& text) { QMessageBox::critical(window, QStringLiteral("Tabulon"), text); };
    s.openFile = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    s.startAgain = [] { return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}); };
    return s;
}

MainWindow::MainWindow(std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent), settingsFile_(std::move(settingsFile)), services_(WindowServices::desktop(this))
{
    setWindowTitle(QStringLiteral("Tabulon"));
    updateDialog = new UpdateDialog(this);
    outputSettingsDialog = new OutputSettingsDialog(this);
    outputSettingsDialog->setSettingsFile(settingsFile_);
    playerSelectionDialog = new PlayerSelectionDialog(this);
    donationDialog = new DonationDialog(this);
    setUp();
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
    return kTopPanelHeight + kBottomBarHeight;
}

void MainWindow::setUp()
{
    IniFile::LoadResult loaded;
    const IniFile ini = IniFile::load(settingsFile_, &loaded);
    start_ = readStartSettings(ini);
    if (loaded.status == IniFile::LoadResult::Status::Unreadable) {
        settingsUnreadable_ = true;
        start_.problems.insert(start_.problems.begin(),
                               loaded.message + " Программа работает с настройками по умолчанию и не изменит этот файл.");
    }
    addresses_ = start_.addresses;

    buildTopPanel();
    buildTabs(start_);
    buildBottomBar();

    resultsTable = new QTableWidget(this);
    resultsTable->hide();
    resultsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultsTable->horizontalHeader()->hide();
    resultsTable->verticalHeader()->hide();

    appendLog(QStringLiteral("Запуск программы версия ") + GetFileVersionString());

    // The cube opens the menu on its own right button.
    logo = createLogoWidget(logoCorner, logoMenu, [this](const QString& line) { appendLog(line); });

    // Wide enough for every tab's caption beside the logo.
    int captions = 0;
    for (int i = 0; i < tabs->count(); ++i)
        captions += tabs->tabBar()->tabRect(i).width();
    const int width = std::max(kMinClientWidth, captions + 8 + kLogoPanelWidth);
    move(start_.left, start_.top);
    setFixedSize(width, smallHeight());

    updateDialog->setUpdateAddress(fromUtf8(addresses_.update));
    updateDialog->setCurrentVersion(GetFileVersionString());
    updateCheckTimer = new QTimer(this);
    updateCheckTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    updateCheckTimer->setSingleShot(true);
    updateCheckTimer->setInterval(2000);
    connect(updateCheckTimer, &QTimer::timeout, this, &MainWindow::checkForUpdateQuietly);
    updateCheckTimer->start();

    factTicker = new FactTicker(factLabel, this, this);
    factTicker->setLinkLabel(supportLink);
    factTicker->showFirst();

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

void MainWindow::buildTopPanel()
{
    topPanel = new QWidget(this);
    topPanel->setAutoFillBackground(true);
    QPalette white = topPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    topPanel->setPalette(white);

    tabs = new QTabWidget(topPanel);
    tabs->setUsesScrollButtons(true);

    progressBar = new QProgressBar(topPanel);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: teal; }"));
    progressBar->hide();

    auto flat = [this](const char* text, const char* hint) {
        auto* b = new QToolButton(topPanel);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->hide();
        return b;
    };
    backButton = flat("Назад", "Заново");
    openButton = flat("Открыть", "Открыть в Microsoft Excel");
    saveAndOpenButton = flat("Сохранить и открыть", "Сохранить результат в файл");
    connect(openButton, &QToolButton::clicked, this, &MainWindow::openResults);
    connect(backButton, &QToolButton::clicked, this, &MainWindow::goBack);
    connect(saveAndOpenButton, &QToolButton::clicked, this, &MainWindow::saveAndOpen);

    forumLinkLabel = new QLabel(QStringLiteral("Ссылка на форум:"), topPanel);
    forumLinkLabel->hide();
    forumLinkEdit = new QLineEdit(topPanel);
    forumLinkEdit->hide();

    logoCorner = new QWidget(topPanel);
    logoCorner->installEventFilter(this);

    logoMenu = new QMenu(this);
    updateAction = logoMenu->addAction(QStringLiteral("Обновление..."));
    autoUpdateAction = logoMenu->addAction(QStringLiteral("Автообновление"));
    autoUpdateAction->setToolTip(QStringLiteral("Автоматически проверять наличие новых версий"));
    autoUpdateAction->setCheckable(true);
    autoUpdateAction->setChecked(start_.autoUpdate);
    aboutAction = logoMenu->addAction(QStringLiteral("О программе..."));
    connect(updateAction, &QAction::triggered, this, &MainWindow::showUpdateDialog);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::buildTabs(const StartSettings& s)
{
    bigRacesField = spinBox(0, 100, s.bigRaces);
    bigRacesRunButton = button(kRunButton);
    tabs->addTab(page({bigRacesField, label("марафонов"), bigRacesRunButton}), QStringLiteral("Большие гонки"));

    formula2NormalField = partCountBox(kFormula2NormalCount);
    formula2NoErrorField = partCountBox(kFormula2NoErrorCount);
    formula2SettingsButton = button(kSettingsButton);
    formula2RunButton = button(kRunButton);
    tabs->addTab(page({formula2NormalField, label("обычных"), formula2NoErrorField, label("безошибочных"), formula2SettingsButton, formula2RunButton}), QStringLiteral("Формула-2"));

    leagueNoErrorField = partCountBox(kLeagueNoErrorCount);
    leagueNormalField = partCountBox(kLeagueNormalCount);
    leagueSettingsButton = button(kSettingsButton);
    leagueRunButton = button(kRunButton);
    tabs->addTab(page({leagueNoErrorField, label("безошибочных"), leagueNormalField, label("обычных"), leagueSettingsButton, leagueRunButton}),
                 QStringLiteral("Лига Маньяков"));

    survivalField = spinBox(0, 20, s.survivalRaces);
    survivalRunButton = button(kRunButton);
    tabs->addTab(page({survivalField, label("безошибочных"), survivalRunButton}), QStringLiteral("Гонки на выживание"));

    englishShortField = partCountBox(kEnglishShortCount);
    englishNormalField = partCountBox(kEnglishNormalCount);
    englishMiniField = partCountBox(kEnglishMiniCount);
    englishSettingsButton = button(kSettingsButton);
    englishSettingsButton->hide();
    englishRunButton = button(kRunButton);
    tabs->addTab(page({englishShortField, label("Short Texts "), englishNormalField, label("обычных"), englishMiniField, label("мини-марафонов"), englishSettingsButton, englishRunButton}),
                 QStringLiteral("English Xpress"));
    partsTotals_[kTabFormula2] = fromUtf8(s.formula2Total);
    partsTotals_[kTabLeague] = fromUtf8(s.leagueTotal);
    partsTotals_[kTabEnglish] = fromUtf8(s.englishTotal);

    blitzField = spinBox(0, 20, s.blitzRaces);
    blitzNumberField = spinBox(10, 50, s.blitzNumber);
    blitzRunButton = button(kRunButton);
    tabs->addTab(page({blitzField, label("заездов"), blitzNumberField, label("номер гонки"), blitzRunButton}), QStringLiteral("Blitz / No Limits"));

    pentathlonField = spinBox(0, 20, s.pentathlonRaces);
    pentathlonRunButton = button(kRunButton);
    tabs->addTab(page({pentathlonField, label("заездов"), pentathlonRunButton}), QStringLiteral("Пентатлон"));

    // Enter clicks the tab's run button.
    for (QPushButton* b : runButtons())
        b->setDefault(true);

    connect(bigRacesRunButton, &QPushButton::clicked, this, &MainWindow::startBigRacesOrSurvival);
    connect(survivalRunButton, &QPushButton::clicked, this, &MainWindow::startBigRacesOrSurvival);
    connect(formula2RunButton, &QPushButton::clicked, this, &MainWindow::startFormula2);
    connect(leagueRunButton, &QPushButton::clicked, this, &MainWindow::startLeague);
    connect(englishRunButton, &QPushButton::clicked, this, &MainWindow::startEnglish);
    connect(blitzRunButton, &QPushButton::clicked, this, &MainWindow::startBlitz);
    connect(pentathlonRunButton, &QPushButton::clicked, this, &MainWindow::startPentathlon);
    for (QPushButton* b : {formula2SettingsButton, leagueSettingsButton, englishSettingsButton})
        connect(b, &QPushButton::clicked, this, &MainWindow::showOutputSettings);

    tabs->setCurrentIndex(s.tab);
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    tabs->setFixedHeight(kTopPanelHeight);
}

void MainWindow::buildBottomBar()
{
    bottomBar = new QWidget(this);
    bottomBar->setAutoFillBackground(true);
    QPalette tip = bottomBar->palette();
    tip.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
    bottomBar->setPalette(tip);

    factLabel = new QLabel(bottomBar);
    factLabel->setToolTip(QStringLiteral("Читать дальше"));
    supportLink = new QLabel(QStringLiteral("Поддержать проект"), bottomBar);
    QFont underlined = supportLink->font();
    underlined.setUnderline(true);
    supportLink->setFont(underlined);
    supportLink->setToolTip(QStringLiteral("Поддержать проект материально"));
    supportLink->setCursor(Qt::PointingHandCursor);
    supportLink->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == logoCorner && mouse->button() == Qt::RightButton) {
            logoMenu->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == supportLink && mouse->button() == Qt::LeftButton) {
            showDonationDialog();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// "Выбрать первый заезд" of each tab, in tab order.
std::array<QPushButton*, 7> MainWindow::runButtons() const
{
    return {bigRacesRunButton, formula2RunButton, leagueRunButton, survivalRunButton, englishRunButton, blitzRunButton, pentathlonRunButton};
}

// Enter in a tab's fields clicks that tab's "Выбрать первый заезд", the
// page's default button.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tabs->isVisible()) {
        const auto buttons = runButtons();
        const int tab = tabs->currentIndex();
        if (tab >= 0 && tab < static_cast<int>(buttons.size()) && buttons[tab]->isEnabled()) {
            buttons[tab]->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- layout -------------------------------------------------------------

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int w = width(), h = height();
    if (w < kMinClientWidth)
        w = kMinClientWidth;
    if (resultsShown_ && h < kResultsMinHeight)
        h = kResultsMinHeight;
    if (w != width() || h != height()) {
        setClientSize(w, h);
        return;
    }
    layoutChildren();
}

void MainWindow::layoutChildren()
{
    const int w = width(), h = height();
    topPanel->setGeometry(0, 0, w, kTopPanelHeight);
    const int tabsWidth = std::max(0, w - kLogoPanelWidth);
    tabs->setGeometry(0, 0, tabsWidth, kTopPanelHeight);
    logoCorner->setGeometry(tabsWidth, 0, w - tabsWidth, kTopPanelHeight);
    const int logoLeft = logoCorner->width() - 7 - logo->width();
    logo->move(std::max(0, logoLeft), 0);
    progressBar->setGeometry(8, 22, std::max(0, tabsWidth + logoLeft - 19), 20);

    int x = 8;
    for (QToolButton* b : {backButton, openButton, saveAndOpenButton}) {
        b->adjustSize();
        b->move(x, 6);
        x += b->width() + 6;
    }
    forumLinkLabel->adjustSize();
    forumLinkLabel->move(8, 38);
    forumLinkEdit->setGeometry(forumLinkLabel->x() + forumLinkLabel->width() + 6, 36, std::max(80, tabsWidth - forumLinkLabel->width() - 30), 22);

    resultsTable->setGeometry(0, kTopPanelHeight, w, std::max(0, h - kTopPanelHeight - kBottomBarHeight));
    bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    supportLink->adjustSize();
    supportLink->move(w - supportLink->width() - 6, (kBottomBarHeight - supportLink->height()) / 2);
    factLabel->setGeometry(6, 0, std::max(0, supportLink->x() - 12), kBottomBarHeight);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        onTabChanged(tabs->currentIndex());
    }
}

void MainWindow::onTabChanged(int tab)
{
    outputSettingsDialog->setActiveTab(tab);
    loadPartCounts(tab);
    OutputSection section;
    switch (tab) {
    case kTabFormula2: section = OutputSection::Formula2; break;
    case kTabLeague: section = OutputSection::League; break;
    case kTabEnglish: section = OutputSection::English; break;
    default: return;
    }
    outputSettingsDialog->loadSettings(readOutputSettings(IniFile::load(settingsFile_), section));
}

// --- settings -------------------------------------------------------------

// The counts of a points competition come from the settings file each time
// its tab is chosen.
void MainWindow::loadPartCounts(int tab)
{
    const auto fields = partFieldsOfTab(tab);
    if (fields.empty())
        return;
    const IniFile ini = IniFile::load(settingsFile_);
    std::vector<std::string> problems;
    for (const PartField& f : fields)
        (this->*f.box)->setValue(readCount(ini, *f.field, problems));
    const char* section = countSectionOfTab(tab);
    partsTotals_[tab] = fromUtf8(ini.readString(section, "zaezdov", "15"));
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
    s.tab = tabs->currentIndex();
    s.autoUpdate = autoUpdateAction->isChecked();
    // The fields' last whole numbers: a field left empty while typing
    // writes what it held before.
    switch (s.tab) {
    case kTabBigRaces: s.counts = {toUtf8(countText(bigRacesField))}; break;
    case kTabSurvival: s.counts = {toUtf8(countText(survivalField))}; break;
    case kTabBlitz: s.counts = {toUtf8(countText(blitzField)), toUtf8(countText(blitzNumberField))}; break;
    case kTabPentathlon: s.counts = {toUtf8(countText(pentathlonField))}; break;
    default:
        s.counts = {toUtf8(partsTotal(s.tab))};
        for (const PartField& f : partFieldsOfTab(s.tab))
            s.counts.push_back(toUtf8(countText(this->*f.box)));
        break;
    }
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
        // The run finishes in the background (its fetches have time-outs);
        // the window closes when it has.
        closing_ = true;
        hide();
        event->ignore();
        return;
    }
    if (!writeSettings())
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
    event->accept();
}

// --- runs -----------------------------------------------------------------

void MainWindow::appendLog(const QString& line)
{
    log_ << line;
}

void MainWindow::showGauge(int maximum)
{
    progressBar->setRange(0, std::max(0, maximum));
    progressBar->setValue(0);
    progressBar->show();
    progressBar->raise();
}

RunInput MainWindow::runInput(const Competition& competition) const
{
    RunInput input;
    input.settings = IniFile::load(settingsFile_);
    input.site = addresses_.site;
    input.statsSite = addresses_.stats;
    input.forumLink = toUtf8(forumLinkEdit->text());
    auto text = [](const QSpinBox* field) { return toUtf8(countText(field)); };
    switch (competition.tab) {
    case kTabBigRaces: input.counts["races"] = text(bigRacesField); break;
    case kTabSurvival: input.counts["races"] = text(survivalField); break;
    case kTabFormula2:
        input.counts["normal"] = text(formula2NormalField);
        input.counts["no-error"] = text(formula2NoErrorField);
        break;
    case kTabLeague:
        input.counts["no-error"] = text(leagueNoErrorField);
        input.counts["normal"] = text(leagueNormalField);
        break;
    case kTabEnglish:
        input.counts["short"] = text(englishShortField);
        input.counts["normal"] = text(englishNormalField);
        input.counts["mini"] = text(englishMiniField);
        break;
    case kTabBlitz:
        input.counts["races"] = text(blitzField);
        input.counts["race-number"] = text(blitzNumberField);
        break;
    case kTabPentathlon: input.counts["races"] = text(pentathlonField); break;
    }
    // The output settings dialog's controls are what a run uses.
    if (competition.tab == kTabFormula2 || competition.tab == kTabLeague || competition.tab == kTabEnglish) {
        const OutputSettings out = outputSettingsDialog->currentSettings();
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

void MainWindow::startRun(int tab)
{
    if (worker_ || resultsShown_)
        return;
    const Competition* competition = competitionOfTab(tab);
    // A field being typed in may not hold a number yet: say so while the
    // tabs are still there to correct it.
    if (!countsAreWholeNumbers(tab))
        return;
    const QString file = services_.pickRaceFile(this);
    if (file.isEmpty())
        return;

    // The stored total of a points competition is the sum of its parts.
    if (const auto fields = partFieldsOfTab(tab); !fields.empty()) {
        int total = 0;
        for (const PartField& f : fields)
            total += (this->*f.box)->value();
        partsTotals_[tab] = QString::number(total);
    }

    runTab_ = tab;
    input_ = std::make_unique<RunInput>(runInput(*competition));
    input_->firstRaceFile = std::filesystem::path(file.toStdU16String());
    state_ = std::make_unique<RunState>();
    const int parallel = std::max(1, input_->settings.readInteger("Addresses", "parallel", 6));
    host_ = std::make_unique<GuiHost>(*this, input_->site, parallel);
    worker_ = new RunWorker(*competition, *input_, *host_, *state_);
    connect(worker_, &RunWorker::runEnded, this, &MainWindow::onRunEnded, Qt::QueuedConnection);
    for (QPushButton* b : runButtons())
        b->setEnabled(false);
    worker_->start();
}

bool MainWindow::countsAreWholeNumbers(int tab)
{
    std::vector<std::pair<QSpinBox*, const char*>> fields;
    switch (tab) {
    case kTabBigRaces: fields = {{bigRacesField, "марафонов"}}; break;
    case kTabFormula2: fields = {{formula2NormalField, "обычных"}, {formula2NoErrorField, "безошибочных"}}; break;
    case kTabLeague: fields = {{leagueNoErrorField, "безошибочных"}, {leagueNormalField, "обычных"}}; break;
    case kTabSurvival: fields = {{survivalField, "безошибочных"}}; break;
    case kTabEnglish: fields = {{englishShortField, "Short Texts"}, {englishNormalField, "обычных"}, {englishMiniField, "мини-марафонов"}}; break;
    case kTabBlitz: fields = {{blitzField, "заездов"}, {blitzNumberField, "номер гонки"}}; break;
    case kTabPentathlon: fields = {{pentathlonField, "заездов"}}; break;
    }
    for (auto [box, name] : fields) {
        if (box->hasAcceptableInput())
            continue;
        services_.error(QStringLiteral("Поле \"%1\": \"%2\" не является целым числом от %3 до %4.")
                            .arg(QString::fromUtf8(name), box->text())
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
    delete worker_;
    worker_ = nullptr;
    if (closing_) {
        close();
        return;
    }
    if (!error.isEmpty()) {
        // The run could not finish: say why and leave the way back open.
        progressBar->hide();
        tabs->hide();
        backButton->show();
        backButton->raise();
        services_.error(error);
    }
    emit runFinished(error);
}

void MainWindow::startBigRacesOrSurvival() { startRun(tabs->currentIndex() == kTabBigRaces ? kTabBigRaces : kTabSurvival); }
void MainWindow::startFormula2() { startRun(kTabFormula2); }
void MainWindow::startLeague() { startRun(kTabLeague); }
void MainWindow::startEnglish() { startRun(kTabEnglish); }
void MainWindow::startBlitz() { startRun(kTabBlitz); }
void MainWindow::startPentathlon() { startRun(kTabPentathlon); }

void MainWindow::showResultsGrid()
{
    if (runTab_ == kTabPentathlon) {
        // Pentathlon enlarges the window and lets the organiser resize it.
        setMinimumSize(kMinClientWidth, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        resize(std::max(kMinClientWidth, start_.width), start_.height + 20);
        show();
    }
    resultsTable->show();
    fillResultsTable();
    layoutChildren();
}

// The grid is kept and drawn into the table only when the table shows:
// most competitions never show it, and filling a table of a whole season
// takes the window's thread long enough to be felt.
void MainWindow::fitGrid(const Grid& grid)
{
    fittedGrid_ = grid;
    if (resultsTable->isVisible())
        fillResultsTable();
}

void MainWindow::fillResultsTable()
{
    if (!fittedGrid_)
        return;
    const Grid& grid = *fittedGrid_;
    resultsTable->setUpdatesEnabled(false);
    resultsTable->clear();
    resultsTable->setRowCount(grid.rowCount());
    resultsTable->setColumnCount(grid.colCount());
    const QFontMetrics metrics(resultsTable->font());
    for (int c = 0; c < grid.colCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString text = fromUtf8(grid.cell(c, r));
            if (!text.isEmpty())
                resultsTable->setItem(r, c, new QTableWidgetItem(text));
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // The cell's own text margins come on top of the five pixels.
        resultsTable->setColumnWidth(c, widest + 5 + kCellTextMargins);
    }
    for (int r = 0; r < grid.rowCount(); ++r)
        resultsTable->setRowHeight(r, kGridRowHeight);
    resultsTable->setUpdatesEnabled(true);
    fittedGrid_.reset();
}

void MainWindow::showResults()
{
    progressBar->hide();
    for (QToolButton* b : {backButton, openButton, saveAndOpenButton}) {
        b->show();
        b->raise();
    }
    resultsShown_ = true;
    if (height() < kResultsMinHeight)
        setClientSize(width(), kResultsMinHeight);
    layoutChildren();
}

void MainWindow::hideExportButtons()
{
    for (QWidget* w : std::initializer_list<QWidget*>{openButton, backButton, saveAndOpenButton})
        w->hide();
    layoutChildren();
}

// --- exports --------------------------------------------------------------

void MainWindow::exportResults(bool save)
{
    if (!state_ || !input_)
        return;
    const Competition* competition = competitionOfTab(runTab_);
    QString target;
    if (save) {
        target = services_.pickSaveFile(this, runTab_ == kTabPentathlon);
        if (target.isEmpty())
            return;
    } else if (runTab_ == kTabPentathlon) {
        resultsShown_ = false;
        shrink();
        services_.message(QString::fromUtf8(kPentathlonOpenMessage));
        return;
    }

    resultsShown_ = false;
    shrink();

    const std::filesystem::path path =
        save ? std::filesystem::path(target.toStdU16String()) : freshOpenPath(competition->name);
    ExportResult result;
    if (runTab_ == kTabBlitz) {
        const std::string link = blitzCounter_.forumLink(state_->forumLink, toUtf8(forumLinkEdit->text()));
        result = saveBlitzWorkbook(*state_, *input_, link, *host_, path);
    } else {
        result = competition->save(*state_, *input_, *host_, path);
    }
    if (!result.ok) {
        // Nothing was written over an older file; the organiser may try again.
        resultsShown_ = true;
        showResults();
        services_.error(fromUtf8(result.error));
        return;
    }

    const QString written = fromUtf8(pathText(path));
    if (runTab_ != kTabPentathlon && !services_.openFile(written))
        services_.message(QStringLiteral("Нет программы, которая открыла бы файл ") + written);

    if (runTab_ == kTabBlitz) {
        forumLinkLabel->show();
        forumLinkEdit->show();
        forumLinkLabel->raise();
        forumLinkEdit->raise();
        for (QToolButton* b : {backButton, openButton, saveAndOpenButton})
            b->show();
        layoutChildren();
        if (blitzCounter_.completed())
            restart();
        return;
    }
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
    setClientSize(width(), smallHeight());
}

void MainWindow::openResults() { exportResults(false); }
void MainWindow::saveAndOpen() { exportResults(true); }
void MainWindow::goBack() { restart(); }

void MainWindow::restart()
{
    if (!writeSettings())
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
    services_.startAgain();
    close();
}

// --- dialogs and menu ---------------------------------------------------------

void MainWindow::showOutputSettings()
{
    outputSettingsDialog->showForTab(tabs->currentIndex());
}

void MainWindow::showUpdateDialog()
{
    updateDialog->exec();
}

// Once per start: tells of a new version only when "Автообновление" is ticked.
void MainWindow::checkForUpdateQuietly()
{
    updateCheckTimer->stop();
    if (!autoUpdateAction->isChecked())
        return;
    runAutomaticUpdateCheck(this, fromUtf8(addresses_.update), GetFileVersionString(),
                            [this](const QString& text) { services_.message(text); });
}

void MainWindow::showAbout()
{
    showAboutBox(this);
}

void MainWindow::showDonationDialog()
{
    donationDialog->setDonateAddress(fromUtf8(addresses_.donate));
    donationDialog->showUnder(this);
}

}  // namespace tabulon
