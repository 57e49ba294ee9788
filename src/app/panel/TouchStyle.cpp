#include "app/panel/TouchStyle.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>

#include "app/dialogs/FrameDialog.h"

namespace quorbel {

namespace {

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

void TTouchItem::mousePressEvent(QMouseEvent*) {
    bar_.Select(this);
}

TTouchMenu::TTouchMenu(QBoxLayout* into, QWidget* parent) {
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
    lower_->setGeometry(0, tabHeight_, screen ? screen->geometry().width() : 4096,
                        TouchSettings::BarHeight - tabHeight_);
    lower_->raise();

    for (const char* title :
         {"File", "Edit", "View", "Insert", "Connection", "Extras", "Options", "Help"})
        AddTab(QString::fromLatin1(title));
    into->insertWidget(0, bar_);
}

TTouchMenu::~TTouchMenu() {
    delete bar_;
}

void TTouchMenu::AddTab(const QString& title) {
    auto* tab = new TTouchItem(title, *this, bar_);
    tab->setObjectName(QStringLiteral("Touch") + title);
    tab->adjustSize();
    const int left = tabs_.empty() ? TouchSettings::FontSize
                                   : tabs_.back()->geometry().right() + 1 + TouchSettings::FontSize;
    tab->setGeometry(left, 2, tab->width(), tabHeight_);
    tabs_.push_back(tab);
}

void TTouchMenu::Select(TTouchItem* item) {
    if (selected_) Fill(selected_, TouchSettings::BarColor);
    Fill(item, TouchSettings::SelectedColor);
    selected_ = item;
}

} // namespace quorbel
