// What a desktop user reaches first, through the real window: F1 and the guide with its key
// reference and pictures, the examples, the recent files across a restart, zoom from the
// keyboard and the wheel, and the hints of the panels.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/PanelButton.h"
#include "app/help/GuideWindow.h"
#include "app/help/KeyReference.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "values/ValueState.h"
#include "window/RecentFiles.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using enum TCommandId;

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::unique_ptr<TMainWindow> Open() {
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = dir.path().toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->resize(1000, 700);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->View()->setFocus();
        QApplication::processEvents(); // the deferred set-up after the preferences
        return w;
    }

    // The visible entries of a submenu, as their status tips (the full paths).
    static QStringList Entries(TMainWindow& w, TCommandId id) {
        QStringList paths;
        QMenu* menu = w.Action(id)->menu();
        if (!menu) return paths;
        for (QAction* a : menu->actions())
            if (a->isVisible()) paths << a->statusTip();
        return paths;
    }

    static int Dark(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TMemorySettingsStore store;
};

TEST_F(HelpTest, F1OpensTheGuideAndItsPagesLoad) {
    auto w = Open();
    QTest::keyClick(w->View(), Qt::Key_F1);
    auto* guide = w->findChild<TGuideWindow*>();
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    TGuideBrowser* browser = guide->Browser();
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Quorbel Quick Guide")));

    // Every page the contents link to is there and links back.
    const QString index = browser->toHtml();
    QRegularExpression href(QStringLiteral("href=\"([a-z]+\\.html)\""));
    QStringList pages;
    for (const auto& m : href.globalMatch(index))
        pages << m.captured(1);
    ASSERT_GE(pages.size(), 6);
    for (const QString& page : pages) {
        guide->ShowPage(page);
        EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")))
            << page.toStdString();
    }

    // The pictures of the forms are drawn by the page itself: each has ink.
    for (const char* name : {"fraction", "root", "power", "index", "bracket", "integral"}) {
        const QUrl url(QStringLiteral("qrc:/guide/picture/%1.png").arg(QLatin1String(name)));
        const QImage image =
            browser->loadResource(QTextDocument::ImageResource, url).value<QImage>();
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(Dark(image), 20) << name;
    }
    // A second F1 brings the same window back.
    QTest::keyClick(w->View(), Qt::Key_F1);
    EXPECT_EQ(w->findChildren<TGuideWindow*>().size(), 1);
}

TEST_F(HelpTest, KeyReferenceListsEveryShortcutOfTheCommandTable) {
    auto w = Open();
    w->Action(HelpQuickGuide)->trigger();
    auto* guide = w->findChild<TGuideWindow*>();
    ASSERT_NE(guide, nullptr);
    guide->ShowPage(QStringLiteral("keys.html"));
    const QString text = guide->Browser()->toPlainText();
    int shortcuts = 0;
    for (const TCommand& c : Commands()) {
        if (c.Shortcut.empty()) continue;
        ++shortcuts;
        const QString key = ShortcutText(c.Shortcut);
        EXPECT_FALSE(key.isEmpty()) << c.Shortcut;
        EXPECT_TRUE(text.contains(key)) << c.Shortcut;
        // The key stands in the window's own action too, so the page tells the truth.
        QStringList actionKeys;
        for (const QKeySequence& k : w->Action(c.Id)->shortcuts())
            actionKeys << k.toString(QKeySequence::NativeText);
        EXPECT_TRUE(actionKeys.contains(key)) << c.Shortcut;
        // So do the desktop's usual keys of the command.
        for (const QString& usual : QString::fromUtf8(StandardKeysOf(c.Id).Usual.data(),
                                                      qsizetype(StandardKeysOf(c.Id).Usual.size()))
                                        .split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            const QString shown = ShortcutText(usual.toStdString());
            EXPECT_TRUE(text.contains(shown)) << usual.toStdString();
            EXPECT_TRUE(actionKeys.contains(shown)) << usual.toStdString();
        }
    }
    EXPECT_GT(shortcuts, 10);
    // The keys of the two-dimensional forms, from the layout in use.
    for (const char* key : {"Ctrl+/", "Ctrl+6", "Ctrl+1", "Ctrl+4", "Ctrl+9", "Ctrl+["})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key;
}

