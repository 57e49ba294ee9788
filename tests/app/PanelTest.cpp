// The function panel, the on-screen keyboard and the touch style bar in the real window, clicked
// the way a user clicks them.

#include <QAction>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/PanelButton.h"
#include "app/dialogs/FrameDialog.h"
#include "app/panel/FunctionPanel.h"
#include "app/panel/TouchStyle.h"
#include "app/panel/VirtualKeyboard.h"
#include "documents/SettingsStore.h"

namespace quorbel {
namespace {

using enum TCommandId;
using enum TPanelSection;

// Each test opens a real main window on an in-memory settings store and a fresh temporary start
// folder, then finds panel widgets by object name.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The start folder must exist before Open passes it as the window's start folder.
        ASSERT_TRUE(dir.isValid());
        std::filesystem::create_directories(dir.filePath("start").toStdString());
    }

    // The window is sized to 1000×700 and the test waits until it is exposed, so the panel
    // geometry is settled before any checks.
    std::unique_ptr<TMainWindow> Open() {
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = dir.filePath("start").toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->resize(1000, 700);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    static TFunctionPanel* Panel(TMainWindow& w) {
        return w.findChild<TFunctionPanel*>(QStringLiteral("FunctionPanel"));
    }
    // Buttons are found by the object name "section.caption". A button must be visible before it
    // is clicked, so a click into a collapsed section fails the test.
    static void Click(TMainWindow& w, const char* section, const char* caption) {
        auto* b = w.findChild<TPanelButton*>(QString::fromUtf8(section) + QLatin1Char('.') +
                                             QString::fromUtf8(caption));
        ASSERT_NE(b, nullptr) << caption;
        ASSERT_TRUE(b->isVisible()) << caption;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QTemporaryDir dir;
    TMemorySettingsStore store;
};

TEST_F(PanelTest, DockedPanelIsLaidOutForItsWidth) {
    auto w = Open();
    TFunctionPanel* panel = Panel(*w);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    const TPanelMetrics& m = panel->Metrics();
    // The panel takes its parent's width but never goes below MinPanelWidth.
    EXPECT_EQ(m.Width, std::max(MinPanelWidth, panel->parentWidget()->width()));
    TPanelButton* sin = panel->Button(Scientific, 1);
    ASSERT_NE(sin, nullptr);
    EXPECT_EQ(sin->geometry(), QRect(m.Button + 10, m.Height + 18, m.Button, m.Height));
    EXPECT_EQ(panel->height(), panel->Sections().TotalHeight(m));

    // Opening Statistics closes Scientific and keeps Numbers open; the header shows " - ".
    QWidget* stats = panel->SectionPanel(Statistics);
    const int collapsed = stats->height();
    // A collapsed section is one button height plus 6 pixels tall.
    EXPECT_EQ(collapsed, m.Height + 6);
    panel->ToggleSection(Statistics);
    EXPECT_GT(stats->height(), collapsed);
    EXPECT_FALSE(panel->Button(Scientific, 0)->isVisible());
    EXPECT_TRUE(panel->Button(Numbers, 0)->isVisible());
    EXPECT_EQ(panel->SectionSign(Statistics)->text(), QStringLiteral(" - "));
    // Opening Statistics also updates the stored preferences: its show flag is set and the
    // Scientific flag cleared.
    EXPECT_TRUE(w->Preferences().Flag(TPrefId::SHOWSTATPANEL));
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::SHOWFUNCTION));
    // The sections below move up and down with it.
    EXPECT_EQ(panel->SectionPanel(Fields)->y(), stats->y() + stats->height());
}

