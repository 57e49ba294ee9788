// Module headers, and importing modules with the modules their USES lines name, from module
// files in a scratch module folder into a page list.

#include "pages/Modules.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/ModuleText.h"

namespace quorbel::test {
namespace {

namespace fs = std::filesystem;

TEST(ModulesTest, HeaderNamesTheModuleAndWhatItUses) {
    struct {
        const char* Text;
        TModuleHeader Header;
    } const cases[] = {
        {"PROGRAM geo;\r\nUSES a, b;\r\nx := 1\r\n", {{"geo"}, {"a", "b"}}},
        {"program a b\r\nProgram c\r\nuses x\r\nuses y\r\n", {{"a", "b", "c"}, {"x"}}},
        {"(* head *)\r\n  Uses  u1 ,u2\r\nfunction f\r\n", {{}, {"u1", "u2"}}},
        {"program\r\nfunction f\r\n", {{}, {}}},
        {"x := 1\r\nuses a\r\n", {{}, {}}},
        {"programme x\r\n", {{}, {}}},
        {"", {{}, {}}},
    };
    // Only PROGRAM and USES lines at the head of the text are read, in any case, and a leading
    // comment line is skipped. Names from repeated PROGRAM lines collect in order. A USES line
    // after an ordinary statement is not read. "programme" is not the keyword, and a bare PROGRAM
    // adds no name.
    for (const auto& c : cases)
        EXPECT_EQ(ScanModuleHeader(c.Text), c.Header) << c.Text;
}

// Each test gets its own folder under the temp directory, named by the random seed and the test
// name. SetUp clears any leftover copy before creating it, and TearDown removes it.
class ModuleLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("quorbel-modules-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Only "sin" and "SIN" count as reserved here, which ProgramRenamesOnlyToAFreeName relies
        // on for its r2 and r3 cases.
        pages_.SetReservedCheck(
            [](std::string_view name) { return name == "sin" || name == "SIN"; });
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A module file folder/file holding the lines.
    std::string Write(const std::string& file, const std::vector<std::string>& lines) {
        // Module files are written as compressed text made from lines joined with CR LF, the form
        // the loader inflates.
        return WriteBytes(file, CompressPageText(JoinPageLines(lines)));
    }
    std::string WriteBytes(const std::string& file, const std::string& bytes) {
        const fs::path p = folder_ / file;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    // Each call makes a new loader, so only the pages already in pages_ carry over between loads.
    // The problem text and the loaded page names are copied out before the loader goes.
    bool Load(const std::string& name) {
        TModuleLoader loader(modules_, folder_.string());
        // The path of the first module is built with a lowercase .qbm extension.
        const bool ok = loader.Load(name, (folder_ / (name + ".qbm")).string());
        problem_ = loader.Problem();
        loaded_.clear();
        for (const TPage* p : loader.Loaded())
            loaded_.push_back(p->Name);
        return ok;
    }

    // The captions of the program pages, in tab order.
    std::vector<std::string> Tabs() const {
        std::vector<std::string> names;
        for (int i = 0; i < pages_.TabCount(); ++i)
            if (pages_.Tab(i).Kind == PageKind::Program) names.push_back(pages_.Tab(i).Name);
        return names;
    }

    fs::path folder_;
    TPageList pages_;
    // modules_ is built from pages_, so it must be declared after pages_, which is then
    // constructed first.
    TPageListModules modules_{pages_};
    std::string problem_;
    std::vector<std::string> loaded_;
};

TEST_F(ModuleLoaderTest, UsesLoadsEveryModuleOnce) {
    Write("main.qbm", {"uses a, b", "x := a.f"});
    Write("a.qbm", {"uses b", "function f", "  f := b.g", "end"});
    Write("b.qbm", {"(* no header *)", "function g", "  g := 1", "end"});
    ASSERT_TRUE(Load("main")) << problem_;
    // b is loaded only once, at the end, even though both main and a name it.
    EXPECT_EQ(loaded_, (std::vector<std::string>{"main", "a", "b"}));
    EXPECT_EQ(Tabs(), loaded_);
    // The page text is the lines of the file joined with CR LF.
    EXPECT_EQ(pages_.Find("a")->CurrentText(), "uses b\r\nfunction f\r\n  f := b.g\r\nend\r\n");
}

TEST_F(ModuleLoaderTest, ChainsBackToAModuleEnd) {
    // PROGRAM renames the page, so the file's own name is free again when USES names it.
    Write("self.qbm", {"program me", "uses self"});
    ASSERT_TRUE(Load("self")) << problem_;
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"me"}));

