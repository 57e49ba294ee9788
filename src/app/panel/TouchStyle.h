#pragma once
// The touch style bar: the main menu's titles as large tabs across the top of the window,
// selected by a tap.

#include <QLabel>
#include <QToolButton>

#include <memory>
#include <vector>

class QBoxLayout;
class QAction;
class QMenuBar;
class QScrollArea;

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

// A command of the selected tab's menu as a large button in the lower panel; it follows its
// menu item (caption, enabled, checked, shown) and a submenu drops down from it.
class TTouchButton : public QToolButton {
    Q_OBJECT
public:
    TTouchButton(QAction* item, QWidget* parent);

private:
    void Follow();

    QAction* item_;
};

class TTouchMenu : public QObject {
    Q_OBJECT
public:
    // The bar goes into the layout at index 0, at the top of the window's client. A selected
    // tab shows the commands of the menu bar's menu of the same title in the lower panel.
    TTouchMenu(QBoxLayout* into, QWidget* parent, QMenuBar* menus);
    ~TTouchMenu();
    TTouchMenu(const TTouchMenu&) = delete;
    TTouchMenu& operator=(const TTouchMenu&) = delete;

    QWidget* Bar() const { return bar_; }
    int TabHeight() const { return tabHeight_; }
    const std::vector<TTouchItem*>& Tabs() const { return tabs_; }
    TTouchItem* Selected() const { return selected_; }
    void Select(TTouchItem* item);
    QWidget* Lower() const { return lower_; }
    // The buttons the selected tab shows, in menu order.
    QList<TTouchButton*> Buttons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddTab(const QString& title);
    void ShowCommands(const QString& title);

    QWidget* bar_;
    QWidget* lower_;
    QScrollArea* strip_;
    QMenuBar* menus_;
    int tabHeight_ = 0;
    TTouchItem* selected_ = nullptr;
    std::vector<TTouchItem*> tabs_;
};

class TTouchCtrl {
public:
    TTouchCtrl(QBoxLayout* into, QWidget* parent, QMenuBar* menus) : menu_(into, parent, menus) {}
    TTouchMenu& Menu() { return menu_; }

private:
    TTouchMenu menu_;
};

} // namespace quorbel
