#include "crawl/RunEvents.h"

#include <map>
#include <mutex>

namespace tarvolin {

namespace {

struct Listeners {
    std::mutex mutex;
    std::map<int, RunListener> byId;
    int last = 0;
};

Listeners& TheListeners() {
    static auto* listeners = new Listeners();  // runs may end while the program exits
    return *listeners;
}

}  // namespace

int AddRunListener(RunListener listener) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    listeners.byId.emplace(++listeners.last, std::move(listener));
    return listeners.last;
}

void RemoveRunListener(int id) {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);
    listeners.byId.erase(id);
}

void TellRunChanged() {
    Listeners& listeners = TheListeners();
    std::lock_guard lock(listeners.mutex);  // a listener only posts, so holding it is short
    for (const auto& [id, listener] : listeners.byId)
        listener();
}

}  // namespace tarvolin
