#pragma once
// Network tests await real replies, so the program needs one application
// object (and with it an event loop). Including this header registers it.
//
// A suite whose tests show widgets points `makeApplication` at its own maker
// during static initialisation: the application object must exist once, and
// made as a QCoreApplication it would take the main thread's event loop
// without the window system's events.

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace lumo::test {

// Makes the suite's application object, which then lives to the end of the program.
using ApplicationMaker = void (*)(int& argc, char** argv);
inline ApplicationMaker makeApplication = nullptr;

class EventLoopEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QCoreApplication::instance()) return;
        if (makeApplication)
            makeApplication(m_argc, m_argv);
        else
            m_app = std::make_unique<QCoreApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[10] = "lumo_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

inline const ::testing::Environment* const kEventLoopEnvironment =
    ::testing::AddGlobalTestEnvironment(new EventLoopEnvironment);

}  // namespace lumo::test
