// For GoogleTest tests of Qt I/O classes without a window: one QCoreApplication for the test
// program, and a wait that runs its events until a condition holds or the time is up.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

namespace orv::test {

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until done() holds or ms have passed; returns done().
template <class Done>
bool Spin(Done done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace orv::test
