// The fixtures most end-to-end tests start from: a fresh copy of the program for each test,
// and its measuring window once that is visible, and its panel.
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

// The same, with the control panel and its two controls once the panel is visible.
class ProgramWithPanelTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure()) return;
        panel = wait_for_window(program.pid(), "TForm2");
        ASSERT_NE(panel, nullptr) << "no visible control panel";
        label = FindWindowExA(panel, nullptr, "Static", nullptr);
        slider = FindWindowExA(panel, nullptr, "msctls_trackbar32", nullptr);
        ASSERT_NE(label, nullptr) << "the panel has no text control";
        ASSERT_NE(slider, nullptr) << "the panel has no trackbar";
    }

    HWND panel = nullptr, label = nullptr, slider = nullptr;
};

}  // namespace orv::e2e
