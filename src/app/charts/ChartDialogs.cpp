/*
 * Two dialogs for a chart box's settings. The axes dialog works on a copy held by its editor: each
 * click changes the copy and re-marks all buttons from it, and only Apply or Ok writes the copy to
 * the box and tells the box list. The legend dialog writes each change straight into the box's
 * settings or its TChartBox, invalidates the picture and redraws it at once. It makes a single
 * undo step when it closes. Both check that the box list still contains the box before touching
 * it, because the box can be deleted while a dialog is open.
 */
#include "app/charts/ChartDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "app/charts/ChartBox.h"
#include "app/dialogs/FrameDialog.h"

namespace quorbel {

namespace {

// Packs a QColor into the BGR order of the settings, red in the low byte: pure red gives 0x0000FF,
// pure blue 0xFF0000.
uint32_t BgrOf(const QColor& c) {
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Controls are placed at fixed pixel positions within the fixed-size dialogs.
QGroupBox* Group(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    g->setGeometry(x, y, w, h);
    return g;
}

template <class T> T* At(T* control, int x, int y, int w, int h) {
    control->setGeometry(x, y, w, h);
    return control;
}

} // namespace

// --- axes ------------------------------------------------------------------------------------

TFormChAxis::TFormChAxis(QWidget* parent, TBoxList& boxes, TObjBox& box)
    : QDialog(parent), boxes_(boxes), box_(box) {
    setObjectName(QStringLiteral("FormChAxis"));
    setWindowTitle(QStringLiteral("Quorbel - Chart Axes Settings"));
    setFixedSize(494, 436);
    // The editor gets its own copy of the axis settings; the box stays untouched until Apply.
    editor_.Open(box.ChartSettings.Axis);

    QGroupBox* g = Group(this, "Axes Default Positions", 8, 8, 478, 72);
    defaults_ = At(new QRadioButton(QStringLiteral("Left and Bottom Axes in Default Positions"), g),
                   12, 20, 450, 22);
    nulls_ = At(new QRadioButton(QStringLiteral("Left and Bottom Axes in Null Positions"), g), 12,
                44, 450, 22);
    auto* defaultsGroup = new QButtonGroup(g);
    defaultsGroup->setExclusive(false);
    // Each click goes to the editor, then Changed re-marks every button from the editor's state,
    // since one choice may change what other buttons show.
    connect(defaults_, &QRadioButton::clicked, this, [this] {
        editor_.DefaultPositions();
        Changed();
    });
    connect(nulls_, &QRadioButton::clicked, this, [this] {
        editor_.NullPositions();
        Changed();
    });

    g = Group(this, "X Axis Type", 8, 88, 235, 72);
    top_ = At(new QRadioButton(QStringLiteral("Use Top Axis"), g), 12, 20, 210, 22);
    bottom_ = At(new QRadioButton(QStringLiteral("Use Bottom Axis"), g), 12, 44, 210, 22);
    connect(top_, &QRadioButton::clicked, this, [this] {
        editor_.UseTopAxis();
        Changed();
    });
    connect(bottom_, &QRadioButton::clicked, this, [this] {
        editor_.UseBottomAxis();
        Changed();
    });
    g = Group(this, "Y Axis Type", 251, 88, 235, 72);
    left_ = At(new QRadioButton(QStringLiteral("Use Left Axis"), g), 12, 20, 210, 22);
    right_ = At(new QRadioButton(QStringLiteral("Use Right Axis"), g), 12, 44, 210, 22);
    connect(left_, &QRadioButton::clicked, this, [this] {
        editor_.UseLeftAxis();
        Changed();
    });
    connect(right_, &QRadioButton::clicked, this, [this] {
        editor_.UseRightAxis();
        Changed();
    });

    static const char* Places[] = {"Default Position", "Center Position", "Null Position",
                                   "Input Percent"};
    // Two groups of four place buttons, X first. Button k stands for TAxisPlace(k), so the order
    // of Places follows that enum's values.
    for (int axis = 0; axis < 2; ++axis) {
        g = Group(this, axis == 0 ? "X Axis Position" : "Y Axis Position", 8 + axis * 243, 168, 235,
                  124);
        QRadioButton** buttons = axis == 0 ? xPlace_ : yPlace_;
        for (int k = 0; k < 4; ++k) {
            buttons[k] =
                At(new QRadioButton(QString::fromLatin1(Places[k]), g), 12, 20 + k * 24, 120, 22);
            connect(buttons[k], &QRadioButton::clicked, this, [this, axis, k] {
                if (axis == 0)
                    editor_.SetXPlace(TAxisPlace(k));
                else
                    editor_.SetYPlace(TAxisPlace(k));
                Changed();
            });
        }
        QLineEdit* edit = At(new QLineEdit(g), 136, 92, 80, 22);
        edit->setObjectName(axis == 0 ? QStringLiteral("XPercent") : QStringLiteral("YPercent"));
        edit->setText(
            QString::fromStdString(axis == 0 ? editor_.XPercentText : editor_.YPercentText));
        // Typing a percent only enables Apply; the text is read when Apply runs.
        connect(edit, &QLineEdit::textEdited, this, [this] { apply_->setEnabled(true); });
        (axis == 0 ? xPercent_ : yPercent_) = edit;
    }

    // Captions with their flag bits, in the order that options_ and Show use: X log, X inverted, Y
    // log, Y inverted.
    static const std::pair<const char*, uint32_t> Options[] = {{"Logarithmic  ", AF::XLog},
                                                               {"Inverted ", AF::XInverted},
                                                               {"Logarithmic  ", AF::YLog},
                                                               {"Inverted ", AF::YInverted}};
    for (int axis = 0; axis < 2; ++axis) {
        g = Group(this, axis == 0 ? "X Axis Options" : "Y Axis Options", 8 + axis * 243, 300, 235,
                  72);
        for (int k = 0; k < 2; ++k) {
            const auto& [caption, bit] = Options[axis * 2 + k];
            QCheckBox* c =
                At(new QCheckBox(QString::fromLatin1(caption), g), 12, 20 + k * 24, 200, 22);
            options_[axis * 2 + k] = c;
            // Each checkbox toggles its own bit in the editor's copy.
            connect(c, &QCheckBox::clicked, this, [this, bit = bit] {
                editor_.Toggle(bit);
                Changed();
            });
        }
    }

    apply_ = At(new QPushButton(QStringLiteral("Apply"), this), 230, 392, 80, 28);
    auto* ok = At(new QPushButton(QStringLiteral("Ok"), this), 318, 392, 80, 28);
    auto* cancel = At(new QPushButton(QStringLiteral("Cancel"), this), 406, 392, 80, 28);
    apply_->setObjectName(QStringLiteral("Apply"));
    ok->setObjectName(QStringLiteral("Ok"));
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(apply_, &QPushButton::clicked, this, &TFormChAxis::Apply);
    connect(ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Marks the buttons from the opened settings. Apply starts disabled because nothing has
    // changed yet, and Show itself leaves Apply alone.
    Show();
    apply_->setEnabled(false);
}

// After any edit, the marks follow the editor and Apply becomes available.
void TFormChAxis::Changed() {
    Show();
    apply_->setEnabled(true);
}

// The marks always follow the working copy; setting them programmatically toggles nothing, as
// only clicks reach the editor.
void TFormChAxis::Show() {
    // An auto-exclusive radio button refuses to be unchecked directly, so exclusivity is turned
    // off around setChecked. This lets both preset buttons show unchecked when neither preset
    // holds.
    const auto set = [](QAbstractButton* b, bool on) {
        const bool auto_ = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(on);
        b->setAutoExclusive(auto_);
    };
    set(defaults_, editor_.IsDefaultPositions());
    set(nulls_, editor_.IsNullPositions());
    set(top_, editor_.TopAxis());
    set(bottom_, !editor_.TopAxis());
    set(left_, !editor_.RightAxis());
    set(right_, editor_.RightAxis());
    for (int k = 0; k < 4; ++k) {
        set(xPlace_[k], int(editor_.XPlace()) == k);
        set(yPlace_[k], int(editor_.YPlace()) == k);
    }
    const uint32_t bits[] = {AF::XLog, AF::XInverted, AF::YLog, AF::YInverted};
    // Checkboxes are not exclusive, so they are set directly.
    for (int k = 0; k < 4; ++k)
        options_[k]->setChecked((editor_.Flags() & bits[k]) != 0);
}

// Nothing happens once the box is gone. The percent texts go into the editor first, since the
// editor applies them with the rest; afterwards the edits show the texts as the editor holds them.
void TFormChAxis::Apply() {
    if (!boxes_.Contains(&box_)) return;
    editor_.XPercentText = xPercent_->text().toStdString();
    editor_.YPercentText = yPercent_->text().toStdString();
    editor_.Apply(box_.ChartSettings.Axis);
    xPercent_->setText(QString::fromStdString(editor_.XPercentText));
    yPercent_->setText(QString::fromStdString(editor_.YPercentText));
    apply_->setEnabled(false);
    // The box list learns of the new settings only after they are written.
    boxes_.ChartSettingsChanged(box_);
}

// --- legend ----------------------------------------------------------------------------------

TFormChLegend::TFormChLegend(QWidget* parent, TBoxList& boxes, TObjBox& box, TChartBox* chart)
    : QDialog(parent), boxes_(boxes), box_(box), chart_(chart) {
    setObjectName(QStringLiteral("FormChLegend"));
    setWindowTitle(QStringLiteral("Quorbel - Series and Legend Settings"));
    // Stays above other windows and has a fixed-size frame.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(404, 300);

    AddPlainLabel(this, QStringLiteral("Max Series"), 290, 8, 9);
    max_ = At(new QComboBox(this), 290, 26, 100, 24);
    max_->setObjectName(QStringLiteral("MaxSeries"));
    max_->setEditable(true);
    // Preset counts; the field also takes typed entries of up to three characters. It shows the
    // highest series index plus one, e.g. 5 when the last index is 4.
    for (std::string_view item : MaxSeriesItems)
        max_->addItem(QString::fromLatin1(item.data(), qsizetype(item.size())));
    max_->lineEdit()->setMaxLength(3);
    max_->setEditText(QString::number(box.ChartSettings.SeriesLastIndex() + 1));
    // Choosing from the list and finishing a typed entry both read the count.
    connect(max_, &QComboBox::activated, this, [this] { ReadMaxSeries(); });
    connect(max_->lineEdit(), &QLineEdit::editingFinished, this, [this] { ReadMaxSeries(); });

    AddPlainLabel(this, QStringLiteral("Legend Align"), 290, 58, 9);
    align_ = At(new QComboBox(this), 290, 76, 100, 24);
    align_->setObjectName(QStringLiteral("LegendAlign"));
    for (std::string_view item : LegendAlignItems)
        align_->addItem(QString::fromLatin1(item.data(), qsizetype(item.size())));
    // Alignment changes go straight into the box's settings through a short-lived editor.
    align_->setCurrentIndex(TChartLegendEditor(box.ChartSettings).AlignItem());
    connect(align_, &QComboBox::activated, this, [this](int item) {
        if (!boxes_.Contains(&box_)) return;
        TChartLegendEditor(box_.ChartSettings).SetAlignItem(item);
        Changed();
    });

    auto* font = At(new QPushButton(QStringLiteral("Font"), this), 290, 120, 100, 28);
    // The font dialog starts from the legend font's family and size. Cancel, or the box having
    // gone meanwhile, changes nothing.
    connect(font, &QPushButton::clicked, this, [this] {
        const TChartFont& f = box_.ChartSettings.LegendFont;
        QFont initial(QString::fromLatin1(f.Name.c_str()));
        initial.setPointSize(std::max(1, f.Size));
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, this);
        if (!ok || !boxes_.Contains(&box_)) return;
        TChartFont& lf = box_.ChartSettings.LegendFont;
        lf.Name = chosen.family().toLatin1().toStdString();
        // A font sized in pixels reports a point size of -1, so the old size is kept in that case;
        // the four style attributes become the FS bits.
        lf.Size = chosen.pointSize() > 0 ? chosen.pointSize() : lf.Size;
        lf.Style = uint8_t((chosen.bold() ? FS::Bold : 0) | (chosen.italic() ? FS::Italic : 0) |
                           (chosen.underline() ? FS::Underline : 0) |
                           (chosen.strikeOut() ? FS::StrikeOut : 0));
        Changed();
    });
    auto* color = At(new QPushButton(QStringLiteral("Color"), this), 290, 156, 100, 28);
    // The legend colour lives on the TChartBox, not in the settings, so it needs a chart. The
    // dialog starts from that colour, or from white when none is set.
    connect(color, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(
            ColorFromBgr(chart_ && chart_->HasLegendColor ? chart_->LegendColor : ColorWhite),
            this);
        if (!c.isValid() || !boxes_.Contains(&box_) || chart_ == nullptr) return;
        chart_->HasLegendColor = true;
        chart_->LegendColor = BgrOf(c);
        Changed();
    });
    auto* ok = At(new QPushButton(QStringLiteral("Ok"), this), 290, 260, 100, 28);
    ok->setObjectName(QStringLiteral("Ok"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    AddPlainLabel(this, QStringLiteral("Series Color"), 40, 8, 9);
    AddPlainLabel(this, QStringLiteral("Series Text"), 156, 8, 9);
    scroll_ = At(new QScrollArea(this), 8, 28, 276, 264);
    rowsArea_ = new QWidget;
    scroll_->setWidget(rowsArea_);
    BuildRows();
    // One undo step for everything the dialog changed.
    connect(this, &QDialog::finished, this, [this] {
        if (changed_ && boxes_.Contains(&box_)) boxes_.UndoStep();
    });
}

// The text field of a series row, or null for a row that does not exist.
QLineEdit* TFormChLegend::TextEdit(int row) const {
    return row >= 0 && row < Rows() ? rows_[size_t(row)]->findChild<QLineEdit*>() : nullptr;
}

// Rebuilds one row per series, from index 0 to the last index, each with a number, a colour choice
// and the series text. Rows sit 24 px apart from y = 8, so three rows need an area 88 px high.
void TFormChLegend::BuildRows() {
    for (QWidget* row : rows_)
        delete row;
    rows_.clear();
    const TChartSettings& s = box_.ChartSettings;
    const int n = s.SeriesLastIndex() + 1;
    rowsArea_->resize(260, 24 * n + 16);
    for (int i = 0; i < n; ++i) {
        auto* row = new QWidget(rowsArea_);
        row->setGeometry(0, 24 * i + 8, 260, 22);
        auto* number = At(new QLabel(QString::number(i), row), 0, 0, 24, 22);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* colorBox = At(new QComboBox(row), 32, 0, 112, 22);
        // Standard colours by name, and the entry's own colour when it is none of them.
        static const char* Names[] = {"Red",    "Green", "Yellow", "Blue",    "Gray",  "Fuchsia",
                                      "Teal",   "Navy",  "Maroon", "Lime",    "Olive", "Purple",
                                      "Silver", "Aqua",  "Black",  "Sky Blue"};
        // The 16 names pair up by position with DefaultSeriesColors. Each item carries its colour
        // as data, and Custom carries none.
        for (size_t k = 0; k < DefaultSeriesColors.size(); ++k)
            colorBox->addItem(QString::fromLatin1(Names[k]), DefaultSeriesColors[k]);
        colorBox->addItem(QStringLiteral("Custom..."), QVariant());
        const uint32_t own = s.SeriesColors[size_t(i)];
        int at = colorBox->findData(own);
        // A colour that is none of the standard ones gets its own item just before Custom,
        // labelled with the stored BGR value in hex.
        if (at < 0) {
            colorBox->insertItem(16, QStringLiteral("#%1").arg(own, 6, 16, QLatin1Char('0')), own);
            at = 16;
        }
        colorBox->setCurrentIndex(at);
        connect(colorBox, &QComboBox::activated, this, [this, colorBox, i](int item) {
            if (!boxes_.Contains(&box_)) return;
            QVariant data = colorBox->itemData(item);
            // Custom has no data, so the colour dialog supplies it, starting from the series'
            // colour; cancelling leaves the setting as it was.
            if (!data.isValid()) {
                const QColor c =
                    QColorDialog::getColor(ColorFromBgr(box_.ChartSettings.SeriesColor(i)), this);
                if (!c.isValid() || !boxes_.Contains(&box_)) return;
                data = BgrOf(c);
            }
            TChartLegendEditor(box_.ChartSettings).SetColor(i, data.toUInt());
            Changed();
        });
        auto* text = At(new QLineEdit(QString::fromLatin1(s.SeriesTexts[size_t(i)].c_str()), row),
                        148, 0, 112, 22);
        text->setMaxLength(int(SeriesTextMax));
        connect(text, &QLineEdit::textEdited, this, [this, i](const QString& t) {
            if (!boxes_.Contains(&box_)) return;
            // The text is stored as Latin-1, up to SeriesTextMax characters.
            TChartLegendEditor(box_.ChartSettings).SetText(i, t.toLatin1().toStdString());
            Changed();
        });
        row->show();
        rows_.push_back(row);
    }
}

// When SetMaxSeries returns true, the rows are rebuilt to match. The field is always rewritten
// from the settings, so an entry that was not accepted shows the count in force again.
void TFormChLegend::ReadMaxSeries() {
    if (!boxes_.Contains(&box_)) return;
    if (TChartLegendEditor(box_.ChartSettings).SetMaxSeries(max_->currentText().toStdString())) {
        BuildRows();
        Changed();
    }
    max_->setEditText(QString::number(box_.ChartSettings.SeriesLastIndex() + 1));
}

// Marks the dialog for its undo step, drops the cached picture so the next Picture call renders
// anew, and redraws the box.
void TFormChLegend::Changed() {
    changed_ = true;
    if (chart_ != nullptr) chart_->Invalidate();
    boxes_.DrawChart(box_);
}

} // namespace quorbel
