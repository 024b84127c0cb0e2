// Widgets need one QApplication for the whole suite, framed as the program
// frames it (Vazirmatn, Persian, right to left). It is made by the suite's one
// application environment, which the network fixtures share.

#include "ai/event_loop_environment.h"
#include "ui/shell/app_frame.h"

#include <QApplication>

namespace {

void makeWidgetApplication(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down after the tests crashes in the platform plugin.
    auto* app = new QApplication(argc, argv);
    lumo::prepareApplication(*app);
}

const bool kWidgetApplication = (lumo::test::makeApplication = &makeWidgetApplication, true);

}  // namespace
