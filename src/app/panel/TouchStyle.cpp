/*
 * Builds a touch bar: a fixed-height row of large tab labels across the top of the window, above a
 * lower panel that shows the selected tab's commands as buttons. TTouchMenu creates the bar, the
 * lower panel and a horizontally scrolling strip, then one TTouchItem per fixed title. A press on
 * a tab calls Select, which recolours the tabs and rebuilds the strip from the menu bar's menu
 * whose caption, without '&', equals the tab's text. Each TTouchButton mirrors one QAction and
 * re-reads it on every change, and an event filter keeps the strip as wide as the bar and turns
 * wheel turns into sideways scrolling.
 */
#include "app/panel/TouchStyle.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>

#include "app/dialogs/FrameDialog.h"

namespace quorbel {

namespace {

// Paints the widget's background in the colour ColorFromBgr makes of bgr; without
// autoFillBackground the palette's Window colour is not drawn.
void Fill(QWidget* w, uint32_t bgr) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ColorFromBgr(bgr));
    w->setPalette(pal);
}

} // namespace

TTouchItem::TTouchItem(const QString& title, TTouchMenu& bar, QWidget* parent)
    : QLabel(QLatin1Char(' ') + title + QLatin1Char(' '), parent), bar_(bar) {
    QFont f = font();
    f.setPointSize(TouchSettings::FontSize);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    Fill(this, TouchSettings::BarColor);
    setAlignment(Qt::AlignCenter);
}

// Any press, whatever its button or position, selects this tab.
void TTouchItem::mousePressEvent(QMouseEvent*) {
    bar_.Select(this);
}

TTouchButton::TTouchButton(QAction* item, QWidget* parent) : QToolButton(parent), item_(item) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(true);
    QFont f = font();
    f.setPointSize(TouchSettings::FontSize);
    setFont(f);
    setStyleSheet(QStringLiteral("QToolButton { color: white; padding: 2px 10px; }"
                                 "QToolButton:disabled { color: #a0a0a0; }"
                                 "QToolButton:hover { background: #787878; }"
                                 "QToolButton:checked, QToolButton:pressed {"
                                 " background: #484848; }"));
    // An action with a submenu becomes a button that opens the submenu at once; otherwise a click
    // triggers the action.
    if (QMenu* sub = item->menu()) {
        setMenu(sub);
        setPopupMode(QToolButton::InstantPopup);
    } else {
        setCheckable(item->isCheckable());
        // The action triggers only while it still exists (the QPointer turns null once it is
        // destroyed) and is enabled.
        connect(this, &QToolButton::clicked, item, [item = QPointer<QAction>(item)] {
            if (item && item->isEnabled()) item->trigger();
        });
    }
    // Every change to the action re-syncs the caption, tooltip, enabled, visible and checked
    // state; the call below sets them the first time.
    connect(item, &QAction::changed, this, &TTouchButton::Follow);
    Follow();
}

void TTouchButton::Follow() {
    // The caption without its mnemonic.
    QString caption = item_->text();
    // For example '&Save' shows as 'Save'.
    caption.remove(QLatin1Char('&'));
    setText(caption);
    setToolTip(item_->toolTip());
    setEnabled(item_->isEnabled());
    setVisible(item_->isVisible());
    if (isCheckable()) setChecked(item_->isChecked());
}

