/*
 * Reads the table of a page from a table source and turns it into a field value. Each row becomes
 * a record sized to the table's column count, and each cell becomes a real or a text. Null cells
 * and cells a short row lacks are set to 0. When the read fails, the value is cleared and the
 * driver's error text goes to SetErrorTextKeep.
 */
#include "calc/Errors.h"
#include "database/FormDBAdmin.h"
#include "values/Numbers.h"

namespace quorbel {

void TableAsField(const TTableData& table, TNumber& value) {
    value.SetLength(int(table.Rows.size()));
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        const std::vector<TTableValue>& row = table.Rows[r];
        TNumber& record = *value.Items[r];
        record.SetLength(table.Columns);
        // Both bounds apply: cells beyond the table's column count are dropped, and a short row
        // leaves the rest for the loop below.
        for (size_t c = 0; c < record.Items.size() && c < row.size(); ++c) {
            const TTableValue& cell = row[c];
            TNumber& element = *record.Items[c];
            switch (cell.Kind) {
            case TTableValue::TKind::Null:
                element.SetReal(0);
                break;
            case TTableValue::TKind::Number:
                element.SetReal(cell.Number);
                break;
            case TTableValue::TKind::Text:
                element.SetText(cell.Text);
                break;
            }
        }
        // A row the driver delivered short: the missing columns are empty values, read as 0.
        for (size_t c = row.size(); c < record.Items.size(); ++c)
            record.Items[c]->SetReal(0);
    }
}

bool ReadTableField(ITableSource& source, const std::string& page, TNumber& value) {
    TTableData table;
    std::string error;
    if (!source.ReadTable(page, table, error)) {
        value.Clear();
        SetErrorTextKeep("Runtime error < " + error + " >");
        return false;
    }
    TableAsField(table, value);
    return true;
}

} // namespace quorbel
