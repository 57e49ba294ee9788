#include "app/MainWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "app/PageView.h"

namespace quorbel {

TMainWindow::TMainWindow(QWidget* parent)
    : QMainWindow(parent), feedback_(this), page_(std::make_unique<TEditText>(feedback_)) {
    setWindowTitle(QStringLiteral("Quorbel"));
    page_->Reset();
    view_ = new TPageView(*page_, this);
    setCentralWidget(view_);
    feedback_.OnCellsChanged = [this](int l, int t, int r, int b) {
        view_->RepaintCells(l, t, r, b);
    };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open Page Text..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &TMainWindow::Menu_FileOpenClick);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("E&xit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    status_ = new QLabel(this);
    status_->setAutoFillBackground(true);
    statusBar()->addWidget(status_, 1);
    SetStatus(QStringLiteral("  ready"), false);
    // The 10 ms tick keeps the error marker on screen while its countdown runs.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, view_, &TPageView::TimerTick);
    timer->start(10);

    resize(1000, 700);
    view_->setFocus();
}

TMainWindow::~TMainWindow() = default;

QString TMainWindow::StatusText() const {
    return status_->text();
}

void TMainWindow::SetStatus(const QString& text, bool error) {
    QPalette pal = status_->palette();
    pal.setColor(QPalette::Window, error ? Qt::red : Qt::white);
    pal.setColor(QPalette::WindowText, error ? Qt::white : Qt::blue);
    status_->setPalette(pal);
    status_->setText(text);
}

bool TMainWindow::OpenPageText(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        SetStatus(QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()), true);
        return false;
    }
    QByteArray bytes = file.readAll();
    // Read into a fresh page first, so a bad file leaves the current page untouched.
    auto fresh = std::make_unique<TEditText>(feedback_);
    TPageExtras extras;
    TPageTextError error;
    if (!ReadPageText(std::string_view(bytes.constData(), size_t(bytes.size())), *fresh, &extras,
                      &error)) {
        QString text = QStringLiteral("%1(%2,%3): %4")
                           .arg(QFileInfo(fileName).fileName())
                           .arg(error.Line)
                           .arg(error.Column)
                           .arg(QString::fromStdString(error.Message));
        SetStatus(text, true);
        return false;
    }
    fresh->FileName = fileName.toStdString();
    page_->Cells = fresh->Cells;
    page_->Overlay = fresh->Overlay;
    page_->UsedCol = fresh->UsedCol;
    page_->UsedRow = fresh->UsedRow;
    page_->FileName = fresh->FileName;
    page_->Modified = false;
    extras_ = std::move(extras);
    setWindowTitle(QStringLiteral("Quorbel - %1").arg(QFileInfo(fileName).fileName()));
    view_->PageChanged();
    SetStatus(QStringLiteral("  ready"), false);
    return true;
}

void TMainWindow::Menu_FileOpenClick() {
    QString name = QFileDialog::getOpenFileName(this, QStringLiteral("Open Page Text"), QString(),
                                                QStringLiteral("Page text (*.txt);;All files (*)"));
    if (!name.isEmpty()) OpenPageText(name);
}

} // namespace quorbel
