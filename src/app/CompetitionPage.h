#pragma once
// A competition's tab page, built from its registry entry: its count fields
// with their labels, the Blitz forum link, "Настройки" where the
// competition shows it, and "Выбрать первый заезд"; what it holds as a run
// takes it, and as the settings file keeps it.

#include "settings/Settings.h"
// The registry's headers bring in more of the standard library than the
// meta-object compiler reads; it needs none of them here.
#ifndef Q_MOC_RUN
#include "registry/Competition.h"
#endif

#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tabulon {

struct Competition;

class CompetitionPage : public QWidget {
    Q_OBJECT
public:
    explicit CompetitionPage(const Competition& competition, QWidget* parent = nullptr);

    const Competition& competition() const { return competition_; }
    const std::vector<QSpinBox*>& fields() const { return fields_; }
    QPushButton* runButton() const { return runButton_; }
    QLineEdit* forumLinkEdit() const { return forumLinkEdit_; }  // null but for Blitz
    // The page's fields and buttons as they read, for the tab chain.
    const std::vector<QWidget*>& focusOrder() const { return focusOrder_; }

    // The counts as a run takes them, by key ("races", "normal", …).
    std::map<std::string, std::string> counts() const;
    // How many race files the counts ask for.
    int races() const;
    // The sum of the race counts (a points competition's stored total).
    int countsSum() const;
    QString forumLink() const;
    void setForumLink(const QString& link);

    // The first field that does not hold a whole number yet (being typed),
    // named in the message for it, and focused; empty when all do.
    QString firstFieldNotANumber();
    // The counts from the settings file, each through its field's range;
    // a value that is no whole number adds a line to `problems`.
    void loadCounts(const IniFile& ini, std::vector<std::string>& problems);
    // What the settings file keeps of the page, after the stored total of
    // races of a points competition (`partsTotal`, when not null).
    std::vector<WindowState::Count> storedCounts(const std::string* partsTotal) const;
    // What a run of the page takes: its counts and Blitz link, with the
    // settings file, the site addresses and, for a competition that has
    // them, the output settings as the dialog's controls stand.
    RunInput runInput(IniFile settings, const Addresses& addresses, const OutputSettings& out) const;

signals:
    void runRequested();
    void settingsRequested();

private:
    const Competition& competition_;
    std::vector<QSpinBox*> fields_;
    std::vector<QWidget*> focusOrder_;
    QPushButton* runButton_ = nullptr;
    QLineEdit* forumLinkEdit_ = nullptr;
};

}  // namespace tabulon
