#pragma once
// Golden fixture files: "### <name>" starts a case; the page text follows up to the first
// "--- <section>" line; each section runs to the next "---" or "###" line. Trailing empty lines
// of every part are dropped; lines before the first case are comments. What the sections mean
// is the test's own business.

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace quorbel::test {

struct TGoldenCase {
    std::string File;
    std::string Name;
    int Line = 0;
    std::string Page;
    std::vector<std::pair<std::string, std::string>> Expected;
};

inline void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.File << ":" << c.Line << " " << c.Name;
}

// The cases of tests/data/<folder>/<file>. A file that cannot be opened becomes one failing
// case: the list is built before any test runs.
inline std::vector<TGoldenCase> LoadGoldenFile(const std::string& folder, const std::string& file) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/" + folder + "/" + file);
    std::vector<TGoldenCase> cases;
    if (!in) {
        cases.push_back({file, "cannot open the file", 0, {}, {{"missing file", {}}}});
        return cases;
    }
    auto join = [](std::vector<std::string>& lines) {
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        lines.clear();
        return out;
    };
    std::string line;
    std::vector<std::string> part;
    std::string section; // empty: the page text
    int number = 0;
    auto flush = [&] {
        if (cases.empty()) return;
        if (section.empty())
            cases.back().Page = join(part);
        else
            cases.back().Expected.emplace_back(section, join(part));
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("### ", 0) == 0) {
            flush();
            cases.push_back({file, line.substr(4), number, {}, {}});
            section.clear();
            part.clear();
        } else if (line.rfind("--- ", 0) == 0) {
            flush();
            section = line.substr(4);
        } else if (!cases.empty()) {
            part.push_back(line);
        }
    }
    flush();
    return cases;
}

inline std::vector<TGoldenCase> LoadGoldenFiles(const std::string& folder,
                                                std::initializer_list<const char*> files) {
    std::vector<TGoldenCase> all;
    for (const char* file : files) {
        auto cases = LoadGoldenFile(folder, file);
        all.insert(all.end(), cases.begin(), cases.end());
    }
    return all;
}

} // namespace quorbel::test