TEST_F(PanelTest, ClicksWriteIntoThePageAsOneUndoStep) {
    auto w = Open();
    w->Page().CursorCol = 1;
    w->Page().CursorRow = 2;
    // Starting at column 1 of row 2, '2' goes to column 1 and '*' to column 2. The Log16 name then
    // fills columns 3 to 7 as an esc word, which puts '(' at column 8.
    Click(*w, "Numbers", "2");
    Click(*w, "Numbers", "*");
    Click(*w, "Scientific", "Log16");
    EXPECT_EQ(w->Page().Cell(3, 2).Ch, 'l');
    EXPECT_TRUE(w->Page().Cell(3, 2).Flags() & XF::EscShown);
    EXPECT_EQ(w->Page().Cell(8, 2).Ch, '(');
    // One undo removes the whole inserted name but leaves the '*' typed by the earlier click.
    w->Action(EditUndo)->trigger();
    EXPECT_TRUE(w->Page().IsEmpty(3, 2)); // the whole name went at once
    EXPECT_EQ(w->Page().Cell(2, 2).Ch, '*');

    // "AC" clears the block under the cursor, except on a locked page.
    w->Page().CursorCol = 1;
    w->Action(ExtrasLockPage)->trigger();
    bool told = false; // the lock says why nothing happens
    // On the locked page AC raises a modal message. The handler records it and closes it, so the
    // click returns.
    test::OnNextModal([&told](QWidget* m) {
        told = true;
        m->close();
    });
    Click(*w, "Numbers", "AC");
    EXPECT_TRUE(told);
    EXPECT_EQ(w->Page().Cell(1, 2).Ch, '2');
    // Triggering the lock again unlocks the page, and AC then clears the cell.
    w->Action(ExtrasLockPage)->trigger();
    Click(*w, "Numbers", "AC");
    EXPECT_TRUE(w->Page().IsEmpty(1, 2));
}

TEST_F(PanelTest, UndockedPanelAndItsWheel) {
    auto w = Open();
    TFunctionPanel* panel = Panel(*w);
    w->Action(ViewUndockFunctionPanel)->trigger();
    auto* form = w->findChild<TForm1*>(QStringLiteral("Form1"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(panel->window(), form);
    EXPECT_EQ(form->width(), panel->width());
    EXPECT_TRUE(w->Preferences().Flag(TPrefId::PANELDOCKED));
    const int width = panel->Metrics().Width;
    // One wheel event with an angle delta of 240 upward widens the panel by 8 pixels. The form and
    // the window's right panel follow the new width.
    QWheelEvent up(QPointF(5, 5), form->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 240),
                   Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form, &up);
    EXPECT_EQ(panel->Metrics().Width, width + 8);
    EXPECT_EQ(form->width(), width + 8);
    EXPECT_EQ(w->RightPanel()->width(), width + 8);

    // Docking again moves the panel back into the main window. The function panel action then
    // hides it and clears the right-panel preference.
    w->Action(ViewUndockFunctionPanel)->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(panel->window(), w.get());
    w->Action(ViewFunctionPanel)->trigger();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->Preferences().Flag(TPrefId::SHOWRIGHTPANEL));
}

TEST_F(PanelTest, VirtualKeyboardTypesWithStickyShift) {
    auto w = Open();
    w->Action(ViewVirtualKeyboard)->trigger();
    auto* kb = w->findChild<TForm3*>(QStringLiteral("Form3"));
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->size(), QSize(582, 232));
    EXPECT_EQ(kb->windowTitle(), QStringLiteral("Quorbel Virtual Keyboard"));
    w->Page().CursorCol = 1;
    w->Page().CursorRow = 1;
    EXPECT_EQ(kb->Caption('A'), QStringLiteral("a"));
    // Shift is sticky: after one click the captions turn upper-case and stay so for 'A' and 'B'.
    // Pressing Shift again releases it, so 'C' writes 'c'.
    QTest::mouseClick(reinterpret_cast<QWidget*>(kb->Key(VK::Shift)), Qt::LeftButton);
    EXPECT_EQ(kb->Caption('A'), QStringLiteral("A"));
    kb->PressKey('A');
    kb->PressKey('B');
    EXPECT_EQ(w->Page().Cell(1, 1).Ch, 'A');
    EXPECT_EQ(w->Page().Cell(2, 1).Ch, 'B');
    kb->PressKey(VK::Shift);
    kb->PressKey('C');
    EXPECT_EQ(w->Page().Cell(3, 1).Ch, 'c');
    // After Caps Lock the keyboard reports the Shift state. The following Shift press only affects
    // the captions and writes nothing.
    kb->PressKey(VK::Capital);
    EXPECT_EQ(kb->State(), VKState::Shift);
    kb->PressKey(VK::Shift);
    // With Ctrl the keys show and write the page's signs: Ctrl+1 the root.
    kb->PressKey(VK::Control);
    EXPECT_EQ(kb->Caption('1'), QStringLiteral("\u221A"));
    // The three letters moved the cursor to column 4, so with the row set to 3 the root sign lands
    // at column 4, row 3 as byte 0xD6.
    w->Page().CursorRow = 3;
    kb->PressKey('1');
    EXPECT_EQ(w->Page().Cell(4, 3).Ch, 0xD6);

    w->Action(ViewVirtualKeyboard)->trigger();
    // Closing the keyboard schedules its deletion. Posted deferred deletes are run here so
    // findChild no longer finds it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->findChild<TForm3*>(QStringLiteral("Form3")), nullptr);
}

