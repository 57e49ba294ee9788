/*
 * A floating tool window that shows a box's picture, with optional column and row headers and
 * scroll bars. Four TTablePart children draw their regions from the window's layout_. Arrange
 * recomputes that layout from the table, the picture size and the client size on construction, on
 * every resize and on BoxChanged. The parts read the scroll bar values to offset what they draw.
 * The window sizes and places itself from the screen and the main window, frees itself when
 * closed, and runs OnClose once; Forget detaches the box before closing.
 */
#include "app/boxes/UndockedTable.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "app/dialogs/FrameDialog.h"

namespace quorbel {

// One piece of the window: a header panel, the corner, or the area that shows the picture.
class TTablePart : public QWidget {
public:
    enum TPart { Corner, Columns, Rows, Picture };
    TTablePart(TUndockedTable& window, TPart part)
        : QWidget(&window), window_(window), part_(part) {
        setObjectName(part == Corner    ? QStringLiteral("CornerPanel")
                      : part == Columns ? QStringLiteral("ColumnHeader")
                      : part == Rows    ? QStringLiteral("RowHeader")
                                        : QStringLiteral("TablePicture"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        const TUndockTableLayout& u = window_.layout_;
        // Bar values are in scroll units; a value of 3 with a unit of 20 gives a 60-pixel offset.
        // A hidden bar always gives 0.
        const int dx = u.HBar ? window_.hbar_->value() * u.HUnit : 0;
        const int dy = u.VBar ? window_.vbar_->value() * u.VUnit : 0;
        if (part_ == Picture) {
            p.fillRect(rect(), Qt::white);
            if (window_.box_ == nullptr) return;
            p.translate(-dx, -dy);
            // The clip is shifted by the same offset as the painter, so PaintBoxPicture compares
            // it in picture coordinates and skips text outside the visible part.
            const QRect clip = event->rect().translated(dx, dy);
            PaintBoxPicture(p, window_.box_->Picture, false, &clip);
            return;
        }
        p.fillRect(rect(), ColorFromBgr(ColorHeader));
        // The corner gets only the header colour.
        if (part_ == Corner) return;
        const QFont font = QtFontOf(window_.HeaderFont());
        const int ascent = QFontMetrics(font).ascent();
        p.setFont(font);
        p.setPen(Qt::black);
        if (part_ == Columns) {
            // Column numbers move only horizontally and row numbers only vertically, matching
            // which header each bar repaints.
            for (const THeaderNumber& n : u.ColumnNumbers)
                p.drawText(QPoint(n.Pos - dx, 1 + ascent), QString::fromStdString(n.Text));
            return;
        }
        for (const THeaderNumber& n : u.RowNumbers)
            p.drawText(QPoint(n.Left, n.Pos - dy + ascent), QString::fromStdString(n.Text));
    }

private:
    TUndockedTable& window_;
    TPart part_;
};

TUndockedTable::TUndockedTable(QWidget* mainWindow, TObjBox& box, int gridTop)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), box_(&box) {
    setObjectName(QStringLiteral("ResultTable"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Result Table"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    corner_ = new TTablePart(*this, TTablePart::Corner);
    columns_ = new TTablePart(*this, TTablePart::Columns);
    rows_ = new TTablePart(*this, TTablePart::Rows);
    area_ = new TTablePart(*this, TTablePart::Picture);
    hpanel_ = new QWidget(this);
    hbar_ = new QScrollBar(Qt::Horizontal, hpanel_);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    // Each bar repaints the picture and the one header that scrolls with it.
    connect(hbar_, &QScrollBar::valueChanged, this, [this] {
        area_->update();
        columns_->update();
    });
    connect(vbar_, &QScrollBar::valueChanged, this, [this] {
        area_->update();
        rows_->update();
    });

    QScreen* screen =
        mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    // When no screen is found, a 1024x768 screen is assumed for sizing and placement.
    const TSize screenSize = screen != nullptr
                                 ? TSize{screen->size().width(), screen->size().height()}
                                 : TSize{1024, 768};
    const TSize client =
        UndockTableClientSize(Table(), {box.Picture.Width, box.Picture.Height}, screenSize);
    // The window is never made smaller than 16x16, even if the computed client size is.
    resize(std::max(client.Width, 16), std::max(client.Height, 16));
    const QPoint main = mainWindow != nullptr ? mainWindow->pos() : QPoint();
    const TPoint at =
        UndockPlacement({main.x(), main.y()}, gridTop, box, {width(), height()}, screenSize);
    move(at.X, at.Y);
    Arrange();
}

const TTableLayout& TUndockedTable::Table() const {
    // A box that does not show a table is laid out with noTable_ in place of its own table.
    return box_ != nullptr && box_->ShowsTable ? box_->Table : noTable_;
}

TObjFont TUndockedTable::HeaderFont() const {
    // The header font takes the table font's size, or 10 when that size is not positive or the box
    // is gone.
    const int32_t size = box_ != nullptr && box_->Table.Font.Size > 0 ? box_->Table.Font.Size : 10;
    return {"Courier New", 0, size, 0, ColorBlack};
}

void TUndockedTable::Arrange() {
    if (box_ == nullptr) return;
    const TSize picture{box_->Picture.Width, box_->Picture.Height};
    const TSize client{width(), height()};
    layout_ = LayoutUndockTable(Table(), picture, client, measure_, HeaderFont());
    const int rhw = layout_.RowHeaderWidth, hh = layout_.HeaderHeight;
    // Room for the bars (16 pixels wide for the vertical one, 18 high for the horizontal one) is
    // reserved only when layout_ shows them.
    const int barW = layout_.VBar ? 16 : 0, barH = layout_.HBar ? 18 : 0;
    // The picture area is what remains: a 400-wide client with a 40-pixel row header and a
    // vertical bar leaves 344.
    const int areaW = std::max(0, client.Width - rhw - barW);
    const int areaH = std::max(0, client.Height - hh - barH);

    corner_->setGeometry(0, 0, rhw, hh);
    columns_->setGeometry(rhw, 0, areaW, hh);
    rows_->setGeometry(0, hh, rhw, areaH);
    for (QWidget* w : {corner_, columns_, rows_})
        w->setVisible(layout_.Headers);
    area_->setGeometry(rhw, hh, areaW, areaH);

    // The bottom panel leaves a square free at its right end, below the vertical bar.
    hpanel_->setGeometry(0, client.Height - 18, client.Width, 18);
    // The horizontal bar stops 16 pixels short of the panel's right end.
    hbar_->setGeometry(0, 0, std::max(0, client.Width - 16), 18);
    hpanel_->setVisible(layout_.HBar);
    // A hidden bar gets range 0, which also brings its value back to 0.
    hbar_->setRange(0, layout_.HBar ? std::max(0, layout_.HMax) : 0);
    // Page and single steps are kept at 1 or more even when layout_ gives 0.
    hbar_->setPageStep(std::max(1, layout_.HLarge));
    hbar_->setSingleStep(std::max(1, layout_.HSmall));
    vbar_->setGeometry(client.Width - 16, 0, 16, std::max(0, client.Height - barH));
    vbar_->setVisible(layout_.VBar);
    vbar_->setRange(0, layout_.VBar ? std::max(0, layout_.VMax) : 0);
    vbar_->setPageStep(std::max(1, layout_.VLarge));
    vbar_->setSingleStep(std::max(1, layout_.VSmall));
    for (QWidget* w : {corner_, columns_, rows_, area_})
        w->update();
}

void TUndockedTable::BoxChanged() {
    Arrange();
}

void TUndockedTable::Forget() {
    box_ = nullptr;
    OnClose = nullptr;
    close();
}

void TUndockedTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void TUndockedTable::closeEvent(QCloseEvent* event) {
    // OnClose is taken out before it runs, so it runs only once even if the handler leads to
    // another close.
    if (auto onClose = std::move(OnClose)) {
        OnClose = nullptr;
        onClose();
    }
    QWidget::closeEvent(event);
}

} // namespace quorbel
