#pragma once
// The PHP gateway of quorbel-calc: the quorbel-php module's, loaded at the first PHP call. The
// gateway lives on the main thread, so every call but the post goes there through the host.

#include <functional>
#include <string>

#include "ConsoleHost.h"
#include "pages/PhpCall.h"
#include "platform/PhpGatewayModule.h"

namespace quorbel {

class TModulePhpGateway final : public IPhpGateway {
public:
    explicit TModulePhpGateway(TConsoleHost& host) : host_(host) {}
    // Stops a server started and deletes the scripts written, on the main thread.
    ~TModulePhpGateway() override;
    TModulePhpGateway(const TModulePhpGateway&) = delete;
    TModulePhpGateway& operator=(const TModulePhpGateway&) = delete;

    // A module that cannot be loaded is the error of the call that needed it.
    bool PhpRecord(TConnectionForm& record) override;
    bool WriteScript(const std::string& folder, const std::string& file, std::string_view text,
                     std::string& problem) override;
    bool StartServer(const TPhpSettings& settings, std::string& problem) override;
    bool Post(const std::string& url, const std::string& body, std::string& answer,
              std::string& problem) override;
    void ShowMessage(const std::string& text) override;

    // Runs on the main thread.
    std::function<void(const std::string& text)> Message;

private:
    // On the main thread: the module's gateway, opened at the first call; false with the
    // reason in problem.
    bool Opened(std::string& problem);
    // Runs fn with the opened gateway on the main thread; false with the reason when there is
    // none.
    bool OnGateway(const std::function<bool(IPhpGateway&)>& fn, std::string& problem);

    TConsoleHost& host_;
    const TPhpGatewayModule* module_ = nullptr;
    IPhpGateway* gateway_ = nullptr;
    std::string failed_;
};

} // namespace quorbel
