/*
 * Tests for saving and loading worksheet files. A fixture makes a fresh temporary directory and a
 * small model: one cell 'w' at column 5, row 6, font size 11, and a 500-character program page.
 * Each test then calls SaveWorksheetFile or LoadWorksheetFile against files it prepares there. The
 * checks cover replacing a file while keeping its mode, failures that leave old files and the
 * model untouched, the reported error texts, symlinks, leftover temporaries, and exact extents
 * after a load.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileBuilder.h"
#include "calc/Errors.h"
#include "documents/FileIO.h"
#include "documents/WorksheetFile.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

namespace fs = std::filesystem;
using namespace quorbel::test;

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's whole content. The temporary stream flushes and closes at the end of the
// statement, so the text is on disk before the next line runs.
void Put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class WorksheetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters inside pattern's own buffer, so pattern names
        // the created directory afterwards.
        std::string pattern = (fs::temp_directory_path() / "quorbel-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Later tests check this cell to prove a failed load left the model alone. After a reload
        // it also sets UsedCol 5 and UsedRow 6.
        model->Entry(5, 6).Cell.Ch = 'w';
        model->Settings.FontSize = 11;
        model->Pages.push_back({TPageKind::Program, "Main", std::string(500, 'p')});
    }
    void TearDown() override {
        // Owner rights are restored first because one test strips write permission, and remove_all
        // would fail inside a directory it cannot write.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    size_t FilesInDir() const {
        return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    std::string PendingText() { return errors.Get().ErrorText(errors.Get().Pending().Code); }

    TErrorsScope errors;
    TProgramStateScope state;
    fs::path dir;
    std::unique_ptr<TWorksheetModel> model = std::make_unique<TWorksheetModel>();
};

TEST_F(WorksheetStoreTest, SavedFileLoadsBackAndReplacesTheOldOneWithItsPermissions) {
    fs::path target = dir / "sheet.qbc";
    Put(target, "old contents");
    ::chmod(target.c_str(), 0640);
    // A single entry after the save shows that no temporary file was left beside the target.
    ASSERT_TRUE(SaveWorksheetFile(target, *model));
    EXPECT_EQ(FilesInDir(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The 0777 mask drops the file-type bits, leaving only the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    auto back = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(LoadWorksheetFile(target, *back));
    EXPECT_TRUE(back->CellList == model->CellList);
    EXPECT_EQ(back->Settings.FontSize, 11);
    EXPECT_TRUE(back->Pages == model->Pages);
    EXPECT_EQ(back->UsedCol, 5);
    EXPECT_EQ(back->UsedRow, 6);
}

TEST_F(WorksheetStoreTest, AFailedWriteKeepsTheOldFile) {
    fs::path target = dir / "sheet.qbc";
    Put(target, "old contents");
    // Let the file system refuse to let the new file grow past a few bytes.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit return an error instead of ending the test
    // process.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 64 bytes is less than the model's 500-character page alone, so the save must fail partway
    // through writing.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal handler are put back right after the save and before any check, so
    // the assertions and TearDown can write files again.
    bool saved = SaveWorksheetFile(target, *model);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(PendingText(), "can not write to file");
    EXPECT_EQ(Contents(target), "old contents");
    // Still one file: the partly written temporary was removed.
    EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(WorksheetStoreTest, PathsThatCannotBeWrittenFailAndTouchNothing) {
    Put(dir / "plain", "a file");
    fs::create_directory(dir / "folder");
    Put(dir / "folder" / "inside", "kept");
    // The cases are a missing parent, a parent that is a regular file, an existing directory, and
    // an empty path.
    for (fs::path target :
         {dir / "missing" / "sheet.qbc", dir / "plain" / "sheet.qbc", dir / "folder", fs::path()}) {
        SCOPED_TRACE(target.string());
        // A fresh error scope per case keeps each case's error text apart from the others.
        TErrorsScope scope;
        EXPECT_FALSE(SaveWorksheetFile(target, *model));
        EXPECT_EQ(scope.Get().ErrorText(ErrFreeText), "can not write to file");
    }
    EXPECT_EQ(Contents(dir / "plain"), "a file");
    EXPECT_EQ(Contents(dir / "folder" / "inside"), "kept");
    EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(WorksheetStoreTest, ADirectoryWithoutWritePermissionKeepsTheOldFile) {
    // The superuser ignores permission bits, so the save would not be refused.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    fs::path target = dir / "sheet.qbc";
    Put(target, "old contents");
    // Without write permission on the directory, nothing new can be created beside the target.
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_FALSE(SaveWorksheetFile(target, *model));
    EXPECT_EQ(Contents(target), "old contents");
}

TEST_F(WorksheetStoreTest, FilesThatCannotBeReadLeaveTheModelAlone) {
    ASSERT_EQ(::mkfifo((dir / "fifo.qbc").c_str(), 0600), 0);
    const struct {
        fs::path Source;
        TFileError Error;
    } cases[] = {
        {dir / "missing.qbc", TFileError::CannotRead},
        {dir, TFileError::NotAFile},
        // Opening a FIFO must not wait for a writer.
        {dir / "fifo.qbc", TFileError::NotAFile},
        {"/dev/zero", TFileError::NotAFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source.string());
        TErrorsScope scope;
        TFileIssue issue;
        EXPECT_FALSE(LoadWorksheetFile(c.Source, *model, &issue));
        EXPECT_EQ(issue.Error, c.Error);
        EXPECT_EQ(scope.Get().ErrorText(ErrFreeText), FileErrorText(c.Error));
        // The 'w' from SetUp proves the model was neither cleared nor partly overwritten.
        EXPECT_EQ(model->CellAt(5, 6).Ch, 'w');
    }
}

TEST_F(WorksheetStoreTest, AFileLargerThanAWorksheetCanBeIsRefusedUnread) {
    const fs::path big = dir / "big.qbc";
    // Sparse: the size is there without the disk space.
    { std::ofstream(big, std::ios::binary) << "\x07VERSION"; }
    // One byte over MaxInputBytes. resize_file extends the file sparsely, so the size check must
    // refuse it before any content is read.
    fs::resize_file(big, MaxInputBytes + 1);
    TFileIssue issue;
    EXPECT_FALSE(LoadWorksheetFile(big, *model, &issue));
    EXPECT_EQ(issue.Error, TFileError::TooLarge);

    TBytes bytes;
    TReadProblem problem;
    // The expected text names 256 MiB as the limit, and the output buffer must stay empty on
    // failure.
    EXPECT_EQ(ReadWholeFile(big, bytes, MaxInputBytes, &problem), TFileRead::Failed);
    EXPECT_EQ(problem.Text(), "larger than 256 MiB");
    EXPECT_TRUE(bytes.empty());
}

TEST_F(WorksheetStoreTest, SavingThroughALinkWritesItsTargetAndKeepsTheLink) {
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "sheet.qbc";
    Put(target, "old contents");
    const fs::path link = dir / "link.qbc";
    // The relative link target resolves from the link's own directory, dir.
    fs::create_symlink("real/sheet.qbc", link);
    ASSERT_TRUE(SaveWorksheetFile(link, *model));
    // The link survives, so the save replaced the file it points to, not the link itself.
    EXPECT_TRUE(fs::is_symlink(link));
    auto back = std::make_unique<TWorksheetModel>();
    ASSERT_TRUE(LoadWorksheetFile(target, *back));
    EXPECT_EQ(back->CellAt(5, 6).Ch, 'w');

    // A link to a folder is no file to replace.
    fs::create_directory_symlink("real", dir / "folder.qbc");
    std::string why;
    EXPECT_FALSE(SaveWorksheetFile(dir / "folder.qbc", *model, &why));
    EXPECT_EQ(why, "not a regular file");
    EXPECT_TRUE(fs::is_directory(dir / "real"));
}

TEST_F(WorksheetStoreTest, TheNextSaveRemovesTemporariesThatAKilledSaveLeft) {
    const fs::path target = dir / "sheet.qbc";
    // A process that has ended: a child that exits at once, waited for.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ::waitpid(gone, &status, 0);
    // Temporary names are the target path plus ".tmp", a pid and "-0"; for pid 4321 that gives
    // "sheet.qbc.tmp4321-0".
    const std::string stale = target.string() + ".tmp" + std::to_string(gone) + "-0";
    // getppid names the parent of the test process, which is alive during the test, so this
    // temporary must be kept.
    const std::string ours = target.string() + ".tmp" + std::to_string(::getppid()) + "-0";
    Put(stale, "half a save");
    Put(ours, "a save of a living process");
    // A temporary belonging to a different target name must not be touched.
    Put(dir / "other.qbc.tmp1-0", "another file's");
    ASSERT_TRUE(SaveWorksheetFile(target, *model));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(dir / "other.qbc.tmp1-0"));
}

TEST_F(WorksheetStoreTest, SaveErrorsSayWhy) {
    Put(dir / "plain", "a file");
    const struct {
        fs::path Target;
        const char* Why;
    } cases[] = {
        {dir / "missing" / "sheet.qbc", "No such file or directory"},
        {dir / "plain" / "sheet.qbc", "Not a directory"},
        {dir, "not a regular file"},
    };
    // Path failures report the system's error text, while an existing directory reports its own
    // text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Target.string());
        std::string why;
        EXPECT_FALSE(SaveWorksheetFile(c.Target, *model, &why));
        EXPECT_EQ(why, c.Why);
    }
}

TEST_F(WorksheetStoreTest, LoadingAFileMakesTheExtentsExact) {
    // The old cell block claims columns and rows 0-10 but holds one character.
    TFile f;
    // The GRID record puts 10 at offsets 24 and 28, claiming columns and rows 0 to 10, so the
    // block that follows holds 11×11 cells of 16 bytes each.
    f.Version("02.00.00").Record("GRID", TRec(32).I32(24, 10).I32(28, 10));
    TRec block(11 * 11 * 16);
    // Cell index 3·11+4 = 37 gives byte offset 592; the check at the end shows it lands at column
    // 3, row 4.
    block.U8((3 * 11 + 4) * 16, 'c');
    f.Bytes(block.b);
    auto snapshot = std::make_unique<TWorksheetModel>();
    // ReadWorksheet alone keeps the claimed extent of 10. LoadWorksheetFile recomputes the extents
    // from the content, giving column 3 and row 4.
    ASSERT_TRUE(ReadWorksheet(f.b, *snapshot));
    EXPECT_EQ(snapshot->UsedCol, 10);

    fs::path target = dir / "old.qbr";
    Put(target, std::string(f.b.begin(), f.b.end()));
    ASSERT_TRUE(LoadWorksheetFile(target, *model));
    EXPECT_EQ(model->CellAt(3, 4).Ch, 'c');
    EXPECT_EQ(model->UsedCol, 3);
    EXPECT_EQ(model->UsedRow, 4);
}

} // namespace
} // namespace quorbel
