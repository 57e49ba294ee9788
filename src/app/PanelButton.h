#pragma once
// The buttons of the window's panels: a flat caption on a framed rectangle in the function
// panel's colours. A mode panel shows its state by its fill: highlighted while its mode is
// active, plain otherwise; a command panel is plain and lights up only while pressed.

#include <QAbstractButton>

#include <cstdint>

namespace quorbel {

// The function panel's palette, as 0x00BBGGRR.
namespace PanelColor {
constexpr uint32_t Section = 0xECDBCF;
constexpr uint32_t Button = 0xEAE7DF;
constexpr uint32_t Frame = 0xAFA79F;
constexpr uint32_t FrameHot = 0x7F6F5F;
constexpr uint32_t Pressed = 0xECBBAF;
} // namespace PanelColor

class TPanelButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TPanelButton(const QString& caption, QWidget* parent = nullptr);

    // Drawn highlighted, as a mode panel whose mode is on.
    void SetActive(bool on);
    bool Active() const { return active_; }
    // The fill replaced by a colour of its own (the cancel button of a calculation).
    void SetFill(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool active_ = false;
    bool hot_ = false;
    QColor fill_;
};

} // namespace quorbel
