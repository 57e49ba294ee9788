/*
 * Runs the worksheet's modeless print dialog, which edits a print job's settings and then prints
 * it. The constructor builds fixed-position controls, fills the printer list with the installed
 * printers plus a PDF entry, and connects every control so that a change writes into the job's
 * printer or settings and calls Recompute. Recompute asks WorksheetLayout for a fresh page layout
 * and resets the page fields. OK checks the page fields, copies the range into the settings, asks
 * for a file name when printing to PDF, prints through PrintWorksheet, reports a failure through
 * ShowError, emits Finished and closes. The constructor sets AskPdfFileName and ShowError to
 * dialogs; callers can replace them afterwards.
 */
#include "app/printing/PrinterDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace quorbel {

namespace {

// Longest port or comment text shown, in characters.
constexpr int DetailLength = 64;

QLabel* Label(const QString& text, QWidget* parent, int x, int y, int width = 70) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 20);
    return label;
}

// True when the selection spans more than one cell in either direction; a single-cell selection
// counts as none.
bool MoreThanOneCell(const TRect& s) {
    return s.Right > s.Left || s.Bottom > s.Top;
}

} // namespace

TPrinterDlg::TPrinterDlg(QWidget* mainWindow, const TJob& job) : QDialog(mainWindow), job_(job) {
    setWindowTitle(QStringLiteral("Print"));
    // The dialog deletes itself on close, so callers must not keep the pointer; the result goes
    // out through Finished.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setFixedSize(440, 320);
    if (mainWindow) {
        const QRect m = mainWindow->frameGeometry();
        // Centred horizontally over the main window and placed a fifth of its height down.
        move(m.left() + (m.width() - width()) / 2, m.top() + m.height() / 5);
    }
    // Fit to page starts off with every print command.
    job_.Setup->Settings.FitToPage = false;

    auto* printer = new QGroupBox(QStringLiteral(" Printer "), this);
    printer->setGeometry(10, 8, 420, 100);
    Label(QStringLiteral("Name:"), printer, 10, 22);
    name_ = new QComboBox(printer);
    name_->setGeometry(80, 20, 230, 22);
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    name_->addItems(installed);
    name_->addItem(PdfEntry());
    const QString current = QPrinterInfo::defaultPrinterName();
    // The PDF entry (the last item) is preselected when the printer already writes PDF or there is
    // no default printer; otherwise the default printer is chosen, and a failed findText (-1)
    // falls back to index 0.
    const int at = job_.Printer->outputFormat() == QPrinter::PdfFormat || current.isEmpty()
                       ? name_->count() - 1
                       : std::max(0, name_->findText(current));
    // The change signal is not connected yet, so the ChoosePrinter call at the end of the
    // constructor applies this choice.
    name_->setCurrentIndex(at);
    auto* properties = new QPushButton(QStringLiteral("Properties"), printer);
    properties->setGeometry(320, 19, 90, 24);
    Label(QStringLiteral("Port:"), printer, 10, 48);
    port_ = Label({}, printer, 80, 48, 330);
    Label(QStringLiteral("Comment:"), printer, 10, 70);
    comment_ = Label({}, printer, 80, 70, 330);

    auto* range = new QGroupBox(QStringLiteral(" Print range "), this);
    range->setGeometry(10, 116, 220, 120);
    all_ = new QRadioButton(QStringLiteral("All"), range);
    all_->setGeometry(10, 18, 80, 20);
    all_->setChecked(true);
    pages_ = new QRadioButton(QStringLiteral("Pages"), range);
    pages_->setGeometry(10, 42, 60, 20);
    Label(QStringLiteral("from:"), range, 72, 42, 30);
    from_ = new QLineEdit(range);
    from_->setGeometry(102, 42, 40, 20);
    Label(QStringLiteral("to:"), range, 148, 42, 20);
    to_ = new QLineEdit(range);
    to_->setGeometry(170, 42, 40, 20);
    selection_ = new QRadioButton(QStringLiteral("Selection"), range);
    selection_->setGeometry(10, 66, 150, 20);
    center_ = new QRadioButton(QStringLiteral("Center Selection"), range);
    center_->setGeometry(10, 90, 150, 20);
    // Selection and Center Selection are offered only for a selection of more than one cell.
    const bool hasSelection = MoreThanOneCell(job_.View.Selection);
    selection_->setEnabled(hasSelection);
    center_->setEnabled(hasSelection);

    auto* settings = new QGroupBox(QStringLiteral(" Settings "), this);
    settings->setGeometry(240, 116, 190, 120);
    Label(QStringLiteral("Number of copies:"), settings, 10, 20, 110);
    copies_ = new QSpinBox(settings);
    copies_->setGeometry(120, 18, 60, 22);
    copies_->setRange(1, 100);
    // The printer's copy count is clamped into 1 to 100 before it is shown.
    copies_->setValue(std::clamp(job_.Printer->copyCount(), 1, 100));
    Label(QStringLiteral("Columns per page:"), settings, 10, 48, 110);
    columns_ = new QSpinBox(settings);
    columns_->setGeometry(120, 46, 60, 22);
    columns_->setRange(PrintColumnsMin, PrintColumnsMax);
    // The stored column count is clamped into the spin box's range before it is shown.
    columns_->setValue(std::clamp(job_.Setup->Settings.Columns, PrintColumnsMin, PrintColumnsMax));
    fit_ = new QCheckBox(QStringLiteral(" Fit to page"), settings);
    fit_->setGeometry(10, 80, 150, 20);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setGeometry(250, 280, 80, 28);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setGeometry(340, 280, 80, 28);

    // The default file prompt; an empty result, as on cancel, makes Print return without printing
    // and leaves the dialog open.
    AskPdfFileName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Print to PDF file"), {},
                                            QStringLiteral("PDF files (*.pdf)"));
    };
    ShowError = [this](const QString& text) {
        QMessageBox::warning(parentWidget(), QStringLiteral("Print"), text);
    };

    connect(name_, &QComboBox::currentIndexChanged, this, &TPrinterDlg::ChoosePrinter);
    connect(properties, &QPushButton::clicked, this, &TPrinterDlg::OpenProperties);
    for (QRadioButton* b : {all_, pages_, selection_, center_})
        connect(b, &QRadioButton::toggled, this, &TPrinterDlg::RangeChanged);
    connect(from_, &QLineEdit::editingFinished, this, &TPrinterDlg::CheckFrom);
    connect(to_, &QLineEdit::editingFinished, this, &TPrinterDlg::CheckTo);
    connect(copies_, &QSpinBox::valueChanged, this,
            [this](int n) { job_.Printer->setCopyCount(n); });
    connect(columns_, &QSpinBox::valueChanged, this, [this](int n) {
        job_.Setup->Settings.Columns = n;
        // A new column count needs a new layout; under fit to page, Recompute sets the box back
        // without signals.
        Recompute();
    });
    connect(fit_, &QCheckBox::toggled, this, [this](bool on) {
        job_.Setup->Settings.FitToPage = on;
        Recompute();
    });
    connect(ok_, &QPushButton::clicked, this, &TPrinterDlg::Print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Applies the preselected printer, which also computes the first layout.
    ChoosePrinter(name_->currentIndex());
}

