// quorbel-calc: the headless calculator. Reads a page in the page text form (or a worksheet
// file), calculates it as the window's Enter panel does (errors reported, the Long Term retry
// applies) on the same calculation thread host, and prints the page with its results in the
// page text form, then the status line; or writes the calculated page as a worksheet file,
// with its boxes. The display, input and menu statements talk on standard output and standard
// input; Ctrl+C is the cancel button.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QCoreApplication>

#include "display/Format.h"
#include "documents/FileIO.h"
#include "platform/CalcHost.h"
#include "platform/PhpServer.h"
#include "platform/SettingsStore.h"
#include "session/Session.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace {

using namespace quorbel;

constexpr const char* Usage =
    "usage: quorbel-calc FILE [options]\n"
    "  FILE                    a page in the page text form (\"-\": standard input), or a\n"
    "                          worksheet file (.qbc)\n"
    "  --out FILE              write the calculated page to FILE instead of standard output;\n"
    "                          a .qbc or .qbr name writes a worksheet file (page, settings,\n"
    "                          program pages and boxes)\n"
    "  --high-precision on|off high-precision numbers\n"
    "  --hex on|off            results in hexadecimal\n"
    "  --deg, --rad            angles in degrees or radians\n"
    "  --fix N, --flt N        N places after the point, or N significant digits\n"
    "  --exp on|off            exponents in multiples of three\n"
    "  --long-term on|off      names of several letters\n"
    "  --column-space N        blanks (2 or more) that separate formulas on a row\n"
    "  --dump FORM             print how the page is read instead of calculating it: tokens\n"
    "                          (the token stream), blocks (formula blocks and reading order),\n"
    "                          symbols (the symbol lists with their code) or code (the\n"
    "                          compiled formulas)\n"
    "  --help                  this text\n"
    "The options override the settings of the file. Exit status: 0 ready, 1 the calculation\n"
    "reports an error, 2 the input cannot be read.\n";

struct TOptions {
    std::string Input;
    std::string Output;
    std::optional<TSessionDump> Dump;
    TCalcSettings Settings;
    bool Help = false;
};

bool ReadDumpForm(const std::string& name, std::optional<TSessionDump>& form) {
    static const std::pair<const char*, TSessionDump> forms[] = {
        {"tokens", TSessionDump::Tokens},
        {"blocks", TSessionDump::Blocks},
        {"symbols", TSessionDump::Symbols},
        {"code", TSessionDump::Code},
    };
    for (const auto& [text, f] : forms)
        if (name == text) {
            form = f;
            return true;
        }
    return false;
}

// False with the reason in problem.
bool ParseArguments(int argc, char** argv, TOptions& o, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        auto onOff = [&](std::optional<bool>& setting) {
            std::string v;
            bool on = false;
            if (!value(v)) return false;
            if (!ReadSwitch(v, on)) {
                problem = arg + " takes on or off";
                return false;
            }
            setting = on;
            return true;
        };
        auto count = [&](std::optional<int>& setting, int lo, int hi) {
            std::string v;
            int n = 0;
            if (!value(v)) return false;
            if (!ReadCount(v, lo, hi, n)) {
                problem = arg + " takes a number from " + std::to_string(lo) + " to " +
                          std::to_string(hi);
                return false;
            }
            setting = n;
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            o.Help = true;
        } else if (arg == "--dump") {
            std::string form;
            ok = value(form);
            if (ok && !ReadDumpForm(form, o.Dump)) {
                problem = "--dump takes tokens, blocks, symbols or code";
                return false;
            }
        } else if (arg == "--out") {
            ok = value(o.Output);
        } else if (arg == "--high-precision") {
            ok = onOff(o.Settings.HighPrecision);
        } else if (arg == "--hex") {
            ok = onOff(o.Settings.Hex);
        } else if (arg == "--deg" || arg == "--rad") {
            o.Settings.Radians = arg == "--rad";
        } else if (arg == "--fix" || arg == "--flt") {
            o.Settings.Fix = arg == "--fix";
            ok = count(o.Settings.Places, 0, 255);
        } else if (arg == "--exp") {
            ok = onOff(o.Settings.Engineering);
        } else if (arg == "--long-term") {
            ok = onOff(o.Settings.LongTerm);
        } else if (arg == "--column-space") {
            ok = count(o.Settings.ColumnSpace, 2, 255);
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + arg;
            return false;
        } else if (o.Input.empty()) {
            o.Input = arg;
        } else {
            problem = "only one input file";
            return false;
        }
        if (!ok) return false;
    }
    if (o.Input.empty() && !o.Help) {
        problem = "no input file";
        return false;
    }
    return true;
}

