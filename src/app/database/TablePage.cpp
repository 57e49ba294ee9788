/*
 * Builds a table page as a grid stacked over a 20-pixel status frame with four labels at fixed x
 * positions. The TOdbcTable is a child of the page. ShowQuery attaches its model to the grid after
 * a query has run, and grid clicks then update the position labels, with records counted from 1
 * and columns from 0.
 */
#include "app/database/TablePage.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/dialogs/FrameDialog.h"
#include "platform/OdbcTables.h"

namespace quorbel {

namespace {

// Used both as the header's default section size and for each field's column in ShowQuery.
constexpr int ColumnWidth = 100;
// The x positions of the record count, field count, record position and column labels.
constexpr int LabelLefts[4] = {8, 128, 280, 400};

} // namespace

TTablePage::TTablePage(QWidget* parent)
    : QWidget(parent), table_(new TOdbcTable(this)), grid_(new QTableView(this)) {
    setObjectName(QStringLiteral("TablePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    grid_->setObjectName(QStringLiteral("TableGrid"));
    grid_->setFrameShape(QFrame::Box);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    layout->addWidget(grid_);

    auto* status = new QFrame(this);
    status->setObjectName(QStringLiteral("TableStatus"));
    status->setFrameShape(QFrame::Box);
    status->setFixedHeight(20);
    QFont f = status->font();
    f.setPointSize(9);
    status->setFont(f);
    for (int i = 0; i < 4; ++i) {
        labels_[i] = new QLabel(status);
        labels_[i]->move(LabelLefts[i], 2);
    }
    layout->addWidget(status);
    connect(grid_, &QTableView::clicked, this,
            [this](const QModelIndex& at) { ShowPosition(at.row() + 1, at.column()); });
    SetFixedColour(0xC8D0D4);
}

TTablePage::~TTablePage() = default;

void TTablePage::ShowQuery() {
    grid_->setModel(table_->Model());
    for (int c = 0; c < table_->FieldCount(); ++c)
        grid_->setColumnWidth(c, ColumnWidth);
    labels_[0]->setText(QStringLiteral("Records:   ") + QString::number(table_->RecordCount()));
    labels_[1]->setText(QStringLiteral(" Column:   ") + QString::number(table_->FieldCount()));
    labels_[0]->adjustSize();
    labels_[1]->adjustSize();
    // An empty result shows R 0, otherwise R 1.
    ShowPosition(table_->RecordCount() > 0 ? 1 : 0, 0);
}

void TTablePage::ShowPosition(int record, int column) {
    labels_[2]->setText(QStringLiteral("Position:   R ") + QString::number(record));
    labels_[3]->setText(QStringLiteral("C ") + QString::number(column));
    labels_[2]->adjustSize();
    labels_[3]->adjustSize();
}

void TTablePage::SetGridFontSize(int size) {
    QFont f = grid_->font();
    f.setPointSize(size);
    grid_->setFont(f);
}

void TTablePage::SetFixedColour(uint32_t bgr) {
    // ColorFromBgr takes the value in BGR order, and its colour name goes into the header-section
    // style sheet.
    const QString colour = ColorFromBgr(bgr).name();
    grid_->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(colour));
}

QString TTablePage::StatusText(int index) const {
    // Indexes outside 0..3 give an empty string.
    return index >= 0 && index < 4 ? labels_[index]->text() : QString();
}

} // namespace quorbel