TEST_F(HelpTest, ExamplesOpenFromTheHelpMenu) {
    auto w = Open();
    const QStringList examples = Entries(*w, HelpExamples);
    ASSERT_TRUE(w->Action(HelpExamples)->isVisible());
    auto tour = std::find_if(examples.begin(), examples.end(),
                             [](const QString& p) { return p.endsWith("/tour.qbc"); });
    ASSERT_NE(tour, examples.end());
    for (QAction* a : w->Action(HelpExamples)->menu()->actions())
        if (a->statusTip() == *tour) a->trigger();
    EXPECT_EQ(w->DocumentName(), QStringLiteral("tour.qbc"));
    EXPECT_FALSE(w->StatusIsError());
}

TEST_F(HelpTest, RecentFilesSurviveARestartAndAMissingOneIsDropped) {
    const QString first = dir.filePath("first.qbc"), second = dir.filePath("second.qbc");
    {
        auto w = Open();
        EXPECT_FALSE(w->Action(FileRecentFiles)->isVisible()); // nothing yet
        ASSERT_TRUE(w->SaveWorksheet(first));
        ASSERT_TRUE(w->SaveWorksheet(second));
        EXPECT_EQ(Entries(*w, FileRecentFiles), QStringList({second, first}));
    }
    auto w = Open();
    ASSERT_TRUE(w->Action(FileRecentFiles)->isVisible());
    ASSERT_EQ(Entries(*w, FileRecentFiles), QStringList({second, first}));

    // Picking the older one opens it and puts it on top.
    w->Action(FileRecentFiles)->menu()->actions().at(1)->trigger();
    EXPECT_EQ(w->DocumentName(), QStringLiteral("first.qbc"));
    EXPECT_EQ(Entries(*w, FileRecentFiles), QStringList({first, second}));

    // A file that went away: one line in the status, no dialog, and it leaves the list.
    ASSERT_TRUE(QFile::remove(second));
    w->Action(FileRecentFiles)->menu()->actions().at(1)->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral("second.qbc")));
    EXPECT_EQ(Entries(*w, FileRecentFiles), QStringList({first}));
    EXPECT_EQ(w->DocumentName(), QStringLiteral("first.qbc"));
}

TEST_F(HelpTest, CtrlWheelCtrlPlusAndZoomOutStepTheFontSize) {
    auto w = Open();
    auto* box = w->findChild<QComboBox*>(QStringLiteral("ComboFontSize"));
    ASSERT_NE(box, nullptr);
    const int start = w->View()->FontSize();
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        QWidget* port = w->View()->viewport();
        const QPointF at(50, 50);
        QWheelEvent e(at, port->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(port, &e);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(w->View()->FontSize(), SteppedFontSize(start, 1));
    EXPECT_EQ(box->currentText().trimmed().toInt(), w->View()->FontSize());
    // Half notches add up to one.
    wheel(-60, Qt::ControlModifier);
    EXPECT_EQ(w->View()->FontSize(), SteppedFontSize(start, 1));
    wheel(-60, Qt::ControlModifier);
    EXPECT_EQ(w->View()->FontSize(), start);
    // The wheel alone scrolls and leaves the size.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(w->View()->FontSize(), start);

    w->Action(TCommandId::ViewZoomOut)->trigger();
    EXPECT_EQ(w->View()->FontSize(), SteppedFontSize(start, -1));
    // Ctrl+"-" stays the page's subscript key.
    QTest::keyClick(w->View(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->View()->FontSize(), SteppedFontSize(start, -1));
    EXPECT_EQ(w->Page().ScriptMode, 1);
    QTest::keyClick(w->View(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(w->View(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w->View()->FontSize(), SteppedFontSize(start, 1));
    // The size is kept as the font-size box keeps it.
    EXPECT_EQ(w->Preferences().Integer(TPrefId::FONTSIZE), w->View()->FontSize());
}

TEST_F(HelpTest, EveryButtonSaysWhatItDoesAndItsKey) {
    auto w = Open();
    for (TPanelButton* b : w->findChildren<TPanelButton*>())
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    for (const char* name : {"PRButtonEnter", "PRButtonReset", "PRButtonClear", "PanelSuperscript"})
        EXPECT_TRUE(w->findChild<QWidget*>(QLatin1String(name))->toolTip().contains(u'F')) << name;
    for (QToolButton* b : w->findChildren<QToolButton*>()) {
        QAction* a = b->defaultAction();
        if (!a || !a->isVisible()) continue;
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        if (!a->shortcut().isEmpty()) {
            EXPECT_TRUE(b->toolTip().contains(a->shortcut().toString(QKeySequence::NativeText)))
                << b->objectName().toStdString();
        }
    }
}

} // namespace
} // namespace quorbel
