#pragma once
// The player selection dialog: between reading the race pages and scoring
// them, the organiser unticks the players who must not be ranked (above all
// the host account that opens the races).

#include "run/PlayerSelection.h"

#include <QDialog>

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace tabulon {

class PlayerSelectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit PlayerSelectionDialog(QWidget* parent = nullptr);

    // Lists the selection's entries in its order with its ticks, runs
    // modally and writes the ticks back. There is no way to cancel: however
    // the window is closed, the run goes on to scoring.
    void choose(PlayerSelection& selection);

public slots:
    // Closing counts as confirming, whatever closed the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutColumns();

    QLabel* promptLabel_ = nullptr;
    QFrame* listFrame_ = nullptr;        // the list's frame and background
    QListWidget* playerList_ = nullptr;  // two columns of tick boxes
    QPushButton* okButton_ = nullptr;    // "ОК"
};

}  // namespace tabulon
