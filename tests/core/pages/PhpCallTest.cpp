// Functions of PHP pages called by formulas: the connection's settings, the paths and the URL,
// the posted form, what an answer means, and whole calculations against a stand-in gateway.

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "calc/Errors.h"
#include "pages/DataSheet.h"
#include "pages/PhpCall.h"
#include "session/Session.h"
#include "values/Simple.h"

namespace quorbel {
namespace {

std::unique_ptr<TSimple> Real(double x) {
    auto v = std::make_unique<TSimple>();
    v->SetReal(x);
    return v;
}

// The items are moved in, leaving the caller's unique_ptrs empty. Kind is set afterwards so that
// the value reads as a field.
std::unique_ptr<TSimple> Field(std::vector<std::unique_ptr<TSimple>> items) {
    auto v = std::make_unique<TSimple>();
    for (auto& item : items)
        v->Items.push_back(std::move(item));
    v->Kind = nkField;
    return v;
}

TEST(PhpSettings, EntriesFromOptionsThenExtensions) {
    TConnectionForm record;
    record.Server = "127.0.0.1";
    record.Port = "8000";
    record.Options = "autostart=1;";
    record.Extentions = "ROOT=C:\\PHP\\;DOCS=www;AUTOSTART=0";
    const TPhpSettings s = PhpSettingsOf(record);
    // Options are read before Extentions, so AUTOSTART=1 in Options wins over the later
    // AUTOSTART=0. Keys match without regard to case, as "autostart=1" shows.
    EXPECT_TRUE(s.AutoStart) << "the options come first";
    // Backslashes become forward slashes and the trailing separator is dropped. Docs gets a slash
    // at both ends, so "www" becomes "/www/".
    EXPECT_EQ(s.Root, "C:/PHP");
    EXPECT_EQ(s.Docs, "/www/");
    // The key is looked up without regard to case, and only whole keys match, so ROOTS does not
    // answer for ROOT.
    EXPECT_EQ(PhpEntry("X=1;ROOT=/srv/php", "root"), "/srv/php");
    EXPECT_EQ(PhpEntry("ROOTS=1", "ROOT"), "");
}

TEST(PhpSettings, TempFolderStaysInsideRoot) {
    TPhpSettings s;
    std::string folder;
    EXPECT_FALSE(PhpTempFolder(s, folder)) << "no ROOT";
    s.Root = "/srv/php";
    s.Docs = "/";
    ASSERT_TRUE(PhpTempFolder(s, folder));
    // The folder is Root followed by Docs and the fixed temp subfolder, with one slash between
    // each.
    EXPECT_EQ(folder, "/srv/php/quorbel-temp/");
    s.Docs = "/site/../../etc/";
    // A Docs path whose ".." steps climb out of Root is refused.
    EXPECT_FALSE(PhpTempFolder(s, folder));
}

TEST(PhpSettings, ScriptUrlIsEncoded) {
    TPhpSettings s{"127.0.0.1", "8000", "/my docs/", "/srv", true};
    std::string url;
    ASSERT_TRUE(PhpScriptUrl(s, "calc", url));
    // The space in Docs is percent-encoded as %20, and the port follows the host after a colon.
    EXPECT_EQ(url, "http://127.0.0.1:8000/my%20docs/quorbel-temp/calc.php");
    s.Port.clear();
    s.Docs = "/";
    ASSERT_TRUE(PhpScriptUrl(s, "calc", url));
    // An empty port drops the colon altogether.
    EXPECT_EQ(url, "http://127.0.0.1/quorbel-temp/calc.php");
    s.Server = "::1";
    ASSERT_TRUE(PhpScriptUrl(s, "calc", url));
    // An IPv6 host is wrapped in brackets.
    EXPECT_EQ(url, "http://[::1]/quorbel-temp/calc.php");
    // Hosts carrying path, query or user parts are refused, and so is an empty host.
    for (const char* bad : {"evil.com/x?", "a@b", ""}) {
        s.Server = bad;
        EXPECT_FALSE(PhpScriptUrl(s, "calc", url)) << bad;
    }
    s.Server = "localhost";
    s.Port = "80; rm";
    // A port with characters other than digits is refused.
    EXPECT_FALSE(PhpScriptUrl(s, "calc", url));
}

// Only localhost, ::1 and full four-part 127 addresses count as loopback. Three or five parts, or
// any other first part, do not.
TEST(PhpSettings, OnlyLoopbackAddresses) {
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    for (const char* host : {"0.0.0.0", "10.0.0.1", "127.0.0", "127.0.0.1.5", "128.0.0.1", ""})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(PhpRequest, LinesOfNumbersAndFields) {
    auto one = Real(1);
    auto two = Real(2);
    // The first line names the function. Each argument becomes argN, counting from 1, and a number
    // is written with an exponent, as in 1e00.
    EXPECT_EQ(PhpRequestLines("add", {one.get(), two.get()}),
              (std::vector<std::string>{"func=add", "&arg1=1e00", "&arg2=2e00"}));

    std::vector<std::unique_ptr<TSimple>> items;
    items.push_back(Real(1));
    items.push_back(Real(2));
    auto text = std::make_unique<TSimple>();
    text->SetText("skipped");
    // A text element in a field is left out, so the number elements keep indexes 0 and 1.
    items.push_back(std::move(text));
    auto field = Field(std::move(items));
    EXPECT_EQ(PhpRequestLines("sum", {field.get()}),
              (std::vector<std::string>{"func=sum", "arg1[0]=1e00", "arg1[1]=2e00"}));

    std::vector<std::unique_ptr<TSimple>> rows;
    std::vector<std::unique_ptr<TSimple>> row;
    row.push_back(Real(-0.5));
    row.push_back(Real(3));
    rows.push_back(Field(std::move(row)));
    auto matrix = Field(std::move(rows));
    // Nested fields give one bracket index per level, row first, so arg1[0][1] is the second
    // element of the first row.
    EXPECT_EQ(PhpRequestLines("m", {matrix.get()}),
              (std::vector<std::string>{"func=m", "arg1[0][0]=-5e-01", "arg1[0][1]=3e00"}));
}

TEST(PhpRequest, NumberTextsAndFormBody) {
    const std::pair<double, const char*> cases[] = {
        {1, "1e00"}, {1234.5, "1.2345e03"}, {-2e-300, "-2e-300"}, {1.0 / 0.0, "0"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(PhpNumberText(*Real(x)), text) << x;
    TSimple word;
    word.SetText("abc");
    EXPECT_EQ(PhpNumberText(word), "0");
    // Lines are joined with an & added only before lines that lack one, and the brackets are
    // percent-encoded as %5B and %5D.
    EXPECT_EQ(PhpFormBody({"func=add", "&arg1=1e00", "arg2[0][1]=-5e-01"}),
              "func=add&arg1=1e00&arg2%5B0%5D%5B1%5D=-5e-01");
}

TEST(PhpAnswer, WhatTheEchoMeans) {
    using K = TPhpAnswer::TKind;
    struct TCase {
        const char* Text;
        bool Ok;
        K Kind;
        const char* Value; // DumpValue of the result, or the error message
        int Line;
    };
    const TCase cases[] = {
        {"42", true, K::Value, "", 0},
        {"hello", true, K::Value, "", 0},
        {"1,2;3,4", true, K::Field, "", 0},
        {"", false, K::Empty, "", 0},
        {" \n", false, K::Empty, "", 0},
        {"<br />\n<b>Parse error</b>:  syntax error in <b>/srv/calc.php</b> on line <b>7</b><br />",
         false, K::Error, "Parse error:  syntax error in /srv/calc.php on line 7", 7},
        {"Warning: Division by zero", false, K::Error, "Warning: Division by zero", 0},
        {"Array", false, K::ArrayError, "", 0},
    };
    // A number or a plain word is a Value, and a grid of commas and semicolons is a Field. A blank
    // answer is Empty and fails. HTML error text has its tags stripped, and its line number is
    // taken from it. The bare word Array is an ArrayError.
    for (const TCase& c : cases) {
        TErrorsScope errors;
        TPhpAnswer answer;
        TSimple value;
        EXPECT_EQ(ReadPhpAnswer(c.Text, answer, value), c.Ok) << c.Text;
        EXPECT_EQ(answer.Kind, c.Kind) << c.Text;
        if (c.Kind == K::Error) {
            EXPECT_EQ(answer.Message, c.Value);
        }
        EXPECT_EQ(answer.Line, c.Line) << c.Text;
    }
    TPhpAnswer answer;
    TSimple value;
    ASSERT_TRUE(ReadPhpAnswer("42", answer, value));
    EXPECT_TRUE(value.Has(nkReal));
    EXPECT_EQ(value.AsReal(), 42);
    ASSERT_TRUE(ReadPhpAnswer("1,2;3,4", answer, value));
    ASSERT_EQ(value.Count(), 2);
    ASSERT_EQ(value.Element(1)->Count(), 2);
    EXPECT_EQ(value.Element(1)->Element(0)->AsReal(), 3);
    TErrorsScope errors;
    // A minus sign in a grid answer fails with ErrDataSheetSymbol, the same bad-character error a
    // data sheet gives.
    EXPECT_FALSE(ReadPhpAnswer("1,-2", answer, value));
    EXPECT_EQ(errors.Get().Pending().Code, ErrDataSheetSymbol);
}

// ---- whole calculations ------------------------------------------------------------------

// The platform's part, answered from the test.
class TFakeGateway final : public IPhpGateway {
public:
    // The gateway answers from its public fields and records what each call received, so a test
    // sets Record or Answer first and checks Written, Script, Url, Body and Starts afterwards.
    // Clearing HasRecord makes PhpRecord fail, which the session reports as no PHP connection.
    bool PhpRecord(TConnectionForm& record) override {
        if (!HasRecord) return false;
        record = Record;
        return true;
    }
    bool WriteScript(const std::string& folder, const std::string& file, std::string_view text,
                     std::string&) override {
        // Written joins folder and file into the full path of the script.
        Written = folder + file;
        Script = std::string(text);
        return true;
    }
    // Each call is counted, so a test can check that the server was started.
    bool StartServer(const TPhpSettings&, std::string&) override {
        ++Starts;
        return true;
    }
    bool Post(const std::string& url, const std::string& body, std::string& answer,
              std::string&) override {
        Url = url;
        Body = body;
        answer = Answer;
        return true;
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }

    bool HasRecord = true;
    TConnectionForm Record = [] {
        TConnectionForm r;
        r.Name = "PHP";
        r.Server = "127.0.0.1";
        r.Port = "8000";
        r.Options = "AUTOSTART=1";
        r.Extentions = "ROOT=/srv/php/;";
        return r;
    }();
    std::string Answer = "8";
    std::string Written, Script, Url, Body;
    int Starts = 0;
    std::vector<std::string> Messages;
};

// The state scopes and Feedback and Host are declared before Session, so they are built before it
// and destroyed after it.
struct TPhpRun {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    test::TCountingFeedback Feedback;
    TSyncCalcHost Host;
    TWorksheetSession Session{Feedback, Host};
    TFakeGateway Gateway;

    // The result formatter is installed and the gateway is handed over before any page is opened
    // or calculated.
    TPhpRun() {
        InstallResultFormatter(ValueScope.State());
        Session.SetPhpGateway(&Gateway);
    }

    // The status line after calculating page.
    std::string Calculate(std::string_view page) {
        TPageTextError error;
        // The status line is still returned when opening fails, after the failed expectation has
        // been reported.
        EXPECT_TRUE(Session.OpenPageText(page, "page.txt", error)) << error.Message;
        Session.Calculate(true);
        return Session.Outcome().StatusText;
    }
};

// The trailing = after the formula makes the calculation write its value back into the page, which
// the first test checks as "=8".
constexpr std::string_view AddPage = "x=calc.twice(4)=\n"
                                     "@@ settings\nLong Term = on\n@@ php calc\n"
                                     "<?php echo 2 * $_POST['arg1']; ?>\n";

TEST(PhpCalculation, AFormulaGetsTheScriptsValue) {
    TPhpRun run;
    EXPECT_EQ(run.Calculate(AddPage), "  ready");
    EXPECT_EQ(run.Session.PageText().substr(0, 18), "x=calc.twice(4)=8\n");
    EXPECT_EQ(run.Gateway.Written, "/srv/php/quorbel-temp/calc.php");
    EXPECT_EQ(run.Gateway.Script, "<?php echo 2 * $_POST['arg1']; ?>\r\n");
    EXPECT_EQ(run.Gateway.Url, "http://127.0.0.1:8000/quorbel-temp/calc.php");
    EXPECT_EQ(run.Gateway.Body, "func=twice&arg1=4e00");
    // AUTOSTART=1 in the record's Options makes the session start the server at least once.
    EXPECT_GE(run.Gateway.Starts, 1);
}

TEST(PhpCalculation, AFieldArgumentAndAFieldAnswer) {
    TPhpRun run;
    run.Gateway.Answer = "1,2;3,4";
    EXPECT_EQ(
        run.Calculate("v=[5,6]\ny=calc.f(v)\n@@ settings\nLong Term = on\n@@ php calc\n<?php ?>\n"),
        "  ready");
    // The field argument is posted element by element, with the brackets of each index encoded.
    // The field answer 1,2;3,4 leaves the status ready.
    EXPECT_EQ(run.Gateway.Body, "func=f&arg1%5B0%5D=5e00&arg1%5B1%5D=6e00");
}

TEST(PhpCalculation, MissingConnectionAndSettings) {
    struct TCase {
        const char* What;
        std::function<void(TFakeGateway&)> Change;
        const char* Status;
    };
    // Each case changes one thing in an otherwise working setup, and every status line ends with
    // CR.
    const TCase cases[] = {
        {"no record", [](TFakeGateway& g) { g.HasRecord = false; },
         "Error : No PHP-connection found\r"},
        {"no ROOT", [](TFakeGateway& g) { g.Record.Extentions.clear(); },
         "Error : Can not start PHP-Server, root directory missing\r"},
        {"no server", [](TFakeGateway& g) { g.Record.Server.clear(); },
         "Error : Can not start PHP-Server, server ip-address missing\r"},
        {"no port", [](TFakeGateway& g) { g.Record.Port.clear(); },
         "Error : Can not start PHP-Server, server port missing\r"},
        {"an array", [](TFakeGateway& g) { g.Answer = "Array"; },
         "Error : PHP error in moduel calc, echo statement contains an array\r"},
    };
    for (const TCase& c : cases) {
        TPhpRun run;
        c.Change(run.Gateway);
        EXPECT_EQ(run.Calculate(AddPage), c.Status) << c.What;
    }
}

TEST(PhpCalculation, AScriptErrorMarksItsLine) {
    TPhpRun run;
    run.Gateway.Answer = "<br />\n<b>Parse error</b>: syntax error, unexpected end of file in "
                         "<b>/srv/php/quorbel-temp/calc.php</b> on line <b>7</b><br />\n";
    const std::string status =
        run.Calculate("x=calc.twice(4)=\n@@ settings\nLong Term = on\n@@ php "
                      "calc\n<?php\n\n\n\n\nfunction f() {\n  $x = \n?>\n");
    EXPECT_EQ(status, "Error in calc(7): Parse error: syntax error, unexpected end of file in "
                      "/srv/php/quorbel-temp/calc.php on line 7\r");
    EXPECT_EQ(Errors().Pending().Editor->ErrorLine(), 7);
}

TEST(PhpCalculation, AnEmptyAnswerFailsTheFormula) {
    TPhpRun run;
    run.Gateway.Answer = "";
    // An empty answer fails the formula without a message of its own.
    EXPECT_EQ(run.Calculate(AddPage), "Error : Unknown error in calculation\r");
}

} // namespace
} // namespace quorbel
