#pragma once
// The settings store of the program: QSettings in Qt's native format under the organisation
// "larkspurhouse" and the application "Quorbel". The program key is the top level, each database
// connection a group; binary values are byte arrays, texts are kept as UTF-8.

#include <memory>

#include <QSettings>
#include <QString>

#include "documents/SettingsStore.h"

namespace quorbel {

class TQtSettingsStore : public ISettingsStore {
public:
    // The user's settings of the program.
    TQtSettingsStore();
    // Settings in an explicit file, in the same format.
    explicit TQtSettingsStore(const QString& fileName);
    ~TQtSettingsStore() override;

    QString FileName() const;

    bool KeyExists() override;
    bool Writable() override;
    bool ReadInteger(std::string_view group, std::string_view name, int32_t& value) override;
    bool ReadText(std::string_view group, std::string_view name, std::string& value) override;
    bool ReadBinary(std::string_view group, std::string_view name, TStoreBytes& value) override;
    void WriteInteger(std::string_view group, std::string_view name, int32_t value) override;
    void WriteText(std::string_view group, std::string_view name, std::string_view value) override;
    void WriteBinary(std::string_view group, std::string_view name,
                     const TStoreBytes& value) override;
    std::vector<std::string> Groups() override;
    void DeleteGroup(std::string_view group) override;
    bool DeleteAll() override;
    bool Commit() override;

private:
    std::unique_ptr<QSettings> settings_;
};

} // namespace quorbel