void TPrinterDlg::changeEvent(QEvent* event) {
    // The dialog stays in front of the main window while it is open.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) raise();
    QDialog::changeEvent(event);
}

void TPrinterDlg::ChoosePrinter(int index) {
    QPrinter& printer = *job_.Printer;
    // The PDF entry switches the printer to PDF output; any other name selects that native
    // printer.
    if (name_->itemText(index) == PdfEntry()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name_->itemText(index));
    }
    ShowPrinterDetails();
    // A new printer can change the paper size and resolution, so the layout is recomputed.
    Recompute();
}

void TPrinterDlg::ShowPrinterDetails() {
    const QString name = name_->currentText();
    if (name == PdfEntry()) {
        // For PDF the port line shows the output file name set so far, which stays empty until a
        // file has been chosen.
        port_->setText(job_.Printer->outputFileName().left(DetailLength));
        // Without any printer installed, the PDF file is all there is.
        comment_->setText(name_->count() == 1 ? QStringLiteral("Printer not available")
                                              : QStringLiteral("Portable Document Format"));
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // A name without printer info, or a printer that Qt reports as invalid, shows as unavailable
    // with an empty port.
    if (info.isNull() || !job_.Printer->isValid()) {
        port_->clear();
        comment_->setText(QStringLiteral("Printer not available"));
        return;
    }
    port_->setText(info.location().left(DetailLength));
    comment_->setText(info.description().left(DetailLength));
}

void TPrinterDlg::OpenProperties() {
    // Only an accepted setup dialog refreshes the details and the layout.
    if (RunPrinterSetup(this, *job_.Printer)) {
        ShowPrinterDetails();
        Recompute();
    }
}

TPrintRange TPrinterDlg::ChosenRange() const {
    // Checked in the order Selection, Center Selection, Pages; with none of them checked the range
    // is All.
    if (selection_->isChecked()) return TPrintRange::Selection;
    if (center_->isChecked()) return TPrintRange::CenterSelection;
    if (pages_->isChecked()) return TPrintRange::Pages;
    return TPrintRange::All;
}

void TPrinterDlg::Recompute() {
    TPrintSettings& s = job_.Setup->Settings;
    s.Range = ChosenRange();
    // layout_ is replaced whole, and PageCount() and Layout() read it.
    layout_ = WorksheetLayout(*job_.Printer, *job_.Page, *job_.Boxes, job_.View, s);
    // Fit to page chooses the columns itself.
    if (s.FitToPage) {
        // Signals are blocked so that setting the box does not write Columns back and call
        // Recompute again.
        const QSignalBlocker block(columns_);
        columns_->setValue(layout_.Columns);
    }
    // The page fields can be edited only when there is more than one page, and every recompute
    // resets them to 1 and the page count, dropping earlier input.
    const bool several = layout_.PageCount > 1;
    from_->setEnabled(several);
    to_->setEnabled(several);
    from_->setText(QString::number(1));
    to_->setText(QString::number(layout_.PageCount));
}

void TPrinterDlg::RangeChanged() {
    job_.Setup->Settings.Range = ChosenRange();
    Recompute();
}

void TPrinterDlg::CheckFrom() {
    bool ok = false;
    const int n = from_->text().toInt(&ok);
    // Text that is not a number or lies outside 1 to PageCount resets to 1; with 3 pages, "5"
    // becomes "1".
    if (!ok || n < 1 || n > layout_.PageCount) from_->setText(QString::number(1));
}

void TPrinterDlg::CheckTo() {
    bool ok = false;
    const int n = to_->text().toInt(&ok);
    // Out-of-range or non-numeric input resets to the last page; with 3 pages, "0" becomes "3".
    if (!ok || n < 1 || n > layout_.PageCount) to_->setText(QString::number(layout_.PageCount));
}

void TPrinterDlg::Print() {
    // Checked first, so the numbers read below are in range even if editing never finished.
    CheckFrom();
    CheckTo();
    TPrintSettings& s = job_.Setup->Settings;
    s.Range = ChosenRange();
    // From and To are stored for every range, but PrintWorksheet uses them only for Pages.
    s.FromPage = from_->text().toInt();
    s.ToPage = to_->text().toInt();
    if (job_.Printer->outputFormat() == QPrinter::PdfFormat) {
        const QString path = AskPdfFileName ? AskPdfFileName() : QString();
        // An empty path leaves the dialog open, with nothing printed and no Finished signal.
        if (path.isEmpty()) return;
        job_.Printer->setOutputFileName(path);
    }
    outcome_ = PrintWorksheet(*job_.Printer, *job_.Page, *job_.Boxes, job_.View, s, job_.Screen);
    // The error is shown before Finished is emitted, and the dialog closes whether printing
    // succeeded or not.
    if (!outcome_.Printed && ShowError) ShowError(outcome_.Error);
    emit Finished(outcome_);
    // accept() closes the dialog, and WA_DeleteOnClose then deletes it.
    accept();
}

} // namespace quorbel
