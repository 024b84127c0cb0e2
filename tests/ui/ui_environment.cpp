// Widgets need one QApplication for the whole suite, framed as the program
// frames it (Vazirmatn, Persian, right to left).

#include "ui/app_frame.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: tearing Qt down after the tests crashes in the platform plugin.
        auto* app = new QApplication(m_argc, m_argv);
        lumo::prepareApplication(*app);
    }

private:
    int m_argc = 1;
    char m_name[9] = "ui_tests";
    char* m_argv[2] = {m_name, nullptr};
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace
