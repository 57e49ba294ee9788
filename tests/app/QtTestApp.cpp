#include <QApplication>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The application lives from before the first test to after the last one. Destroyed as a
// function-local static it would outlive Qt's per-thread font caches and leak them.
class TQtApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "quorbel_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const QtApplication =
    ::testing::AddGlobalTestEnvironment(new TQtApplication);

} // namespace
