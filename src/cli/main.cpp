// quorbel-calc: the headless calculator. Reads a page in the page text form (or a worksheet
// file), calculates it as the window's Enter panel does (errors reported, the Long Term retry
// applies) on the same calculation thread host, and prints the page with its results in the
// page text form, then the status line; or writes the calculated page as a worksheet file,
// with its boxes. The display, input and menu statements talk on standard output and standard
// input; Ctrl+C is the cancel button.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "ConsoleHost.h"
#include "ModulePhpGateway.h"
#include "display/Format.h"
#include "documents/FileIO.h"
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
    "reports an error, 2 the input cannot be read or the output not written,\n"
    "3 the program itself failed (an internal error; please report it). The first Ctrl+C\n"
    "cancels the calculation, also while it waits for input; a second one ends the program.\n";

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

// What goes to standard output. On a terminal, control characters other than tab and line
// end are written visibly ("\x1B", and "\u009B" for the C1 controls of UTF-8 text), so that a
// program's display text cannot move the cursor, retitle the window or reprogram keys.
class TConsoleOut {
public:
    TConsoleOut() : terminal_(::isatty(STDOUT_FILENO) == 1) {}
    void Write(std::string_view text) const {
        if (terminal_)
            std::cout << VisibleControls(text);
        else
            std::cout << text;
    }

    static std::string VisibleControls(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        char buf[8];
        for (size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7F && c != 0xC2)) {
                out += char(c);
                continue;
            }
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
                std::snprintf(buf, sizeof buf, "\\u%04X", next);
                out += buf;
                ++i;
            } else if (c == 0xC2) {
                out += char(c);
            } else {
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            }
        }
        return out;
    }

private:
    bool terminal_;
};

// Lines of standard input for the input and menu statements. Waiting polls, so that Ctrl+C
// cancels a statement that waits for an answer as it cancels any other.
class TConsoleIn {
public:
    // A line without its line end; false at the end of the input and on a user break.
    bool ReadLine(std::string& line) {
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos || ended_ || buffer_.size() >= MaxLine) {
                if (end == std::string::npos && buffer_.empty()) return false;
                const size_t take = std::min({end, buffer_.size(), MaxLine});
                line = buffer_.substr(0, take);
                buffer_.erase(0, std::min(take + 1, buffer_.size()));
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            if (ProgramState().BreakRequested.load()) return false;
            pollfd in{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&in, 1, 50);
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            char buf[4096];
            const ssize_t n = ready < 0 ? -1 : ::read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) {
                ended_ = true;
                continue;
            }
            buffer_.append(buf, size_t(n));
        }
    }

private:
    // An answer longer than this is taken in pieces.
    static constexpr size_t MaxLine = 64 * 1024;
    std::string buffer_;
    bool ended_ = false;
};

// The dialogs of the display, input and menu statements on the console.
TCalcDialogs ConsoleDialogs(const TConsoleOut& out, TConsoleIn& in) {
    TCalcDialogs d;
    d.Display = [&out](const std::string& text) {
        out.Write(text + '\n');
        std::cout << std::flush;
    };
    // An empty line takes the preset answer, as OK on the unchanged dialog does; the end of
    // the input cancels.
    d.Input = [&out, &in](const std::string& prompt, const std::string& preset,
                          std::string& answer) {
        out.Write(prompt + (preset.empty() ? "" : " [" + preset + "]") + ": ");
        std::cout << std::flush;
        std::string line;
        if (!in.ReadLine(line)) return false;
        answer = line.empty() ? preset : line;
        return true;
    };
    d.Menu = [&out, &in](const std::string& title, const std::vector<std::string>& captions) {
        out.Write(title + '\n');
        for (size_t i = 0; i < captions.size(); ++i)
            out.Write("  " + std::to_string(i + 1) + ' ' + captions[i] + '\n');
        std::cout << "? " << std::flush;
        std::string line;
        int n = 0;
        if (!in.ReadLine(line) || !ReadCount(line, 1, int(captions.size()), n)) return -1;
        return n - 1;
    };
    return d;
}

// The first Ctrl+C is the cancel button; the handler then gives way to the default action,
// so a second one ends the program whatever it is doing.
extern "C" void OnInterrupt(int) {
    ProgramState().BreakRequested.store(true);
}

void CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for input wakes up to see the break.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
}

void ReportReadProblem(const std::string& input, const TReadProblem& problem) {
    std::cerr << "quorbel-calc: " << input << ": " << problem.Text() << '\n';
}

