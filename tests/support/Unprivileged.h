// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests of refused file access mean nothing under root, who may read and write everything. ctest
// starts their programs through support/run-unprivileged, which drops root's rights.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef _WIN32
// File modes do not refuse access there; access lists would, but these tests set up their cases with modes.
#define VELDRIN_REQUIRE_UNPRIVILEGED() GTEST_SKIP() << "not on Windows: refused access is set up with file modes"
#else
#define VELDRIN_REQUIRE_UNPRIVILEGED()                                                              \
    ASSERT_NE(::geteuid(), 0u) << "needs a user without root's rights: run it through ctest, which " \
                                  "starts it with tests/support/run-unprivileged"
#endif
