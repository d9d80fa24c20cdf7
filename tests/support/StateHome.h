// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Points the program's state folder ($XDG_STATE_HOME/veldrin/) at a temporary folder for one test and
// puts the variable back afterwards.
#include "support/TempDir.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace veldrin::test {

class TStateHome {
public:
    TStateHome() {
        if (const char* old = std::getenv("XDG_STATE_HOME")) FOld = old;
        ::setenv("XDG_STATE_HOME", FHome.Path().string().c_str(), 1);
    }
    ~TStateHome() {
        if (FOld)
            ::setenv("XDG_STATE_HOME", FOld->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    TStateHome(const TStateHome&) = delete;
    TStateHome& operator=(const TStateHome&) = delete;

    // Where the program keeps its state while the object lives.
    std::filesystem::path Folder() const { return FHome.Path() / "veldrin"; }

private:
    TTempDir FHome;
    std::optional<std::string> FOld;
};

} // namespace veldrin::test
