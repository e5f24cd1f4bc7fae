#pragma once
// What takes the tab strip's place while a run goes and after it: the
// progress gauge with "Отменить" for the profile lookups, and the results'
// buttons "Назад", "Открыть", "Сохранить и открыть" with the forum link
// that the Blitz exports read.

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tabulon {

class ProgressPage : public QWidget {
    Q_OBJECT
public:
    explicit ProgressPage(QWidget* parent = nullptr);

    QProgressBar* gauge() const { return gauge_; }
    QPushButton* cancelButton() const { return cancelButton_; }

    void start(int maximum);
    // While profiles are looked up, "Отменить" stands beside the gauge.
    void setLookupsRunning(bool running);

signals:
    void cancelRequested();

private:
    QProgressBar* gauge_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

class ResultsBar : public QWidget {
    Q_OBJECT
public:
    explicit ResultsBar(QWidget* parent = nullptr);

    QToolButton* backButton() const { return backButton_; }
    QToolButton* openButton() const { return openButton_; }
    QToolButton* saveAndOpenButton() const { return saveAndOpenButton_; }
    QLabel* forumLinkLabel() const { return forumLinkLabel_; }
    QLineEdit* forumLinkEdit() const { return forumLinkEdit_; }

    void setButtonsVisible(bool visible);

signals:
    void backRequested();
    void openRequested();
    void saveAndOpenRequested();

private:
    QToolButton* backButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* saveAndOpenButton_ = nullptr;
    QLabel* forumLinkLabel_ = nullptr;
    QLineEdit* forumLinkEdit_ = nullptr;
};

}  // namespace tabulon
