#include "app/PlayerSelectionDialog.h"

#include "widgets/Placement.h"
#include "widgets/TabChain.h"

#include <QShowEvent>

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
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

PlayerSelectionDialog::PlayerSelectionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор игроков"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(384, 438);

    promptLabel_ = new QLabel(QStringLiteral("Отметьте игроков, которые должны быть в таблице (по умолчанию\n"
                                             "отмечены все, кроме ведущего):"),
                              this);
    promptLabel_->setAlignment(Qt::AlignHCenter);

    // The list's frame is drawn around the whole area, filled with the list's
    // colour, and the list itself takes as much of its height as the entries
    // need (see layOutColumns).
    listFrame_ = new QFrame(this);
    listFrame_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    listFrame_->installEventFilter(this);
    auto* listBase = new QWidget(listFrame_);
    listBase->setBackgroundRole(QPalette::Base);
    listBase->setAutoFillBackground(true);
    auto* baseLayout = new QVBoxLayout(listFrame_);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    baseLayout->addWidget(listBase);

    playerList_ = new QListWidget(listFrame_);  // above the base
    playerList_->setFrameShape(QFrame::NoFrame);
    // Entries run down the first column, then down the second, and the list
    // scrolls sideways once both are full of the whole height.
    playerList_->setFlow(QListView::TopToBottom);
    playerList_->setWrapping(true);
    playerList_->setResizeMode(QListView::Adjust);
    playerList_->setUniformItemSizes(true);

    okButton_ = new QPushButton(QStringLiteral("ОК"), this);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel_);
    layout->addWidget(listFrame_, 1);
    layout->addWidget(okButton_, 0, Qt::AlignHCenter);
    chainTabOrder({playerList_, okButton_});

    // The two lines are meant to fit the fixed width; where the intended
    // font is missing and a wider one stands in, shrink the label's font
    // rather than clip the text.
    const QMargins margins = layout->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    QFont labelFont = promptLabel_->font();
    while (labelFont.pointSizeF() > 6 &&
           QFontMetrics(labelFont).boundingRect(QRect(), 0, promptLabel_->text()).width() > room)
        labelFont.setPointSizeF(labelFont.pointSizeF() - 0.5);
    promptLabel_->setFont(labelFont);

    // Named for what they are, as tests and tools find them.
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    listFrame_->setObjectName(QStringLiteral("playerListFrame"));
    playerList_->setObjectName(QStringLiteral("playerList"));
    okButton_->setObjectName(QStringLiteral("okButton"));
}

void PlayerSelectionDialog::choose(PlayerSelection& selection)
{
    playerList_->clear();
    for (const auto& entry : selection.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.nick), playerList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
    layOutColumns();

    exec();

    // Scoring looks entries up by text and drops a player when any equal
    // entry is unticked; folding equal texts the same way here keeps that
    // rule whatever the selection does with repeated nicks.
    std::map<std::string, bool> ticks;
    for (int i = 0; i < playerList_->count(); ++i) {
        const QListWidgetItem* item = playerList_->item(i);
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
    if (watched == listFrame_ && event->type() == QEvent::Resize)
        layOutColumns();
    return QDialog::eventFilter(watched, event);
}

// Two columns of equal width, the first holding the first half of the
// entries and the second the rest. The list wraps its entries where it
// ends, so it ends below the row at which the second column should begin.
// Entries that do not fit in two columns of the whole height wrap on into
// further columns, reached by scrolling sideways.
void PlayerSelectionDialog::layOutColumns()
{
    const int indicator = playerList_->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, playerList_);
    const int rowHeight = qMax(playerList_->fontMetrics().height(), indicator) + 4;
    const QRect room = listFrame_->contentsRect();
    const int rows = (playerList_->count() + 1) / 2;
    // Half a row of slack below the last row, so that the wrap does not
    // hinge on how the view rounds its bottom edge.
    const int height = rows * rowHeight + rowHeight / 2;
    const bool halved = rows > 0 && height <= room.height();
    // While both columns fit, no scroll bar: the view would keep room for
    // one below the rows and wrap a row early.
    playerList_->setHorizontalScrollBarPolicy(halved ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    playerList_->setGeometry(halved ? QRect(room.topLeft(), QSize(room.width(), height)) : room);

    // Frameless and wrapping into columns, the list never shows a vertical
    // scroll bar: its viewport is as wide as the room.
    const int columnWidth = qMax(1, room.width() / 2);
    if (playerList_->gridSize() != QSize(columnWidth, rowHeight))
        playerList_->setGridSize(QSize(columnWidth, rowHeight));
}

}  // namespace tabulon