// Reads the input into the session: a worksheet file whole, anything else as a page text.
// Only regular files and standard input are read, and no more than a worksheet can hold.
bool ReadInput(const std::string& input, TWorksheetSession& session) {
    if (input != "-" && IsWorksheetFileName(input)) {
        std::string problem;
        if (session.OpenWorksheet(input, problem)) return true;
        std::cerr << "quorbel-calc: " << input << ": " << problem << '\n';
        return false;
    }
    TBytes bytes;
    TReadProblem problem;
    const TFileRead read = input == "-"
                               ? ReadWholeStream(STDIN_FILENO, bytes, MaxInputBytes, &problem)
                               : ReadWholeFile(input, bytes, MaxInputBytes, &problem);
    if (read == TFileRead::Missing) {
        std::cerr << "quorbel-calc: cannot open " << input << '\n';
        return false;
    }
    if (read != TFileRead::Ok) {
        ReportReadProblem(input, problem);
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    TPageTextError error;
    if (session.OpenPageText(text, input, error)) return true;
    if (error.Line == 0)
        std::cerr << "quorbel-calc: " << input << ": " << error.Message << '\n';
    else
        std::cerr << input << ':' << error.Line << ':' << error.Column << ": " << error.Message
                  << '\n';
    return false;
}

// A failure of the program itself, never one of the calculation: its own exit status.
constexpr int ExitProgramFault = 3;

[[noreturn]] void ProgramFault(const char* what) {
    std::cerr << "quorbel-calc: internal error: " << what << '\n';
    std::cerr.flush();
    std::_Exit(ExitProgramFault);
}

} // namespace

// A sanitizer's report ends the program with the status of a program fault, not with the 1
// that says the calculation reported an error.
extern "C" const char* __asan_default_options() {
    return "exitcode=3";
}
extern "C" const char* __ubsan_default_options() {
    return "exitcode=3:print_stacktrace=1";
}

static int RunCalc(int argc, char** argv) {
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
    TPrintFeedback feedback;
    TConsoleHost host;
    TConsoleOut out;
    TConsoleIn in;
    host.Dialogs = ConsoleDialogs(out, in);
    InstallResultFormatter(ValueState());
    TWorksheetSession session(feedback, host);
    // Nothing here can undo: the opened page needs no snapshot.
    session.UndoHistory = false;
    // Functions of PHP pages reach the server of the user's "PHP" connection through the PHP
    // module, loaded at the first call (and with it Qt); a server started for them is stopped,
    // and its scripts deleted, when the gateway goes.
    TModulePhpGateway php(host);
    php.Message = [](const std::string& text) { std::cerr << text << '\n'; };
    session.SetPhpGateway(&php);
    if (!ReadInput(options.Input, session)) return 2;
    session.ApplySettings(options.Settings);
    if (options.Dump) {
        std::string dump;
        const bool read = session.Dump(*options.Dump, dump);
        if (read)
            out.Write(dump);
        else
            std::cerr << dump;
        return read ? 0 : 1;
    }

    CatchInterrupt();
    session.Calculate(true);
    host.Wait();

    const TCalculationOutcome& outcome = session.Outcome();
    std::string status = outcome.StatusText;
    if (!status.empty() && status.back() == '\r') status.pop_back();
    if (!options.Output.empty() && IsWorksheetFileName(options.Output)) {
        if (!session.WriteWorksheet(options.Output)) {
            std::cerr << "quorbel-calc: cannot write " << options.Output << ": "
                      << session.WriteProblem() << '\n';
            return 2;
        }
        out.Write(status + '\n');
        return outcome.Error ? 1 : 0;
    }
    const std::string result = session.PageText();
    if (options.Output.empty()) {
        out.Write(result);
    } else if (std::string why; !ReplaceFileAtomically(
                   options.Output,
                   TByteView(reinterpret_cast<const uint8_t*>(result.data()), result.size()),
                   KeepMode, &why)) {
        std::cerr << "quorbel-calc: cannot write " << options.Output << ": " << why << '\n';
        return 2;
    }
    out.Write(status + '\n');
    return outcome.Error ? 1 : 0;
}

int main(int argc, char** argv) {
    // Whatever escapes, on this thread or another, is the program's failure.
    std::set_terminate([] {
        const std::exception_ptr e = std::current_exception();
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            ProgramFault(x.what());
        } catch (...) {
        }
        ProgramFault("terminated");
    });
    try {
        return RunCalc(argc, argv);
    } catch (const std::bad_alloc&) {
        ProgramFault("out of memory");
    } catch (const std::exception& e) {
        ProgramFault(e.what());
    }
}
