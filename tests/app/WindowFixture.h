#pragma once
// A main window of its own for a test: fresh process-wide states, a temporary start folder and
// settings store, no start-up message and no file dialog left open; shown, active, the page
// focused.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/PageView.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "language/ProCalc.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel::test {

class TWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        std::filesystem::create_directories(StartFolder().toStdString());
    }

    QString StartFolder() const { return dir.filePath(QStringLiteral("start")); }

    std::unique_ptr<TMainWindow> Open() {
        TStartOptions options;
        options.Store = &store;
        options.StartFolder = StartFolder().toStdString();
        options.StartMessage = false;
        auto w = std::make_unique<TMainWindow>(options);
        w->AskOpenFileName = [](const QString&) { return QString(); };
        w->AskSaveFileName = [](const QString&) { return QString(); };
        w->resize(1000, 700);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->View()->setFocus();
        return w;
    }

    // A file of the test's folder.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    // The Enter panel, and the calculation's end.
    static void Calculate(TMainWindow& w) {
        w.Action(TCommandId::PanelEnter)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000));
        EXPECT_EQ(w.StatusText(), "  ready");
    }

    QTemporaryDir dir;
    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TLanguageStateScope language;
    TMemorySettingsStore store;
};

} // namespace quorbel::test
