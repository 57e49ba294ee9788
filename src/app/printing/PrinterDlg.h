#pragma once
// TPrinterDlg: the worksheet's print dialog. Printer with its port and comment, the range
// (All, Pages, Selection, Center Selection), copies, columns per page and fit to page; the page
// count follows every change. Modeless over the main window, freed when it closes.
//
// Besides the installed printers the list offers a PDF file, so that printing works where no
// printer is installed.

#include <QDialog>

#include <functional>

#include "app/printing/WorksheetPrint.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quorbel {

class TPrinterDlg : public QDialog {
    Q_OBJECT
public:
    // What the dialog prints; everything must outlive the dialog.
    struct TJob {
        QPrinter* Printer = nullptr;
        TEditText* Page = nullptr;
        const TBoxList* Boxes = nullptr;
        TPrintView View;
        TPrintSetup* Setup = nullptr;
        TPageView* Screen = nullptr; // draws no cells of its own while printing
    };

    TPrinterDlg(QWidget* mainWindow, const TJob& job);

    static QString PdfEntry() { return QStringLiteral("PDF file"); }

    // The file a PDF goes to; empty keeps the dialog open. A save-file dialog unless replaced.
    std::function<QString()> AskPdfFileName;
    // How a failed print is reported; a message box unless replaced.
    std::function<void(const QString& text)> ShowError;

    int PageCount() const { return layout_.PageCount; }
    const TPrintLayout& Layout() const { return layout_; }
    const TPrintOutcome& Outcome() const { return outcome_; }

    // The controls, for the window's tests.
    QComboBox* NameBox() const { return name_; }
    QLabel* PortLabel() const { return port_; }
    QLabel* CommentLabel() const { return comment_; }
    QRadioButton* AllButton() const { return all_; }
    QRadioButton* PagesButton() const { return pages_; }
    QRadioButton* SelectionButton() const { return selection_; }
    QRadioButton* CenterButton() const { return center_; }
    QLineEdit* FromEdit() const { return from_; }
    QLineEdit* ToEdit() const { return to_; }
    QSpinBox* CopiesBox() const { return copies_; }
    QSpinBox* ColumnsBox() const { return columns_; }
    QCheckBox* FitBox() const { return fit_; }
    QPushButton* OkButton() const { return ok_; }

signals:
    // After OK: what the print came to.
    void Finished(const TPrintOutcome& outcome);

protected:
    void changeEvent(QEvent* event) override;

private:
    void ChoosePrinter(int index);
    void ShowPrinterDetails();
    void OpenProperties();
    void Recompute();
    void RangeChanged();
    void CheckFrom();
    void CheckTo();
    void Print();
    TPrintRange ChosenRange() const;

    TJob job_;
    TPrintLayout layout_;
    TPrintOutcome outcome_;
    QComboBox* name_;
    QLabel* port_;
    QLabel* comment_;
    QRadioButton* all_;
    QRadioButton* pages_;
    QRadioButton* selection_;
    QRadioButton* center_;
    QLineEdit* from_;
    QLineEdit* to_;
    QSpinBox* copies_;
    QSpinBox* columns_;
    QCheckBox* fit_;
    QPushButton* ok_;
};

} // namespace quorbel