TEST_F(PanelTest, TouchStyleBarToggles) {
    auto w = Open();
    w->Action(OptionsTouchStyle)->trigger();
    auto* bar = w->findChild<QWidget*>(QStringLiteral("TouchBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), TouchSettings::BarHeight);
    const QList<TTouchItem*> tabs = bar->findChildren<TTouchItem*>();
    ASSERT_EQ(tabs.size(), 8);
    // The eight tabs are laid out left to right with a 12-pixel gap before each one.
    EXPECT_EQ(tabs[0]->x(), 12);
    EXPECT_EQ(tabs[0]->text(), QStringLiteral(" File "));
    for (int i = 1; i < tabs.size(); ++i)
        EXPECT_EQ(tabs[i]->x(), tabs[i - 1]->x() + tabs[i - 1]->width() + 12) << i;
    // Clicking a tab gives it the selected colour, and clicking another gives it back the bar
    // colour.
    QTest::mouseClick(tabs[2], Qt::LeftButton);
    EXPECT_EQ(tabs[2]->palette().color(QPalette::Window),
              ColorFromBgr(TouchSettings::SelectedColor));
    QTest::mouseClick(tabs[3], Qt::LeftButton);
    EXPECT_EQ(tabs[2]->palette().color(QPalette::Window), ColorFromBgr(TouchSettings::BarColor));

    // The selected tab's commands stand below it, as large buttons that follow their menu
    // items; a tap runs one.
    auto commands = [&] {
        return bar->findChildren<TTouchButton*>(QStringLiteral("TouchCommand"));
    };
    TTouchButton* resultBox = nullptr;
    // The command buttons of the Insert tab show their menu captions without '&' mnemonic marks.
    for (TTouchButton* b : commands()) {
        if (b->text() == QStringLiteral("Result Box")) resultBox = b;
        EXPECT_FALSE(b->text().contains(QLatin1Char('&'))) << b->text().toStdString();
    }
    ASSERT_NE(resultBox, nullptr) << "Insert shows its commands";
    EXPECT_EQ(w->BoxList().Count(), 0);
    QTest::mouseClick(resultBox, Qt::LeftButton);
    EXPECT_EQ(w->BoxList().Count(), 1);
    // The button's enabled state follows its action's enabled state.
    w->Action(InsertResultBox)->setEnabled(false);
    EXPECT_FALSE(resultBox->isEnabled());
    w->Action(InsertResultBox)->setEnabled(true);

    QTest::mouseClick(tabs[1], Qt::LeftButton);
    // Switching tabs replaces the command buttons. Posted deferred deletes are run so the old
    // Insert buttons are gone before the list is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList edit;
    for (TTouchButton* b : commands())
        edit << b->text();
    EXPECT_TRUE(edit.contains(QStringLiteral("Undo"))) << edit.join(u',').toStdString();
    EXPECT_FALSE(edit.contains(QStringLiteral("Result Box")));

    // Turning touch style off removes the bar and unchecks the action.
    w->Action(OptionsTouchStyle)->trigger();
    EXPECT_EQ(w->findChild<QWidget*>(QStringLiteral("TouchBar")), nullptr);
    EXPECT_FALSE(w->Action(OptionsTouchStyle)->isChecked());
}

} // namespace
} // namespace quorbel
