// The fixture most end-to-end tests start from: a fresh copy of the program for each test,
// and its measuring window once that is visible.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "driver/options.h"
#include "driver/process.h"
#include "driver/windows.h"

namespace orv::e2e {

class ProgramTest : public testing::Test {
protected:
    // A subclass that sets up more calls this first and stops on HasFatalFailure().
    void SetUp() override {
        form = wait_for_window(program.pid(), "TForm1");
        ASSERT_NE(form, nullptr) << "no visible measuring window (TForm1)";
    }

    Program program{options().program};
    HWND form = nullptr;
};

}  // namespace orv::e2e
