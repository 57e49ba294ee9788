#pragma once
// The content of a table page: a read-only grid over the page's query and a status bar with the
// record count, the field count and the record and column last clicked. The page owns its
// connection and query (TOdbcTable); they close when the page goes.

#include <QWidget>

#include <cstdint>

class QLabel;
class QTableView;

namespace quorbel {

class TOdbcTable;

class TTablePage : public QWidget {
    Q_OBJECT
public:
    explicit TTablePage(QWidget* parent = nullptr);
    ~TTablePage() override;

    TOdbcTable& Table() const { return *table_; }
    QTableView* Grid() const { return grid_; }

    // Connects the grid to the table's query: read-only, fixed columns in the scheme's colour,
    // every column 100 pixels wide; the status bar shows the counts, record 1 and column 0.
    void ShowQuery();
    void SetGridFontSize(int size);
    void SetFixedColour(uint32_t bgr);

    // The status bar's four texts, for the tests.
    QString StatusText(int index) const;

private:
    void ShowPosition(int record, int column);

    TOdbcTable* table_;
    QTableView* grid_;
    QLabel* labels_[4];
};

} // namespace quorbel
