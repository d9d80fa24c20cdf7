// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run whose URL check asks a loopback server that answers some pages late or not at all, with its own program
// folder for error.log.
#include "base/ProgramFolder.h"
#include "support/RunFixture.h"
#include "support/SlowServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace veldrin::test {

class SlowServerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("no_proxy", "*", 1);
        if (!TSlowServer::Available()) GTEST_SKIP() << TSlowServer::Missing();
        server = std::make_unique<TSlowServer>(0.0);
        f.Project.SetDomainURL(server->Url("/"));
        f.Project.SetCheckURL(true);
        SetProgramFolder(programFolder.Folder());
    }
    void TearDown() override { SetProgramFolder(savedProgramFolder); }
    std::string ErrorLog() const { return ReadAll(programFolder.Path() / "error.log"); }

    std::unique_ptr<TSlowServer> server;
    TRunFixture f;
    TTempDir programFolder;
    std::string savedProgramFolder = ProgramFolder();
};

} // namespace veldrin::test
