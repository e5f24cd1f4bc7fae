#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/FactTicker.h"
#include "app/GuiHost.h"
#include "app/OutputSettingsDialog.h"
#include "app/PlayerSelectionDialog.h"
#include "app/VersionInfo.h"
#include "common/Convert.h"
#include "common/FileIo.h"
#include "donate/DonateDialog.h"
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
    QSpinBox* TForm1::*box;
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
    case kTabFormula2: return {{&kFormula2NormalCount, &TForm1::Fb}, {&kFormula2NoErrorCount, &TForm1::Fo}};
    case kTabLeague: return {{&kLeagueNoErrorCount, &TForm1::LMb}, {&kLeagueNormalCount, &TForm1::LMo}};
    case kTabEnglish:
        return {{&kEnglishShortCount, &TForm1::Es},
                {&kEnglishNormalCount, &TForm1::Eo},
                {&kEnglishMiniCount, &TForm1::Em}};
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

TForm1::TForm1(std::filesystem::path settingsFile, QWidget* parent)
    : QWidget(parent), settingsFile_(std::move(settingsFile)), services_(WindowServices::desktop(this))
{
    setWindowTitle(QStringLiteral("Tabulon"));
    form6 = new TForm6(this);
    form2 = new TForm2(this);
    form2->setSettingsFile(settingsFile_);
    form3 = new TForm3(this);
    donate = new TDonate(this);
    FormCreate();
}

TForm1::~TForm1()
{
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
}

int TForm1::smallHeight() const
{
    return kTopPanelHeight + kBottomBarHeight;
}

void TForm1::FormCreate()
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

    strngrd1 = new QTableWidget(this);
    strngrd1->hide();
    strngrd1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strngrd1->horizontalHeader()->hide();
    strngrd1->verticalHeader()->hide();

    appendLog(QStringLiteral("Запуск программы версия ") + GetFileVersionString());

    // The cube opens the menu on its own right button.
    Image1 = createLogoWidget(Panel2, pm1, [this](const QString& line) { appendLog(line); });

    // Wide enough for every tab's caption beside the logo.
    int tabs = 0;
    for (int i = 0; i < pgc1->count(); ++i)
        tabs += pgc1->tabBar()->tabRect(i).width();
    const int width = std::max(kMinClientWidth, tabs + 8 + kLogoPanelWidth);
    move(start_.left, start_.top);
    setFixedSize(width, smallHeight());

    form6->setUpdateAddress(fromUtf8(addresses_.update));
    form6->setCurrentVersion(GetFileVersionString());
    Tmr2 = new QTimer(this);
    Tmr2->setObjectName(QStringLiteral("Tmr2"));
    Tmr2->setSingleShot(true);
    Tmr2->setInterval(2000);
    connect(Tmr2, &QTimer::timeout, this, &TForm1::Tmr2Timer);
    Tmr2->start();

    ticker = new FactTicker(StaticText1, this, this);
    ticker->setLinkLabel(StaticText2);
    ticker->showFirst();

    reportSettingsProblems(start_.problems);
}

// Each stored value that could not be used is told once, after the window
// is up.
void TForm1::reportSettingsProblems(const std::vector<std::string>& problems)
{
    QStringList lines;
    for (const auto& p : problems) {
        if (reportedProblems_.insert(p).second)
            lines << fromUtf8(p);
    }
    if (!lines.isEmpty())
        QTimer::singleShot(0, this, [this, text = lines.join('\n')] { services_.error(text); });
}

void TForm1::buildTopPanel()
{
    Panel1 = new QWidget(this);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);

    pgc1 = new QTabWidget(Panel1);
    pgc1->setUsesScrollButtons(true);

    g1 = new QProgressBar(Panel1);
    g1->setTextVisible(false);
    g1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: teal; }"));
    g1->hide();

    auto flat = [this](const char* text, const char* hint) {
        auto* b = new QToolButton(Panel1);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoRaise(true);
        b->hide();
        return b;
    };
    SpeedButton2 = flat("Назад", "Заново");
    SpeedButton1 = flat("Открыть", "Открыть в Microsoft Excel");
    SpeedButton3 = flat("Сохранить и открыть", "Сохранить результат в файл");
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);

    Label11 = new QLabel(QStringLiteral("Ссылка на форум:"), Panel1);
    Label11->hide();
    Edit7 = new QLineEdit(Panel1);
    Edit7->hide();

    Panel2 = new QWidget(Panel1);
    Panel2->installEventFilter(this);

    pm1 = new QMenu(this);
    N1 = pm1->addAction(QStringLiteral("Обновление..."));
    N3 = pm1->addAction(QStringLiteral("Автообновление"));
    N3->setToolTip(QStringLiteral("Автоматически проверять наличие новых версий"));
    N3->setCheckable(true);
    N3->setChecked(start_.autoUpdate);
    N2 = pm1->addAction(QStringLiteral("О программе..."));
    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
}

