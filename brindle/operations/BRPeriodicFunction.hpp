#pragma once
// A silent stereo source that calls its handler once every given number of seconds for as long as
// the engine pulls it. Connecting it to the final mixer keeps it pulled.
#include <functional>
#include <memory>

#include "brindle/internals/BRNode.hpp"

class BRPeriodicFunction : public BRNode {
public:
    BRPeriodicFunction(double every, std::function<void()> handler);
    static std::shared_ptr<BRPeriodicFunction> create(double every, std::function<void()> handler) {
        return std::make_shared<BRPeriodicFunction>(every, std::move(handler));
    }
    double interval() const { return interval_; }

private:
    double interval_;
    std::function<void()> handler_;
};
