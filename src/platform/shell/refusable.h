#pragma once

namespace tolva::platform::shell {

// A quit or close request that a handler may refuse.
class Refusable {
public:
    void refuse() { refused_ = true; }
    bool refused() const { return refused_; }

private:
    bool refused_ = false;
};

}  // namespace tolva::platform::shell
