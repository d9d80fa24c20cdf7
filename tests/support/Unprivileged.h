// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tests of refused file access mean nothing under root, who may read and write everything. ctest
// starts their programs through support/run-unprivileged, which drops root's rights.
#include <gtest/gtest.h>
#include <unistd.h>

#define VELDRIN_REQUIRE_UNPRIVILEGED()                                                              \
    ASSERT_NE(::geteuid(), 0u) << "needs a user without root's rights: run it through ctest, which " \
                                  "starts it with tests/support/run-unprivileged"
