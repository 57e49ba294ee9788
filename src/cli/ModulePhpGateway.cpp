/*
 * Gives the calculation a PHP gateway from a module loaded at the first call that needs it. Every
 * call except the post is sent to the main thread through host_.OnMain. There Opened loads the
 * module once, checks its version and opens its gateway. failed_ keeps a load failure, so later
 * calls report the same reason without loading again. The destructor closes the module on the main
 * thread.
 */
#include "ModulePhpGateway.h"

#include "calc/Errors.h"
#include "database/FormDBAdmin.h"
#include "platform/Modules.h"

namespace quorbel {

TModulePhpGateway::~TModulePhpGateway() {
    // Only a module that passed the version check is closed.
    if (module_ != nullptr) host_.OnMain([this] { module_->Close(); });
}

bool TModulePhpGateway::Opened(std::string& problem) {
    // Loading is tried only while there is neither a gateway nor a recorded failure; an Open that
    // returns null leaves both unset, so the next call tries again.
    if (gateway_ == nullptr && failed_.empty()) {
        using TEntry = const TPhpGatewayModule* (*)();
        const auto entry = reinterpret_cast<TEntry>(
            ModuleEntry("libquorbel-php.so", PhpGatewayEntry, "PHP", failed_));
        const TPhpGatewayModule* module = entry != nullptr ? entry() : nullptr;
        // A module of another version is never kept in module_ or opened.
        if (module != nullptr && module->Version == TPhpGatewayModule::CurrentVersion) {
            module_ = module;
            gateway_ = module->Open(Message);
        } else if (entry != nullptr) {
            failed_ = "the PHP module is of another version of this program";
        }
    }
    if (gateway_ == nullptr) problem = failed_;
    return gateway_ != nullptr;
}

bool TModulePhpGateway::OnGateway(const std::function<bool(IPhpGateway&)>& fn,
                                  std::string& problem) {
    bool ok = false;
    // Short-circuit: fn never runs when no gateway could be opened.
    host_.OnMain([&] { ok = Opened(problem) && fn(*gateway_); });
    return ok;
}

// The record is read here, on the module's settings store, as the gateway reads it.
bool TModulePhpGateway::PhpRecord(TConnectionForm& record) {
    std::string problem;
    const bool found = OnGateway(
        [&](IPhpGateway&) {
            // The gateway argument is unused; the record comes from the module's settings store,
            // and a null store counts as not found.
            ISettingsStore* store = module_->Settings();
            return store && TConnectionStore(*store).Load(std::string(PhpConnectionName), record);
        },
        problem);
    // Only a failed load fills problem; a record that is simply absent returns false without
    // setting an error.
    if (!problem.empty()) Errors().SetErrorTextKeep("Runtime error < " + problem + " >");
    return found;
}

bool TModulePhpGateway::WriteScript(const std::string& folder, const std::string& file,
                                    std::string_view text, std::string& problem) {
    return OnGateway([&](IPhpGateway& g) { return g.WriteScript(folder, file, text, problem); },
                     problem);
}

bool TModulePhpGateway::StartServer(const TPhpSettings& settings, std::string& problem) {
    return OnGateway([&](IPhpGateway& g) { return g.StartServer(settings, problem); }, problem);
}

// The post runs on the calling thread, as the gateway's own does.
bool TModulePhpGateway::Post(const std::string& url, const std::string& body, std::string& answer,
                             std::string& problem) {
    // The empty function only makes sure the gateway is opened on the main thread; the post itself
    // then runs on the calculation thread.
    return OnGateway([](IPhpGateway&) { return true; }, problem) &&
           gateway_->Post(url, body, answer, problem);
}

void TModulePhpGateway::ShowMessage(const std::string& text) {
    std::string problem;
    // When no gateway is available, the text goes to Message on the main thread instead, if
    // Message is set.
    if (!OnGateway(
            [&](IPhpGateway& g) {
                g.ShowMessage(text);
                return true;
            },
            problem) &&
        Message)
        host_.OnMain([&] { Message(text); });
}

} // namespace quorbel