void TForm1::buildTabs(const StartSettings& s)
{
    Edit1 = spinBox(0, 100, s.bigRaces);
    btn1 = button(kRunButton);
    pgc1->addTab(page({Edit1, label("марафонов"), btn1}), QStringLiteral("Большие гонки"));

    Fb = partCountBox(kFormula2NormalCount);
    Fo = partCountBox(kFormula2NoErrorCount);
    btn8 = button(kSettingsButton);
    btn5 = button(kRunButton);
    pgc1->addTab(page({Fb, label("обычных"), Fo, label("безошибочных"), btn8, btn5}), QStringLiteral("Формула-2"));

    LMb = partCountBox(kLeagueNoErrorCount);
    LMo = partCountBox(kLeagueNormalCount);
    btn4 = button(kSettingsButton);
    btn6 = button(kRunButton);
    pgc1->addTab(page({LMb, label("безошибочных"), LMo, label("обычных"), btn4, btn6}),
                 QStringLiteral("Лига Маньяков"));

    edt1 = spinBox(0, 20, s.survivalRaces);
    btn2 = button(kRunButton);
    pgc1->addTab(page({edt1, label("безошибочных"), btn2}), QStringLiteral("Гонки на выживание"));

    Es = partCountBox(kEnglishShortCount);
    Eo = partCountBox(kEnglishNormalCount);
    Em = partCountBox(kEnglishMiniCount);
    btn7 = button(kSettingsButton);
    btn7->hide();
    btn9 = button(kRunButton);
    pgc1->addTab(page({Es, label("Short Texts "), Eo, label("обычных"), Em, label("мини-марафонов"), btn7, btn9}),
                 QStringLiteral("English Xpress"));
    partsTotals_[kTabFormula2] = fromUtf8(s.formula2Total);
    partsTotals_[kTabLeague] = fromUtf8(s.leagueTotal);
    partsTotals_[kTabEnglish] = fromUtf8(s.englishTotal);

    edt2 = spinBox(0, 20, s.blitzRaces);
    Edit6 = spinBox(10, 50, s.blitzNumber);
    btn3 = button(kRunButton);
    pgc1->addTab(page({edt2, label("заездов"), Edit6, label("номер гонки"), btn3}), QStringLiteral("Blitz / No Limits"));

    Edit5 = spinBox(0, 20, s.pentathlonRaces);
    Button1 = button(kRunButton);
    pgc1->addTab(page({Edit5, label("заездов"), Button1}), QStringLiteral("Пентатлон"));

    // Enter clicks the tab's run button.
    for (QPushButton* b : runButtons())
        b->setDefault(true);

    connect(btn1, &QPushButton::clicked, this, &TForm1::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TForm1::btn1Click);
    connect(btn5, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(btn6, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(btn9, &QPushButton::clicked, this, &TForm1::btn9Click);
    connect(btn3, &QPushButton::clicked, this, &TForm1::btn3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    for (QPushButton* b : {btn8, btn4, btn7})
        connect(b, &QPushButton::clicked, this, &TForm1::btn8Click);

    pgc1->setCurrentIndex(s.tab);
    connect(pgc1, &QTabWidget::currentChanged, this, &TForm1::pgc1Change);
    pgc1->setFixedHeight(kTopPanelHeight);
}

void TForm1::buildBottomBar()
{
    bottomBar = new QWidget(this);
    bottomBar->setAutoFillBackground(true);
    QPalette tip = bottomBar->palette();
    tip.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
    bottomBar->setPalette(tip);

    StaticText1 = new QLabel(bottomBar);
    StaticText1->setToolTip(QStringLiteral("Читать дальше"));
    StaticText2 = new QLabel(QStringLiteral("Поддержать проект"), bottomBar);
    QFont underlined = StaticText2->font();
    underlined.setUnderline(true);
    StaticText2->setFont(underlined);
    StaticText2->setToolTip(QStringLiteral("Поддержать проект материально"));
    StaticText2->setCursor(Qt::PointingHandCursor);
    StaticText2->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == Panel2 && mouse->button() == Qt::RightButton) {
            pm1->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == StaticText2 && mouse->button() == Qt::LeftButton) {
            StaticText2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// "Выбрать первый заезд" of each tab, in tab order.
std::array<QPushButton*, 7> TForm1::runButtons() const
{
    return {btn1, btn5, btn6, btn2, btn9, btn3, Button1};
}

// Enter in a tab's fields clicks that tab's "Выбрать первый заезд", the
// page's default button.
void TForm1::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && pgc1->isVisible()) {
        const auto buttons = runButtons();
        const int tab = pgc1->currentIndex();
        if (tab >= 0 && tab < static_cast<int>(buttons.size()) && buttons[tab]->isEnabled()) {
            buttons[tab]->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// --- layout -------------------------------------------------------------

void TForm1::resizeEvent(QResizeEvent* event)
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

void TForm1::layoutChildren()
{
    const int w = width(), h = height();
    Panel1->setGeometry(0, 0, w, kTopPanelHeight);
    const int tabsWidth = std::max(0, w - kLogoPanelWidth);
    pgc1->setGeometry(0, 0, tabsWidth, kTopPanelHeight);
    Panel2->setGeometry(tabsWidth, 0, w - tabsWidth, kTopPanelHeight);
    const int logoLeft = Panel2->width() - 7 - Image1->width();
    Image1->move(std::max(0, logoLeft), 0);
    g1->setGeometry(8, 22, std::max(0, tabsWidth + logoLeft - 19), 20);

    int x = 8;
    for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3}) {
        b->adjustSize();
        b->move(x, 6);
        x += b->width() + 6;
    }
    Label11->adjustSize();
    Label11->move(8, 38);
    Edit7->setGeometry(Label11->x() + Label11->width() + 6, 36, std::max(80, tabsWidth - Label11->width() - 30), 22);

    strngrd1->setGeometry(0, kTopPanelHeight, w, std::max(0, h - kTopPanelHeight - kBottomBarHeight));
    bottomBar->setGeometry(0, h - kBottomBarHeight, w, kBottomBarHeight);
    StaticText2->adjustSize();
    StaticText2->move(w - StaticText2->width() - 6, (kBottomBarHeight - StaticText2->height()) / 2);
    StaticText1->setGeometry(6, 0, std::max(0, StaticText2->x() - 12), kBottomBarHeight);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        pgc1Change(pgc1->currentIndex());
    }
}

void TForm1::pgc1Change(int tab)
{
    form2->setActiveTab(tab);
    loadPartCounts(tab);
    OutputSection section;
    switch (tab) {
    case kTabFormula2: section = OutputSection::Formula2; break;
    case kTabLeague: section = OutputSection::League; break;
    case kTabEnglish: section = OutputSection::English; break;
    default: return;
    }
    form2->loadSettings(readOutputSettings(IniFile::load(settingsFile_), section));
}

// --- settings -------------------------------------------------------------

// The counts of a points competition come from the settings file each time
// its tab is chosen.
void TForm1::loadPartCounts(int tab)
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

QString TForm1::partsTotal(int tab) const
{
    const auto it = partsTotals_.find(tab);
    return it == partsTotals_.end() ? QString() : it->second;
}
WindowState TForm1::windowState() const
{
    WindowState s;
    s.left = x();
    s.top = y();
    s.width = width();
    s.height = height() == smallHeight() ? kSmallWindowStoredHeight : height();
    s.tab = pgc1->currentIndex();
    s.autoUpdate = N3->isChecked();
    // The fields' last whole numbers: a field left empty while typing
    // writes what it held before.
    switch (s.tab) {
    case kTabBigRaces: s.counts = {toUtf8(countText(Edit1))}; break;
    case kTabSurvival: s.counts = {toUtf8(countText(edt1))}; break;
    case kTabBlitz: s.counts = {toUtf8(countText(edt2)), toUtf8(countText(Edit6))}; break;
    case kTabPentathlon: s.counts = {toUtf8(countText(Edit5))}; break;
    default:
        s.counts = {toUtf8(partsTotal(s.tab))};
        for (const PartField& f : partFieldsOfTab(s.tab))
            s.counts.push_back(toUtf8(countText(this->*f.box)));
        break;
    }
    return s;
}

bool TForm1::writeSettings()
{
    // Told at start; what the file holds is not written over.
    if (settingsUnreadable_)
        return true;
    IniFile ini = IniFile::load(settingsFile_);
    writeOnClose(ini, windowState());
    return ini.save(settingsFile_);
}

void TForm1::closeEvent(QCloseEvent* event)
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

void TForm1::appendLog(const QString& line)
{
    Mmo2 << line;
}

void TForm1::showGauge(int maximum)
{
    g1->setRange(0, std::max(0, maximum));
    g1->setValue(0);
    g1->show();
    g1->raise();
}

RunInput TForm1::runInput(const Competition& competition) const
{
    RunInput input;
    input.settings = IniFile::load(settingsFile_);
    input.site = addresses_.site;
    input.statsSite = addresses_.stats;
    input.forumLink = toUtf8(Edit7->text());
    auto text = [](const QSpinBox* field) { return toUtf8(countText(field)); };
    switch (competition.tab) {
    case kTabBigRaces: input.counts["races"] = text(Edit1); break;
    case kTabSurvival: input.counts["races"] = text(edt1); break;
    case kTabFormula2:
        input.counts["normal"] = text(Fb);
        input.counts["no-error"] = text(Fo);
        break;
    case kTabLeague:
        input.counts["no-error"] = text(LMb);
        input.counts["normal"] = text(LMo);
        break;
    case kTabEnglish:
        input.counts["short"] = text(Es);
        input.counts["normal"] = text(Eo);
        input.counts["mini"] = text(Em);
        break;
    case kTabBlitz:
        input.counts["races"] = text(edt2);
        input.counts["race-number"] = text(Edit6);
        break;
    case kTabPentathlon: input.counts["races"] = text(Edit5); break;
    }
    // The output settings dialog's controls are what a run uses.
    if (competition.tab == kTabFormula2 || competition.tab == kTabLeague || competition.tab == kTabEnglish) {
        const OutputSettings out = form2->currentSettings();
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

void TForm1::startRun(int tab)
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
    connect(worker_, &RunWorker::runEnded, this, &TForm1::onRunEnded, Qt::QueuedConnection);
    for (QPushButton* b : runButtons())
        b->setEnabled(false);
    worker_->start();
}

bool TForm1::countsAreWholeNumbers(int tab)
{
    std::vector<std::pair<QSpinBox*, const char*>> fields;
    switch (tab) {
    case kTabBigRaces: fields = {{Edit1, "марафонов"}}; break;
    case kTabFormula2: fields = {{Fb, "обычных"}, {Fo, "безошибочных"}}; break;
    case kTabLeague: fields = {{LMb, "безошибочных"}, {LMo, "обычных"}}; break;
    case kTabSurvival: fields = {{edt1, "безошибочных"}}; break;
    case kTabEnglish: fields = {{Es, "Short Texts"}, {Eo, "обычных"}, {Em, "мини-марафонов"}}; break;
    case kTabBlitz: fields = {{edt2, "заездов"}, {Edit6, "номер гонки"}}; break;
    case kTabPentathlon: fields = {{Edit5, "заездов"}}; break;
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

void TForm1::onRunEnded(const QString& error)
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
        g1->hide();
        pgc1->hide();
        SpeedButton2->show();
        SpeedButton2->raise();
        services_.error(error);
    }
    emit runFinished(error);
}

void TForm1::btn1Click() { startRun(pgc1->currentIndex() == kTabBigRaces ? kTabBigRaces : kTabSurvival); }
void TForm1::Button3Click() { startRun(kTabFormula2); }
void TForm1::Button2Click() { startRun(kTabLeague); }
void TForm1::btn9Click() { startRun(kTabEnglish); }
void TForm1::btn3Click() { startRun(kTabBlitz); }
void TForm1::Button1Click() { startRun(kTabPentathlon); }

void TForm1::showResultsGrid()
{
    if (runTab_ == kTabPentathlon) {
        // Pentathlon enlarges the window and lets the organiser resize it.
        setMinimumSize(kMinClientWidth, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
        resize(std::max(kMinClientWidth, start_.width), start_.height + 20);
        show();
    }
    strngrd1->show();
    fillResultsTable();
    layoutChildren();
}

// The grid is kept and drawn into the table only when the table shows:
// most competitions never show it, and filling a table of a whole season
// takes the window's thread long enough to be felt.
void TForm1::FitGrid(const Grid& grid)
{
    fittedGrid_ = grid;
    if (strngrd1->isVisible())
        fillResultsTable();
}

void TForm1::fillResultsTable()
{
    if (!fittedGrid_)
        return;
    const Grid& grid = *fittedGrid_;
    strngrd1->setUpdatesEnabled(false);
    strngrd1->clear();
    strngrd1->setRowCount(grid.rowCount());
    strngrd1->setColumnCount(grid.colCount());
    const QFontMetrics metrics(strngrd1->font());
    for (int c = 0; c < grid.colCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QString text = fromUtf8(grid.cell(c, r));
            if (!text.isEmpty())
                strngrd1->setItem(r, c, new QTableWidgetItem(text));
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // The cell's own text margins come on top of the five pixels.
        strngrd1->setColumnWidth(c, widest + 5 + kCellTextMargins);
    }
    for (int r = 0; r < grid.rowCount(); ++r)
        strngrd1->setRowHeight(r, kGridRowHeight);
    strngrd1->setUpdatesEnabled(true);
    fittedGrid_.reset();
}

void TForm1::showResults()
{
    g1->hide();
    for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3}) {
        b->show();
        b->raise();
    }
    resultsShown_ = true;
    if (height() < kResultsMinHeight)
        setClientSize(width(), kResultsMinHeight);
    layoutChildren();
}

void TForm1::hideExportButtons()
{
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3})
        w->hide();
    layoutChildren();
}

