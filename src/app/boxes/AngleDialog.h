#pragma once
// The angle dialog of a result box (TAngleMsg): the angle of the box's text in degrees,
// -90..90, beside a small gauge. "OK" hands the text to the box list, which refuses anything
// else with "invalid value" and keeps the dialog open.

#include "app/boxes/MsgFrame.h"

class QLineEdit;
class QPushButton;

namespace quorbel {

class TBoxList;

class TAngleDialog : public TMsgFrame {
    Q_OBJECT
public:
    TAngleDialog(QWidget* mainWindow, TBoxList& list, TObjBox& box);

    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    bool Ok();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBoxList& list_;
    TObjBox& box_;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace quorbel
