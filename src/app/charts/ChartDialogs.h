/*
 * Declares the two settings dialogs of a chart box. Each keeps references to the box list and the
 * box, so both must stay alive while the dialog does, as they do when the menu runs it modally on
 * the stack. The legend dialog is also given the box's drawn chart, which may be null.
 */
#pragma once
// The chart box's settings dialogs: TFormChAxis ("Axes") edits a copy of the axis block until
// "Apply" or "Ok"; TFormChLegend ("Legend") changes the box's legend entries at once.

#include <QDialog>

#include <functional>
#include <vector>

#include "boxes/ObjectBoxes.h"
#include "charts/ChartEditors.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;

namespace quorbel {

class TChartBox;

class TFormChAxis : public QDialog {
    Q_OBJECT
public:
    TFormChAxis(QWidget* parent, TBoxList& boxes, TObjBox& box);

    const TChartAxisEditor& Editor() const { return editor_; }
    QPushButton* ApplyButton() const { return apply_; }

private:
    void Changed();
    void Show();
    void Apply();

    TBoxList& boxes_;
    TObjBox& box_;
    // The working copy of the axis block that the controls change; Editor() exposes it as it
    // stands.
    TChartAxisEditor editor_;
    QRadioButton* defaults_;
    QRadioButton* nulls_;
    QRadioButton* top_;
    QRadioButton* bottom_;
    QRadioButton* left_;
    QRadioButton* right_;
    QRadioButton* xPlace_[4];
    QRadioButton* yPlace_[4];
    QLineEdit* xPercent_;
    QLineEdit* yPercent_;
    QCheckBox* options_[4];
    QPushButton* apply_;
};

class TFormChLegend : public QDialog {
    Q_OBJECT
public:
    // chart may be null: OpenChartLegend passes null when the box has no widget on the page.
    TFormChLegend(QWidget* parent, TBoxList& boxes, TObjBox& box, TChartBox* chart);

    QComboBox* MaxSeries() const { return max_; }
    QComboBox* Align() const { return align_; }
    int Rows() const { return int(rows_.size()); }
    QLineEdit* TextEdit(int row) const;

private:
    void BuildRows();
    void ReadMaxSeries();
    void Changed();

    TBoxList& boxes_;
    TObjBox& box_;
    TChartBox* chart_;
    QComboBox* max_;
    QComboBox* align_;
    QScrollArea* scroll_;
    QWidget* rowsArea_;
    std::vector<QWidget*> rows_;
    // Starts false for each dialog.
    bool changed_ = false;
};

} // namespace quorbel