    // p uses q, and q uses both p and itself. Each page is still loaded once, under the name its
    // PROGRAM line gives.
    Write("p.qbm", {"program pp", "uses q"});
    Write("q.qbm", {"program qq", "uses p, q"});
    ASSERT_TRUE(Load("p")) << problem_;
    EXPECT_EQ(loaded_, (std::vector<std::string>{"pp", "qq"}));
}

TEST_F(ModuleLoaderTest, ProgramRenamesOnlyToAFreeName) {
    // The name "taken" already belongs to a page, so r1 cannot rename to it.
    pages_.CreatePage("taken", PageKind::Program);
    const std::string longName(40, 'n');
    struct {
        const char* File;
        std::vector<std::string> Lines;
        const char* Name;
    } const cases[] = {
        {"r1", {"program taken"}, "r1"},
        {"r2", {"program sin"}, "r2"},
        {"r3", {"program good sin taken"}, "good"},
        {"r4", {"program " + longName}, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
    };
    // A page takes the first PROGRAM name that is neither in use nor reserved, and otherwise keeps
    // the file name. A long name is cut to 32 characters.
    for (const auto& c : cases) {
        Write(std::string(c.File) + ".qbm", c.Lines);
        ASSERT_TRUE(Load(c.File)) << c.File << ": " << problem_;
        EXPECT_EQ(loaded_, std::vector<std::string>{c.Name}) << c.File;
    }
}

TEST_F(ModuleLoaderTest, FailuresSayWhatAndKeepWhatLoaded) {
    Write("main.qbm", {"uses a, gone, b"});
    Write("a.qbm", {"x := 1"});
    Write("b.qbm", {"y := 1"});
    EXPECT_FALSE(Load("main"));
    EXPECT_EQ(problem_, "Module file \"" + (folder_ / "gone.qbm").string() + "\" not found");
    // Loading stops at the missing module. a, loaded before it, keeps its tab, and b, listed after
    // it, is never loaded.
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"main", "a"}));

    WriteBytes("plain.qbm", "uses a\r\n");
    EXPECT_FALSE(Load("plain"));
    EXPECT_NE(problem_.find("bad compressed data"), std::string::npos) << problem_;
    // A file that does not inflate leaves no page behind.
    EXPECT_EQ(pages_.Find("plain"), nullptr);

    EXPECT_FALSE(Load("nothere"));
    EXPECT_NE(problem_.find("nothere.qbm\" not found"), std::string::npos) << problem_;
}

TEST_F(ModuleLoaderTest, ExtensionInCapitalsIsFound) {
    Write("main.qbm", {"uses up"});
    Write("up.QBM", {"z := 2"});
    ASSERT_TRUE(Load("main")) << problem_;
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"main", "up"}));
    std::string path;
    // The loader finds up.QBM for "uses up", but FindModuleFile does not match UP to that file.
    // The case of the extension does not matter here, but the case of the name does.
    EXPECT_FALSE(FindModuleFile(folder_.string(), "UP", path));
}

TEST_F(ModuleLoaderTest, DeepChainsStop) {
    const int last = MaxModuleDepth + 5;
    for (int i = 0; i <= last; ++i)
        Write("m" + std::to_string(i) + ".qbm", {"uses m" + std::to_string(i + 1)});
    EXPECT_FALSE(Load("m0"));
    EXPECT_NE(problem_.find("deep"), std::string::npos) << problem_;
    // The chain m0 to m(last) is longer than MaxModuleDepth. The load fails with a message about
    // depth and keeps MaxModuleDepth + 1 program tabs.
    EXPECT_EQ(int(Tabs().size()), MaxModuleDepth + 1);
}

} // namespace
} // namespace quorbel::test