// --- exports --------------------------------------------------------------

void TForm1::exportResults(bool save)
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
        const std::string link = blitzCounter_.forumLink(state_->forumLink, toUtf8(Edit7->text()));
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
        Label11->show();
        Edit7->show();
        Label11->raise();
        Edit7->raise();
        for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3})
            b->show();
        layoutChildren();
        if (blitzCounter_.completed())
            restart();
        return;
    }
    restart();
}

// A fixed window stays fixed at its new size; an unlocked one is resized.
void TForm1::setClientSize(int w, int h)
{
    if (minimumSize() == maximumSize())
        setFixedSize(w, h);
    else
        resize(w, h);
}

// Back to the tab strip's height, as an export begins.
void TForm1::shrink()
{
    setClientSize(width(), smallHeight());
}

void TForm1::SpeedButton1Click() { exportResults(false); }
void TForm1::SpeedButton3Click() { exportResults(true); }
void TForm1::SpeedButton2Click() { restart(); }

void TForm1::restart()
{
    if (!writeSettings())
        services_.error(QStringLiteral("Не удалось сохранить настройки в файл ") + fromUtf8(pathText(settingsFile_)));
    services_.startAgain();
    close();
}

// --- dialogs and menu ---------------------------------------------------------

void TForm1::btn8Click()
{
    form2->showForTab(pgc1->currentIndex());
}

void TForm1::N1Click()
{
    form6->exec();
}

// Once per start: tells of a new version only when "Автообновление" is ticked.
void TForm1::Tmr2Timer()
{
    Tmr2->stop();
    if (!N3->isChecked())
        return;
    runAutomaticUpdateCheck(this, fromUtf8(addresses_.update), GetFileVersionString(),
                            [this](const QString& text) { services_.message(text); });
}

void TForm1::N2Click()
{
    showAboutBox(this);
}

void TForm1::N3Click()
{
    // The action keeps its own tick; it is written with the settings.
}

void TForm1::StaticText2Click()
{
    donate->setDonateAddress(fromUtf8(addresses_.donate));
    donate->showUnder(this);
}

}  // namespace tabulon
