/*
 * Builds a result box's angle dialog on a message frame: an edit preset with the box's current
 * angle as text, OK and Cancel buttons, and a painted gauge of five labelled directions. OK passes
 * the edit's raw text to the box list's SetAngle, and the dialog closes only when that call
 * accepts it, so a refused value stays in the edit for correction.
 */
#include "app/boxes/AngleDialog.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "boxes/ResultBox.h"

namespace quorbel {

TAngleDialog::TAngleDialog(QWidget* mainWindow, TBoxList& list, TObjBox& box)
    : TMsgFrame(mainWindow, QStringLiteral("Result box angle"), 320, 230, &box), list_(list),
      box_(box) {
    setObjectName(QStringLiteral("AngleMsg"));
    AddFrame(12, 12, 290, 150);
    AddLabel(QStringLiteral("Input an angle value -90..90"), 110, 45, 10);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("AngleEdit"));
    QFont f = edit_->font();
    f.setPointSize(10);
    edit_->setFont(f);
    edit_->setGeometry(110, 75, 160, 24);
    edit_->setText(QString::fromStdString(AngleDialogText(box.Angle)));
    ok_ = AddButton(QStringLiteral("OK"), 130, 168);
    ok_->setObjectName(QStringLiteral("OkButton"));
    cancel_ = AddButton(QStringLiteral("Cancel"), 215, 168);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    connect(ok_, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
}

// Returns false, with the dialog still open, whenever SetAngle refuses the text; the OK button's
// handler ignores the result.
bool TAngleDialog::Ok() {
    if (!list_.SetAngle(box_, edit_->text().toStdString())) return false;
    close();
    return true;
}

void TAngleDialog::paintEvent(QPaintEvent* event) {
    TMsgFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    // The gauge is a vertical line at x 20 from 20 to 120, and three rays from its middle (20,
    // 70), one level and two slanting up and down.
    p.drawLine(20, 20, 20, 120);
    for (QPoint end : {QPoint(70, 70), QPoint(55, 35), QPoint(55, 105)})
        p.drawLine(20, 70, end.x(), end.y());
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    const int ascent = p.fontMetrics().ascent();
    const struct {
        int X, Y;
        const char* Text;
    } labels[] = {
        {25, 20, "90"}, {60, 30, "45"}, {75, 65, "0"}, {60, 100, "-45"}, {25, 110, "-90"}};
    // Each label's Y is the top of its text; adding the ascent turns it into the baseline drawText
    // expects. For example, "0" with its top at 65 sits just right of the level ray, which ends at
    // (70, 70).
    for (const auto& l : labels)
        p.drawText(QPoint(l.X, l.Y + ascent), QString::fromLatin1(l.Text));
}

} // namespace quorbel
