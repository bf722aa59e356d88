#pragma once
// Screen access as a test sets it: readable or not, and asking counted
// (and, unless the test says otherwise, granted).

#include "platform/widgets/ScreenPermission.h"

namespace pictova::testing {

class FakeScreenAccess final : public ScreenAccess {
public:
    bool allowed = true;
    bool askingAllows = true;
    int asks = 0;

    bool readable() const override { return allowed; }
    void ask() override {
        ++asks;
        if (askingAllows) allowed = true;
    }
};

}  // namespace pictova::testing
