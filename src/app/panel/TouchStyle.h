#pragma once
// The touch style bar: the main menu's titles as large tabs across the top of the window,
// selected by a tap.

#include <QLabel>

#include <memory>
#include <vector>

class QBoxLayout;

namespace quorbel {

namespace TouchSettings {
constexpr uint32_t BarColor = 0x484848;
constexpr uint32_t SelectedColor = 0x606060;
constexpr int BarHeight = 60;
constexpr int FontSize = 12;
} // namespace TouchSettings

class TTouchMenu;

class TTouchItem : public QLabel {
    Q_OBJECT
public:
    TTouchItem(const QString& title, TTouchMenu& bar, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TTouchMenu& bar_;
};

class TTouchMenu {
public:
    // The bar goes into the layout at index 0, at the top of the window's client.
    TTouchMenu(QBoxLayout* into, QWidget* parent);
    ~TTouchMenu();
    TTouchMenu(const TTouchMenu&) = delete;
    TTouchMenu& operator=(const TTouchMenu&) = delete;

    QWidget* Bar() const { return bar_; }
    int TabHeight() const { return tabHeight_; }
    const std::vector<TTouchItem*>& Tabs() const { return tabs_; }
    TTouchItem* Selected() const { return selected_; }
    void Select(TTouchItem* item);

private:
    void AddTab(const QString& title);

    QWidget* bar_;
    QWidget* lower_;
    int tabHeight_ = 0;
    TTouchItem* selected_ = nullptr;
    std::vector<TTouchItem*> tabs_;
};

class TTouchCtrl {
public:
    TTouchCtrl(QBoxLayout* into, QWidget* parent) : menu_(into, parent) {}
    TTouchMenu& Menu() { return menu_; }

private:
    TTouchMenu menu_;
};

} // namespace quorbel
