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

TForm3::TForm3(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Выбор игроков"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(384, 438);

    Label1 = new QLabel(QStringLiteral("Отметьте игроков, которые должны быть в таблице (по умолчанию\n"
                                       "отмечены все, кроме ведущего):"),
                        this);
    Label1->setAlignment(Qt::AlignHCenter);

    CheckListBox1 = new QListWidget(this);
    // Entries run down the first column, then down the second, and the list
    // scrolls sideways once both are full.
    CheckListBox1->setFlow(QListView::TopToBottom);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    CheckListBox1->setUniformItemSizes(true);
    CheckListBox1->viewport()->installEventFilter(this);

    BitBtn1 = new QPushButton(QStringLiteral("ОК"), this);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(CheckListBox1, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);

    // The two lines are meant to fit the fixed width; where the intended
    // font is missing and a wider one stands in, shrink the label's font
    // rather than clip the text.
    const QMargins margins = layout->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    QFont labelFont = Label1->font();
    while (labelFont.pointSizeF() > 6 && QFontMetrics(labelFont).boundingRect(QRect(), 0, Label1->text()).width() > room)
        labelFont.setPointSizeF(labelFont.pointSizeF() - 0.5);
    Label1->setFont(labelFont);
}

void TForm3::choose(PlayerSelection& selection)
{
    CheckListBox1->clear();
    for (const auto& entry : selection.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.nick), CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
    layOutColumns();

    exec();

    // Scoring looks entries up by text and drops a player when any equal
    // entry is unticked; folding equal texts the same way here keeps that
    // rule whatever the selection does with repeated nicks.
    std::map<std::string, bool> ticks;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        const std::string nick = item->text().toStdString();
        const bool ticked = item->checkState() == Qt::Checked;
        const auto [at, added] = ticks.emplace(nick, ticked);
        if (!added)
            at->second = at->second && ticked;
    }
    for (const auto& [nick, ticked] : ticks)
        selection.setTicked(nick, ticked);
}

void TForm3::reject()
{
    accept();
}

void TForm3::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        placement::centreOnScreen(this, parentWidget());
    QDialog::showEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CheckListBox1->viewport() && event->type() == QEvent::Resize)
        layOutColumns();
    return QDialog::eventFilter(watched, event);
}

void TForm3::layOutColumns()
{
    const int indicator = CheckListBox1->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, CheckListBox1);
    const int rowHeight = qMax(CheckListBox1->fontMetrics().height(), indicator) + 4;
    const int columnWidth = qMax(1, CheckListBox1->viewport()->width() / 2);
    if (CheckListBox1->gridSize() != QSize(columnWidth, rowHeight))
        CheckListBox1->setGridSize(QSize(columnWidth, rowHeight));
}

}  // namespace tabulon