// The bar is a child of parent, not of this QObject, so the destructor deletes it explicitly.
TTouchMenu::TTouchMenu(QBoxLayout* into, QWidget* parent, QMenuBar* menus) : menus_(menus) {
    bar_ = new QWidget(parent);
    bar_->setObjectName(QStringLiteral("TouchBar"));
    Fill(bar_, TouchSettings::BarColor);
    QFont f = bar_->font();
    f.setPointSize(TouchSettings::FontSize);
    bar_->setFont(f);
    QPalette pal = bar_->palette();
    pal.setColor(QPalette::WindowText, Qt::gray);
    bar_->setPalette(pal);
    bar_->setFixedHeight(TouchSettings::BarHeight);

    lower_ = new QWidget(bar_);
    lower_->setObjectName(QStringLiteral("TouchLower"));
    Fill(lower_, TouchSettings::SelectedColor);
    // The height of the font in pixels, as the bar's font reports it.
    tabHeight_ = int(std::lround(1.5 * std::abs(QFontInfo(f).pixelSize())));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The lower panel starts below the tabs and is as wide as the primary screen (4096 without
    // one), so it never needs resizing as the window grows.
    lower_->setGeometry(0, tabHeight_, screen ? screen->geometry().width() : 4096,
                        TouchSettings::BarHeight - tabHeight_);
    lower_->raise();
    // The commands of the selected tab in a strip that scrolls (its thin bar, the wheel) when
    // they are wider than the window.
    strip_ = new QScrollArea(lower_);
    strip_->setObjectName(QStringLiteral("TouchStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    // A resizable widget lets the row stretch to the viewport when its buttons are narrower, so
    // the trailing stretch keeps them at the left.
    strip_->setWidgetResizable(true);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { height: 5px; }"));
    Fill(strip_->viewport(), TouchSettings::SelectedColor);
    // The lower panel is as wide as the screen; the strip as wide as the window shows.
    bar_->installEventFilter(this);
    strip_->viewport()->installEventFilter(this);

    // The titles are fixed; a title with no menu of the same caption shows an empty strip when
    // selected.
    for (const char* title :
         {"File", "Edit", "View", "Insert", "Connection", "Extras", "Options", "Help"})
        AddTab(QString::fromLatin1(title));
    // Index 0 puts the bar above everything already in the layout.
    into->insertWidget(0, bar_);
}

TTouchMenu::~TTouchMenu() {
    // Not asked about the strip while it goes.
    bar_->removeEventFilter(this);
    strip_->viewport()->removeEventFilter(this);
    // Deleting bar_ also deletes lower_, the strip, the tabs and the current button row, since all
    // descend from it.
    delete bar_;
}

void TTouchMenu::AddTab(const QString& title) {
    auto* tab = new TTouchItem(title, *this, bar_);
    tab->setObjectName(QStringLiteral("Touch") + title);
    tab->adjustSize();
    // FontSize (12) pixels come before the first tab and between neighbours: a first tab 50 wide
    // covers x 12 to 61, so the next starts at 61 + 1 + 12 = 74.
    const int left = tabs_.empty() ? TouchSettings::FontSize
                                   : tabs_.back()->geometry().right() + 1 + TouchSettings::FontSize;
    tab->setGeometry(left, 2, tab->width(), tabHeight_);
    tabs_.push_back(tab);
}

void TTouchMenu::Select(TTouchItem* item) {
    // Only one tab is highlighted at a time; selecting the same tab again just rebuilds its row.
    if (selected_) Fill(selected_, TouchSettings::BarColor);
    Fill(item, TouchSettings::SelectedColor);
    selected_ = item;
    // trimmed() removes the padding spaces the TTouchItem constructor added.
    ShowCommands(item->text().trimmed());
}

void TTouchMenu::ShowCommands(const QString& title) {
    auto* row = new QWidget;
    Fill(row, TouchSettings::SelectedColor);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(TouchSettings::FontSize / 2, 0, 0, 0);
    buttons->setSpacing(2);
    const QList<QAction*> titles = menus_ ? menus_->actions() : QList<QAction*>{};
    for (QAction* t : titles) {
        // If several menus share the title, all their commands go into the one row; without a menu
        // bar the row holds only the stretch.
        if (!t->menu() || QString(t->text()).remove(QLatin1Char('&')) != title) continue;
        for (QAction* item : t->menu()->actions()) {
            if (item->isSeparator()) {
                // A separator becomes FontSize pixels of empty space rather than a button.
                buttons->addSpacing(TouchSettings::FontSize);
                continue;
            }
            auto* b = new TTouchButton(item, row);
            b->setObjectName(QStringLiteral("TouchCommand"));
            buttons->addWidget(b);
        }
    }
    buttons->addStretch(1);
    strip_->setWidget(row); // the previous tab's buttons go with their row
}

bool TTouchMenu::eventFilter(QObject* watched, QEvent* event) {
    // On each resize of the bar the strip takes the bar's width and the lower panel's height, so
    // its scroll bar appears once the buttons are wider than the window.
    if (watched == bar_ && event->type() == QEvent::Resize)
        strip_->setGeometry(0, 0, bar_->width(), lower_->height());
    // The wheel scrolls the strip sideways: it has nothing to scroll up and down.
    if (watched == strip_->viewport() && event->type() == QEvent::Wheel)
        return QCoreApplication::sendEvent(strip_->horizontalScrollBar(), event);
    return false;
}

QList<TTouchButton*> TTouchMenu::Buttons() const {
    // Searches the row's children recursively; the list is empty before the first Select, when the
    // strip has no widget yet.
    return strip_->widget() ? strip_->widget()->findChildren<TTouchButton*>()
                            : QList<TTouchButton*>{};
}

} // namespace quorbel
