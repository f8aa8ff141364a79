#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/render/font_assets.hpp"

// Watches asynchronous loads and calls each completion once, in the first frame its request reports
// done (never inside RegistLoader). T is the concrete loader, U the request kind (anything with `done`).
// One instance per kind, on an object of its own named after it and kept across scene loads.
template <class T, class U>
class AssetAsyncLoaderBase : public engine::Component {
public:
    using Request = std::shared_ptr<U>;
    using CompletedAction = std::function<void(const Request&)>;
    struct LoaderTask {
        Request request;
        CompletedAction completedAction;
    };

    static T* Instance() {
        if (!instance()) {
            auto* obj = engine::GameObject::create(T::kObjectName);
            engine::dontDestroyOnLoad(obj);
            instance() = obj->template addComponent<T>();
        }
        return instance().get();
    }
    static bool IsInstanceNull() { return !instance(); }

    // Pending loads; localized texts wait until it is 0.
    int AsyncCount() const { return static_cast<int>(_requests.size()); }
    // Drops every pending load without calling anything.
    void Init() { _requests.clear(); }
    // Calls `completeAction` once `request` is done; a missing request or action is ignored (logged).
    void RegistLoader(Request request, CompletedAction completeAction) {
        if (!request || !completeAction) {
            engine::logError(T::kObjectName, ": a load was registered without a request or a completion");
            return;
        }
        _requests.push_back({std::move(request), std::move(completeAction)});
    }

    // One pass: completes the tasks whose request is done. Tasks registered by the callbacks wait for the
    // next pass.
    void update() override {
        if (_requests.empty()) return;
        size_t count = _requests.size();
        for (size_t i = 0; i < count; ++i)
            if (_requests[i].request->done) _flushDestroys.push_back(i);
        // Take the finished tasks out before calling them: a callback may register or Init.
        std::vector<LoaderTask> finished;
        for (auto it = _flushDestroys.rbegin(); it != _flushDestroys.rend(); ++it) {
            finished.push_back(std::move(_requests[*it]));
            _requests.erase(_requests.begin() + static_cast<long>(*it));
        }
        _flushDestroys.clear();
        for (auto it = finished.rbegin(); it != finished.rend(); ++it)
            it->completedAction(it->request);
    }

protected:
    std::vector<LoaderTask> _requests;
    std::vector<size_t> _flushDestroys;

private:
    static engine::Ref<T>& instance() {
        static engine::Ref<T> r;
        return r;
    }
};

// Loader over the content library's asynchronous template instantiations.
class ResourceAsyncLoader
    : public AssetAsyncLoaderBase<ResourceAsyncLoader, engine::content::InstantiateRequest> {
public:
    static constexpr const char* kObjectName = "ResourceAsyncLoader";
};

// Loader over the engine's font and text-style loads (the per-language fonts).
class FontAsyncLoader : public AssetAsyncLoaderBase<FontAsyncLoader, engine::AssetLoadRequest> {
public:
    static constexpr const char* kObjectName = "FontAsyncLoader";
};

// Loads still pending in both loaders; localized texts wait for 0 before their font step.
inline int PendingAsyncLoads() {
    return (ResourceAsyncLoader::IsInstanceNull() ? 0 : ResourceAsyncLoader::Instance()->AsyncCount()) +
           (FontAsyncLoader::IsInstanceNull() ? 0 : FontAsyncLoader::Instance()->AsyncCount());
}
