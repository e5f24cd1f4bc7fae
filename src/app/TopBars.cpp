/*
 * Builds the three faces of the window's top panel and switches between them. TopPanel keeps the
 * tabs, the progress page and the results bar in one stacked widget, so just one shows at a time
 * while the logo corner stays beside it. The pages only emit signals for their buttons and leave
 * the work to whoever listens. Their controls start hidden and are revealed by later calls, so
 * bringing a page to the front does not by itself make its controls visible.
 */
#include "app/TopBars.h"

#include "app/CompetitionPage.h"
#include "app/CompetitionTabs.h"
#include "app/LogoCorner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace tabulon {

ProgressPage::ProgressPage(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 11, 0);
    gauge_ = new QProgressBar;
    gauge_->setObjectName(QStringLiteral("progressBar"));
    gauge_->setTextVisible(false);
    gauge_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: teal; }"));
    gauge_->setFixedHeight(20);
    // An explicit hide survives the parent being shown, so the gauge stays out of sight until
    // start().
    gauge_->hide();
    cancelButton_ = new QPushButton(QStringLiteral("Отменить"));
    cancelButton_->setObjectName(QStringLiteral("cancelLookupsButton"));
    cancelButton_->setToolTip(QStringLiteral("Не загружать остальные профили"));
    cancelButton_->hide();
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        // Disabled at the first click so that one run of lookups gets one cancel request;
        // setLookupsRunning() enables it again.
        cancelButton_->setEnabled(false);
        emit cancelRequested();
    });
    row->addWidget(gauge_, 1, Qt::AlignVCenter);
    row->addWidget(cancelButton_, 0, Qt::AlignVCenter);
}

void ProgressPage::start(int maximum)
{
    // A negative maximum counts as 0, and the range 0 to 0 makes Qt show a busy indicator instead
    // of a share done.
    gauge_->setRange(0, std::max(0, maximum));
    gauge_->setValue(0);
    gauge_->show();
}

void ProgressPage::setLookupsRunning(bool running)
{
    // Undoes the disabling done by an earlier click, or the button would come back dead for the
    // next lookups.
    cancelButton_->setEnabled(true);
    cancelButton_->setVisible(running);
}

ResultsBar::ResultsBar(QWidget* parent) : QWidget(parent)
{
    // Makes a hidden button without a parent; the layouts below hand it to this widget once they
    // are installed.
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
    connect(backButton_, &QToolButton::clicked, this, &ResultsBar::backRequested);
    connect(openButton_, &QToolButton::clicked, this, &ResultsBar::openRequested);
    connect(saveAndOpenButton_, &QToolButton::clicked, this, &ResultsBar::saveAndOpenRequested);
    // Shown after a first Blitz export; the second reads it.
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
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->addLayout(buttonRow);
    column->addLayout(linkRow);
    column->addStretch(1);
}

// Covers the three buttons only; the forum link's label and field are shown and hidden separately
// through their accessors.
void ResultsBar::setButtonsVisible(bool visible)
{
    for (QToolButton* b : {backButton_, openButton_, saveAndOpenButton_})
        b->setVisible(visible);
}

namespace {

constexpr int kTopPanelHeight = 65;

}  // namespace

TopPanel::TopPanel(CompetitionTabs* tabs, QMenu* logoMenu, std::function<void(const QString&)> log, QWidget* parent)
    : QWidget(parent), tabs_(tabs)
{
    setObjectName(QStringLiteral("topPanel"));
    // The white Window colour set below is painted only because the panel fills its own
    // background.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setMinimumHeight(kTopPanelHeight);

    progressPage_ = new ProgressPage;
    resultsBar_ = new ResultsBar;
    stack_ = new QStackedWidget;
    // The first widget added becomes the current one, so the panel opens on the tabs. The stack
    // also becomes the parent of the tabs passed in.
    stack_->addWidget(tabs_);
    stack_->addWidget(progressPage_);
    stack_->addWidget(resultsBar_);
    logoCorner_ = new LogoCorner(logoMenu, std::move(log));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(stack_, 1);
    row->addWidget(logoCorner_);
}

void TopPanel::showProgress(int maximum)
{
    // The gauge is reset before its page comes to the front, so the last run's value does not
    // flash up.
    progressPage_->start(maximum);
    stack_->setCurrentWidget(progressPage_);
}

void TopPanel::leaveTabs()
{
    // Acts only while the tabs are up, so a late or repeated call cannot pull the panel away from
    // the results bar. The gauge itself stays as it was until showProgress().
    if (stack_->currentWidget() == tabs_)
        stack_->setCurrentWidget(progressPage_);
}

void TopPanel::showResultsBar()
{
    stack_->setCurrentWidget(resultsBar_);
}

// Lists widgets whether or not they are visible now, so the order does not depend on which face of
// the panel is up.
std::vector<QWidget*> TopPanel::focusOrder() const
{
    std::vector<QWidget*> chain{tabs_};
    for (const CompetitionPage* page : tabs_->pages())
        chain.insert(chain.end(), page->focusOrder().begin(), page->focusOrder().end());
    chain.insert(chain.end(), {progressPage_->cancelButton(), resultsBar_->backButton(), resultsBar_->openButton(),
                               resultsBar_->saveAndOpenButton(), resultsBar_->forumLinkEdit()});
    return chain;
}

}  // namespace tabulon
