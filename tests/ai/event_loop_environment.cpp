// The network tests await real replies: one application object (and so an
// event loop) serves the whole program.

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class EventLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[9] = "net_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new EventLoopEnvironment);

}  // namespace
