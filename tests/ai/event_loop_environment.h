#pragma once
// Network tests await real replies, so the program needs one application
// object (and with it an event loop). Including this header registers it.

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace lumo::test {

class EventLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QCoreApplication::instance()) m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[9] = "net_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

inline const ::testing::Environment* const kEventLoopEnvironment =
    ::testing::AddGlobalTestEnvironment(new EventLoopEnvironment);

}  // namespace lumo::test
