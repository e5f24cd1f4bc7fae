#include "app/CompetitionPage.h"

#include "widgets/FlowLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tabulon {

namespace {

const char* const kRunButton = "Выбрать первый заезд";
const char* const kSettingsButton = "Настройки";

}  // namespace

CompetitionPage::CompetitionPage(const Competition& competition, QWidget* parent)
    : QWidget(parent), competition_(competition)
{
    // One line where the window is wide enough, more on a narrow screen.
    auto* row = new FlowLayout(this, 6);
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
        fields_.push_back(box);
        focusOrder_.push_back(box);
    }
    if (competition.asksForumLink) {
        // Typed before the run: the run, the first export and the copied
        // code all use it.
        auto* label = new QLabel(QStringLiteral("Ссылка на форум:"));
        forumLinkEdit_ = new QLineEdit;
        forumLinkEdit_->setObjectName(prefix + "forum-link");
        forumLinkEdit_->setToolTip(QStringLiteral("Адрес темы на форуме для поздравлений призёров"));
        forumLinkEdit_->setMinimumWidth(fontMetrics().averageCharWidth() * 18);
        label->setBuddy(forumLinkEdit_);
        pair(label, forumLinkEdit_);
        focusOrder_.push_back(forumLinkEdit_);
    }
    if (competition.outputSection) {
        auto* settings = new QPushButton(QString::fromUtf8(kSettingsButton));
        settings->setObjectName(prefix + "settings");
        settings->setVisible(competition.showsSettingsButton);
        connect(settings, &QPushButton::clicked, this, &CompetitionPage::settingsRequested);
        row->addWidget(settings);
        focusOrder_.push_back(settings);
    }
    runButton_ = new QPushButton(QString::fromUtf8(kRunButton));
    runButton_->setObjectName(prefix + "run");
    // Enter clicks the tab's run button (the window passes it on).
    runButton_->setDefault(true);
    connect(runButton_, &QPushButton::clicked, this, &CompetitionPage::runRequested);
    row->addWidget(runButton_);
    focusOrder_.push_back(runButton_);
}

std::map<std::string, std::string> CompetitionPage::counts() const
{
    std::map<std::string, std::string> counts;
    for (std::size_t i = 0; i < fields_.size(); ++i)
        counts[competition_.counts[i].key] = std::to_string(fields_[i]->value());
    return counts;
}

int CompetitionPage::races() const
{
    RunInput input;
    for (auto& [key, text] : counts())
        input.counts[key] = text;
    return seriesLength(competition_, input);
}

int CompetitionPage::countsSum() const
{
    int total = 0;
    for (const QSpinBox* field : fields_)
        total += field->value();
    return total;
}

QString CompetitionPage::forumLink() const
{
    return forumLinkEdit_ ? forumLinkEdit_->text() : QString();
}

void CompetitionPage::setForumLink(const QString& link)
{
    if (forumLinkEdit_)
        forumLinkEdit_->setText(link);
}

QString CompetitionPage::firstFieldNotANumber()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QSpinBox* box = fields_[i];
        if (box->hasAcceptableInput())
            continue;
        box->setFocus();
        box->selectAll();
        return QStringLiteral("Поле \"%1\": \"%2\" не является целым числом от %3 до %4.")
            .arg(QString::fromUtf8(competition_.counts[i].label).trimmed(), box->text())
            .arg(box->minimum())
            .arg(box->maximum());
    }
    return {};
}

void CompetitionPage::loadCounts(const IniFile& ini, std::vector<std::string>& problems)
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->setValue(readCount(ini, competition_.counts[i].stored, problems));
}

std::vector<WindowState::Count> CompetitionPage::storedCounts(const std::string* partsTotal) const
{
    // The fields' last whole numbers: a field left empty while typing
    // writes what it held before.
    std::vector<WindowState::Count> stored;
    if (partsTotal)
        stored.push_back({competition_.countSection(), kPartsTotalKey, *partsTotal});
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const CountField& field = competition_.counts[i].stored;
        stored.push_back({field.section, field.key, std::to_string(fields_[i]->value())});
    }
    if (forumLinkEdit_)
        stored.push_back({competition_.countSection(), kForumLinkKey, forumLinkEdit_->text().toStdString()});
    return stored;
}

RunInput CompetitionPage::runInput(IniFile settings, const Addresses& addresses, const OutputSettings& out) const
{
    RunInput input;
    input.settings = std::move(settings);
    input.site = addresses.site;
    input.statsSite = addresses.stats;
    input.forumLink = forumLink().toUtf8().toStdString();
    input.counts = counts();
    if (competition_.outputSection) {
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

}  // namespace tabulon
