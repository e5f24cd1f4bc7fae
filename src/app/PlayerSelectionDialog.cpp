#include "app/PlayerSelectionDialog.h"

#include "widgets/Placement.h"

#include <QShowEvent>

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <map>
#include <string>

namespace tabulon {

PlayerSelectionDialog::PlayerSelectionDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор игроков"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(384, 438);

    promptLabel = new QLabel(QStringLiteral("Отметьте игроков, которые должны быть в таблице (по умолчанию\n"
                                       "отмечены все, кроме ведущего):"),
                        this);
    promptLabel->setAlignment(Qt::AlignHCenter);

    playerList = new QListWidget(this);
    // Entries run down the first column, then down the second, and the list
    // scrolls sideways once both are full.
    playerList->setFlow(QListView::TopToBottom);
    playerList->setWrapping(true);
    playerList->setResizeMode(QListView::Adjust);
    playerList->setUniformItemSizes(true);
    playerList->viewport()->installEventFilter(this);

    okButton = new QPushButton(QStringLiteral("ОК"), this);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel);
    layout->addWidget(playerList, 1);
    layout->addWidget(okButton, 0, Qt::AlignHCenter);

    // The two lines are meant to fit the fixed width; where the intended
    // font is missing and a wider one stands in, shrink the label's font
    // rather than clip the text.
    const QMargins margins = layout->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    QFont labelFont = promptLabel->font();
    while (labelFont.pointSizeF() > 6 && QFontMetrics(labelFont).boundingRect(QRect(), 0, promptLabel->text()).width() > room)
        labelFont.setPointSizeF(labelFont.pointSizeF() - 0.5);
    promptLabel->setFont(labelFont);
}

void PlayerSelectionDialog::choose(PlayerSelection& selection)
{
    playerList->clear();
    for (const auto& entry : selection.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.nick), playerList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
    layOutColumns();

    exec();

    // Scoring looks entries up by text and drops a player when any equal
    // entry is unticked; folding equal texts the same way here keeps that
    // rule whatever the selection does with repeated nicks.
    std::map<std::string, bool> ticks;
    for (int i = 0; i < playerList->count(); ++i) {
        const QListWidgetItem* item = playerList->item(i);
        const std::string nick = item->text().toStdString();
        const bool ticked = item->checkState() == Qt::Checked;
        const auto [at, added] = ticks.emplace(nick, ticked);
        if (!added)
            at->second = at->second && ticked;
    }
    for (const auto& [nick, ticked] : ticks)
        selection.setTicked(nick, ticked);
}

void PlayerSelectionDialog::reject()
{
    accept();
}

void PlayerSelectionDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        placement::centreOnScreen(this, parentWidget());
    QDialog::showEvent(event);
}

bool PlayerSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == playerList->viewport() && event->type() == QEvent::Resize)
        layOutColumns();
    return QDialog::eventFilter(watched, event);
}

void PlayerSelectionDialog::layOutColumns()
{
    const int indicator = playerList->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, playerList);
    const int rowHeight = qMax(playerList->fontMetrics().height(), indicator) + 4;
    const int columnWidth = qMax(1, playerList->viewport()->width() / 2);
    if (playerList->gridSize() != QSize(columnWidth, rowHeight))
        playerList->setGridSize(QSize(columnWidth, rowHeight));
}

}  // namespace tabulon
