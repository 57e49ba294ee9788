#pragma once
// Where the settings table and the database connections live between runs: one program key of
// named values (integers, texts, binary blocks) and, below it, one group of values per database
// connection. The window keeps it in the platform's settings storage; tests use the memory store.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorbel {

using TStoreBytes = std::vector<uint8_t>;

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    // Something is stored under the program key. When nothing is, the settings come from the
    // settings file instead.
    virtual bool KeyExists() = 0;
    // The program key can be opened or created for writing.
    virtual bool Writable() = 0;

    // The group "" is the program key itself, any other name a connection group. A read fails
    // (and leaves value alone) when the value is missing or holds another kind of value.
    virtual bool ReadInteger(std::string_view group, std::string_view name, int32_t& value) = 0;
    virtual bool ReadText(std::string_view group, std::string_view name, std::string& value) = 0;
    virtual bool ReadBinary(std::string_view group, std::string_view name, TStoreBytes& value) = 0;

    virtual void WriteInteger(std::string_view group, std::string_view name, int32_t value) = 0;
    virtual void WriteText(std::string_view group, std::string_view name,
                           std::string_view value) = 0;
    virtual void WriteBinary(std::string_view group, std::string_view name,
                             const TStoreBytes& value) = 0;

    // The connection groups, by name.
    virtual std::vector<std::string> Groups() = 0;
    virtual void DeleteGroup(std::string_view group) = 0;
    // Removes the program key with everything below it; false when the storage refused.
    virtual bool DeleteAll() = 0;
    // Makes the writes so far lasting; false when the storage could not take them.
    virtual bool Commit() = 0;
};

// The store of the tests: values in memory, with switches that make writing fail.
class TMemorySettingsStore : public ISettingsStore {
public:
    enum class TKind : uint8_t { Integer, Text, Binary };
    struct TValue {
        TKind Kind = TKind::Integer;
        int32_t Integer = 0;
        std::string Text;
        TStoreBytes Binary;
    };
    using TGroup = std::map<std::string, TValue, std::less<>>;

    bool RefuseWrites = false; // the key cannot be opened for writing
    bool FailCommit = false;   // the key opens, but the writes do not last
    bool FailDelete = false;

    bool KeyExists() override { return !groups_.empty(); }
    bool Writable() override { return !RefuseWrites; }

    bool ReadInteger(std::string_view group, std::string_view name, int32_t& value) override {
        const TValue* v = Find(group, name, TKind::Integer);
        if (v) value = v->Integer;
        return v != nullptr;
    }
    bool ReadText(std::string_view group, std::string_view name, std::string& value) override {
        const TValue* v = Find(group, name, TKind::Text);
        if (v) value = v->Text;
        return v != nullptr;
    }
    bool ReadBinary(std::string_view group, std::string_view name, TStoreBytes& value) override {
        const TValue* v = Find(group, name, TKind::Binary);
        if (v) value = v->Binary;
        return v != nullptr;
    }

    void WriteInteger(std::string_view group, std::string_view name, int32_t value) override {
        TValue v;
        v.Integer = value;
        Put(group, name, std::move(v));
    }
    void WriteText(std::string_view group, std::string_view name, std::string_view value) override {
        TValue v;
        v.Kind = TKind::Text;
        v.Text = value;
        Put(group, name, std::move(v));
    }
    void WriteBinary(std::string_view group, std::string_view name,
                     const TStoreBytes& value) override {
        TValue v;
        v.Kind = TKind::Binary;
        v.Binary = value;
        Put(group, name, std::move(v));
    }

    std::vector<std::string> Groups() override {
        std::vector<std::string> names;
        for (const auto& [name, values] : groups_)
            if (!name.empty()) names.push_back(name);
        return names;
    }
    void DeleteGroup(std::string_view group) override {
        if (RefuseWrites || group.empty()) return;
        if (auto it = groups_.find(group); it != groups_.end()) groups_.erase(it);
    }
    bool DeleteAll() override {
        if (RefuseWrites || FailDelete) return false;
        groups_.clear();
        return true;
    }
    bool Commit() override { return !RefuseWrites && !FailCommit; }

    // For tests that look at what was stored and how.
    const TValue* Find(std::string_view group, std::string_view name) const {
        auto g = groups_.find(group);
        if (g == groups_.end()) return nullptr;
        auto v = g->second.find(name);
        return v == g->second.end() ? nullptr : &v->second;
    }
    size_t ValueCount(std::string_view group) const {
        auto g = groups_.find(group);
        return g == groups_.end() ? 0 : g->second.size();
    }

private:
    const TValue* Find(std::string_view group, std::string_view name, TKind kind) const {
        const TValue* v = Find(group, name);
        return v && v->Kind == kind ? v : nullptr;
    }
    void Put(std::string_view group, std::string_view name, TValue v) {
        if (RefuseWrites) return;
        auto g = groups_.find(group);
        if (g == groups_.end()) g = groups_.emplace(std::string(group), TGroup{}).first;
        g->second.insert_or_assign(std::string(name), std::move(v));
    }

    std::map<std::string, TGroup, std::less<>> groups_;
};

} // namespace quorbel
