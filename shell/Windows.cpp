/*
 * Keeps every window object in one lazily made registry: registered factories build a window on
 * its first Window call, and the start window is made on its own first use.
 */
#include "shell/Windows.h"

#include "shell/frmStart.h"

#include <map>

namespace tolvik {
namespace {

struct Registry {
    std::map<WindowId, WindowFactory> factories;
    std::map<WindowId, std::unique_ptr<platform::forms::Form>> windows;
    std::unique_ptr<frmStart> start;
};

Registry& Windows() {
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterWindow(WindowId id, WindowFactory factory) { Windows().factories[id] = std::move(factory); }

platform::forms::Form* Window(WindowId id) {
    Registry& registry = Windows();
    // For an unregistered id this leaves an empty slot, so a factory registered later is still
    // used on the next call.
    auto& window = registry.windows[id];
    if (!window) {
        auto factory = registry.factories.find(id);
        if (factory == registry.factories.end()) return nullptr;
        window = factory->second();
    }
    return window.get();
}

frmStart& StartWindow() {
    auto& start = Windows().start;
    if (!start) start = std::make_unique<frmStart>();
    return *start;
}

void ShowStartWindow() { StartWindow().Show(); }

void DestroyWindows() {
    Registry& registry = Windows();
    registry.windows.clear();
    registry.start.reset();
    registry.factories.clear();
}

}  // namespace tolvik
