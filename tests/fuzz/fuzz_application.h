#pragma once
// For harnesses whose coroutines run to their end in a local event loop,
// which wants an application: libFuzzer calls this once before any input.
// Included by one source file per harness.

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}
