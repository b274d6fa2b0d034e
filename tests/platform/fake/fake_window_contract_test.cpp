// The window contract (tests/platform/contract) against the fake platform's windows.

#include "platform/contract/window_contract.h"
#include "platform/fake/fake_platform.h"

namespace orvane::contract {
namespace {

class FakeBackend : public Backend {
public:
    Outcome<std::unique_ptr<NativeWindow>> create(const WindowLayout& layout, WindowEventSink& events) override {
        auto created = platform_.createWindow(layout, events);
        if (created) (void)created.value()->show();
        return created;
    }
    bool hasUser() const override { return true; }
    void click(NativeWindow& window, std::string_view control) override {
        static_cast<FakeWindow&>(window).click(control);
    }
    // The fake's user chooses the item at once; the arrow keys' steps are a toolkit's.
    void pick(NativeWindow& window, std::string_view control, int index) override {
        static_cast<FakeWindow&>(window).pick(control, index);
    }
    std::optional<PixelRect> place(NativeWindow&, std::string_view) override { return std::nullopt; }

private:
    FakePlatform platform_;
};

}  // namespace

std::unique_ptr<Backend> makeContractBackend() { return std::make_unique<FakeBackend>(); }

}  // namespace orvane::contract
