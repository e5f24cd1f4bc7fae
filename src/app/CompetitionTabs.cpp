#include "app/CompetitionTabs.h"

#include "app/CompetitionPage.h"
#include "app/WindowSettings.h"
#include "registry/Competition.h"
#include "settings/IniFile.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

namespace tabulon {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CompetitionTabs::CompetitionTabs(WindowSettings& settings, QWidget* parent) : QTabWidget(parent), settings_(settings)
{
    setObjectName(QStringLiteral("tabs"));
    setUsesScrollButtons(true);
    pages_.resize(competitions().size());
    for (const Competition& competition : competitions()) {
        auto* page = new CompetitionPage(competition);
        connect(page, &CompetitionPage::runRequested, this, &CompetitionTabs::runRequested);
        connect(page, &CompetitionPage::settingsRequested, this, &CompetitionTabs::settingsRequested);
        pages_[static_cast<std::size_t>(competition.tab)] = page;
        insertTab(competition.tab, page, QString::fromUtf8(competition.caption));
    }
}

CompetitionPage* CompetitionTabs::page(int tab) const
{
    return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(tab)] : nullptr;
}

std::vector<CountField> CompetitionTabs::startCountFields()
{
    std::vector<CountField> fields;
    for (const Competition& competition : competitions())
        if (!competition.outputSection)
            for (const CountSpec& count : competition.counts)
                fields.push_back(count.stored);
    return fields;
}

void CompetitionTabs::fillStartCounts(const StartSettings& start, const IniFile& ini)
{
    std::size_t next = 0;
    for (const Competition& competition : competitions()) {
        CompetitionPage& page = *pages_[static_cast<std::size_t>(competition.tab)];
        if (competition.outputSection) {
            partsTotals_[competition.tab] = fromUtf8(ini.readString(competition.countSection(), kPartsTotalKey, "15"));
            continue;
        }
        for (QSpinBox* field : page.fields())
            field->setValue(start.counts.at(next++));
        page.setForumLink(fromUtf8(start.blitzForumLink));
    }
}

void CompetitionTabs::loadPartCounts(int tab)
{
    CompetitionPage* p = page(tab);
    if (!p || !p->competition().outputSection)
        return;
    const IniFile ini = settings_.load();
    std::vector<std::string> problems;
    p->loadCounts(ini, problems);
    partsTotals_[tab] = fromUtf8(ini.readString(p->competition().countSection(), kPartsTotalKey, "15"));
    settings_.tell(problems);
}

QString CompetitionTabs::partsTotal(int tab) const
{
    const auto it = partsTotals_.find(tab);
    return it == partsTotals_.end() ? QString() : it->second;
}

void CompetitionTabs::totalFromParts(int tab)
{
    if (const CompetitionPage* p = page(tab); p && p->competition().outputSection)
        partsTotals_[tab] = QString::number(p->countsSum());
}

// A points competition's total comes first.
std::vector<WindowState::Count> CompetitionTabs::storedCounts(int tab) const
{
    const CompetitionPage* p = page(tab);
    if (!p)
        return {};
    const std::string total = partsTotal(tab).toStdString();
    return p->storedCounts(p->competition().outputSection ? &total : nullptr);
}

void CompetitionTabs::setRunButtonsEnabled(bool enabled)
{
    for (const CompetitionPage* p : pages_)
        p->runButton()->setEnabled(enabled);
}

int CompetitionTabs::captionsWidth() const
{
    int captions = 0;
    for (int i = 0; i < count(); ++i)
        captions += tabBar()->tabRect(i).width();
    return captions;
}

// Enter in a tab's fields clicks that tab's "Выбрать первый заезд", the
// page's default button.
void CompetitionTabs::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const CompetitionPage* p = page(currentIndex()); p && p->runButton()->isEnabled()) {
            p->runButton()->click();
            return;
        }
    }
    QTabWidget::keyPressEvent(event);
}

}  // namespace tabulon