class TPrintFeedback final : public IFeedback {
public:
    void Beep() override {}
    void Message(const std::string& text) override { std::cerr << text << '\n'; }
    void CellsChanged(int, int, int, int) override {}
};

// A line of standard input without its line end; false at the end of the input.
bool ReadLine(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The dialogs of the display, input and menu statements on the console.
TCalcDialogs ConsoleDialogs() {
    TCalcDialogs d;
    d.Display = [](const std::string& text) { std::cout << text << std::endl; };
    // An empty line takes the preset answer, as OK on the unchanged dialog does; the end of
    // the input cancels.
    d.Input = [](const std::string& prompt, const std::string& preset, std::string& answer) {
        std::cout << prompt << (preset.empty() ? "" : " [" + preset + "]") << ": " << std::flush;
        std::string line;
        if (!ReadLine(line)) return false;
        answer = line.empty() ? preset : line;
        return true;
    };
    d.Menu = [](const std::string& title, const std::vector<std::string>& captions) {
        std::cout << title << '\n';
        for (size_t i = 0; i < captions.size(); ++i)
            std::cout << "  " << i + 1 << ' ' << captions[i] << '\n';
        std::cout << "? " << std::flush;
        std::string line;
        int n = 0;
        if (!ReadLine(line) || !ReadCount(line, 1, int(captions.size()), n)) return -1;
        return n - 1;
    };
    return d;
}

extern "C" void OnInterrupt(int) {
    ProgramState().BreakRequested.store(true);
}

// Reads the input into the session: a worksheet file whole, anything else as a page text.
bool ReadInput(const std::string& input, TWorksheetSession& session) {
    if (input != "-" && IsWorksheetFileName(input)) {
        std::string problem;
        if (session.OpenWorksheet(input, problem)) return true;
        std::cerr << "quorbel-calc: " << input << ": " << problem << '\n';
        return false;
    }
    std::ostringstream text;
    if (input == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::cerr << "quorbel-calc: cannot open " << input << '\n';
            return false;
        }
        text << in.rdbuf();
    }
    TPageTextError error;
    if (session.OpenPageText(text.str(), input, error)) return true;
    if (error.Line == 0)
        std::cerr << "quorbel-calc: " << input << ": " << error.Message << '\n';
    else
        std::cerr << input << ':' << error.Line << ':' << error.Column << ": " << error.Message
                  << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    std::string problem;
    if (!ParseArguments(argc, argv, options, problem)) {
        std::cerr << "quorbel-calc: " << problem << '\n' << Usage;
        return 2;
    }
    if (options.Help) {
        std::cout << Usage;
        return 0;
    }
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    TPrintFeedback feedback;
    TCalcHost host;
    host.Dialogs = ConsoleDialogs();
    // No window waits for its turn here: idle priority would only keep the user waiting.
    host.Priority = QThread::NormalPriority;
    InstallResultFormatter(ValueState());
    TWorksheetSession session(feedback, host);
    // Functions of PHP pages reach the server of the user's "PHP" connection; a server started
    // for them is stopped, and its scripts deleted, when the gateway goes.
    TQtSettingsStore store;
    TPhpGateway php(&store);
    php.Message = [](const std::string& text) { std::cerr << text << '\n'; };
    session.Driver().Php = &php;
    if (!ReadInput(options.Input, session)) return 2;
    session.ApplySettings(options.Settings);
    if (options.Dump) {
        std::string dump;
        const bool read = session.Dump(*options.Dump, dump);
        (read ? std::cout : std::cerr) << dump;
        return read ? 0 : 1;
    }

    TCalcDriver& driver = session.Driver();
    bool ended = false;
    driver.Finished = [&](const TCalculationOutcome&) {
        ended = true;
        app.quit();
    };
    std::signal(SIGINT, OnInterrupt);
    session.Calculate(true);
    if (!ended) app.exec();

    const TCalculationOutcome& outcome = driver.Outcome();
    std::string status = outcome.StatusText;
    if (!status.empty() && status.back() == '\r') status.pop_back();
    if (!options.Output.empty() && IsWorksheetFileName(options.Output)) {
        if (!session.WriteWorksheet(options.Output)) {
            std::cerr << "quorbel-calc: cannot write " << options.Output << '\n';
            return 2;
        }
        std::cout << status << '\n';
        return outcome.Error ? 1 : 0;
    }
    const std::string result = session.PageText();
    if (options.Output.empty()) {
        std::cout << result;
    } else if (!ReplaceFileAtomically(
                   options.Output,
                   TByteView(reinterpret_cast<const uint8_t*>(result.data()), result.size()))) {
        std::cerr << "quorbel-calc: cannot write " << options.Output << '\n';
        return 2;
    }
    std::cout << status << '\n';
    return outcome.Error ? 1 : 0;
}
