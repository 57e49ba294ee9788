// quorbel-calc: the headless calculator. Reads a page in the page text form and prints it
// back in the same form, followed by the status line.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "worksheet/Edit.h"
#include "worksheet/PageText.h"

namespace {

constexpr const char* Usage =
    "usage: quorbel-calc FILE [--out FILE]\n"
    "  FILE          a page in the page text form\n"
    "  --out FILE    write the page to FILE instead of standard output\n"
    "  --help        this text\n"
    "exit status: 0 ready, 1 the calculation reports an error, 2 the input cannot be read\n";

class TPrintFeedback final : public quorbel::IFeedback {
public:
    void Beep() override {}
    void Message(const std::string& text) override { std::cerr << text << '\n'; }
    void CellsChanged(int, int, int, int) override {}
};

} // namespace

int main(int argc, char** argv) {
    std::string input, output;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (arg == "--out") {
            if (++i >= argc) {
                std::cerr << "quorbel-calc: --out needs a file name\n" << Usage;
                return 2;
            }
            output = argv[i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::cerr << "quorbel-calc: unknown option " << arg << '\n' << Usage;
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::cerr << "quorbel-calc: only one input file\n" << Usage;
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << Usage;
        return 2;
    }

    std::ostringstream text;
    if (input == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::cerr << "quorbel-calc: cannot open " << input << '\n';
            return 2;
        }
        text << in.rdbuf();
    }

    TPrintFeedback feedback;
    auto page = std::make_unique<quorbel::TEditText>(feedback);
    quorbel::TPageExtras extras;
    quorbel::TPageTextError error;
    if (!quorbel::ReadPageText(text.str(), *page, &extras, &error)) {
        std::cerr << input << ':' << error.Line << ':' << error.Column << ": " << error.Message
                  << '\n';
        return 2;
    }

    std::string result = quorbel::WritePageText(*page, &extras);
    if (output.empty()) {
        std::cout << result << "  ready\n";
        return 0;
    }
    // Write beside the target and rename, so a failed write never destroys the old file.
    std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << result;
        if (!out.flush()) {
            std::cerr << "quorbel-calc: cannot write " << output << '\n';
            std::remove(temp.c_str());
            return 2;
        }
    }
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::cerr << "quorbel-calc: cannot write " << output << '\n';
        std::remove(temp.c_str());
        return 2;
    }
    std::cout << "  ready\n";
    return 0;
}
