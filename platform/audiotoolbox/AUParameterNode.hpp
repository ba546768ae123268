#pragma once
// The common base of parameters, groups and trees: identifier, key path, name, the implementor's
// hooks and the observers of other parties. A hook set on a node serves every parameter below it
// that has none of its own (the nearest one wins). Observers on a node hear every parameter below
// it; they are called on the thread that sets the value, and the originator of a change is not
// told of its own change. Hooks are read while values are set, so install them before the
// parameters are used from another thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audiotoolbox/CoreAudioTypes.hpp"
#include "platform/audiotoolbox/ObserverList.hpp"

class AUParameter;
class AUParameterGroup;

using AUParameterObserverToken = std::uint64_t;
using AUParameterObserver = std::function<void(AUParameterAddress address, AUValue value)>;
using AUImplementorValueObserver = std::function<void(AUParameter* param, AUValue value)>;
using AUImplementorValueProvider = std::function<AUValue(AUParameter* param)>;
using AUImplementorStringFromValueCallback = std::function<std::string(AUParameter* param, const AUValue* value)>;
using AUImplementorValueFromStringCallback = std::function<AUValue(AUParameter* param, const std::string& string)>;

enum class AUParameterAutomationEventType : std::uint32_t { Value = 0, Touch = 1, Release = 2 };

class AUParameterNode {
public:
    virtual ~AUParameterNode();
    AUParameterNode(const AUParameterNode&) = delete;
    AUParameterNode& operator=(const AUParameterNode&) = delete;

    const std::string& identifier() const { return identifier_; }
    const std::string& displayName() const { return displayName_; }
    // Identifiers of the groups above (the tree excluded) and this node's, joined by ".".
    std::string keyPath() const;
    AUParameterGroup* parentNode() const { return parent_; }

    const AUImplementorValueObserver& implementorValueObserver() const { return valueObserver_; }
    void setImplementorValueObserver(AUImplementorValueObserver b) { valueObserver_ = std::move(b); }
    const AUImplementorValueProvider& implementorValueProvider() const { return valueProvider_; }
    void setImplementorValueProvider(AUImplementorValueProvider b) { valueProvider_ = std::move(b); }
    const AUImplementorStringFromValueCallback& implementorStringFromValueCallback() const { return stringFromValue_; }
    void setImplementorStringFromValueCallback(AUImplementorStringFromValueCallback b) { stringFromValue_ = std::move(b); }
    const AUImplementorValueFromStringCallback& implementorValueFromStringCallback() const { return valueFromString_; }
    void setImplementorValueFromStringCallback(AUImplementorValueFromStringCallback b) { valueFromString_ = std::move(b); }

    AUParameterObserverToken tokenByAddingParameterObserver(AUParameterObserver observer);
    // After it returns the observer is not called again.
    void removeParameterObserver(AUParameterObserverToken token);

protected:
    AUParameterNode(std::string identifier, std::string displayName);
    friend class AUParameterGroup;
    friend class AUParameter;

    // The nearest hook on this node or above.
    template <class F>
    const F* findHook(F AUParameterNode::*member) const {
        for (const AUParameterNode* n = this; n; n = n->parentBase())
            if (n->*member) return &(n->*member);
        return nullptr;
    }
    // The parent as a node; defined where the group is complete, which clang needs in the template.
    const AUParameterNode* parentBase() const;

    std::string identifier_;
    std::string displayName_;
    AUParameterGroup* parent_ = nullptr;
    AUImplementorValueObserver valueObserver_;
    AUImplementorValueProvider valueProvider_;
    AUImplementorStringFromValueCallback stringFromValue_;
    AUImplementorValueFromStringCallback valueFromString_;
    ObserverList<AUParameterObserver> observers_;
};
