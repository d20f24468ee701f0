// Entry of the application's benchmarks: a home of their own (no settings of the user's), the QApplication the
// program makes (with shared OpenGL contexts, which the fan display and its zoom view need), and the program ended
// as at quit once the benchmarks have run.
#include "app/bench/BenchProgram.h"
#include "core/testing/TemporaryFolder.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    const CorvaneNerith::Testing::TemporaryFolder home("lumora-bench-home");
    ::chmod(home.getPath().c_str(), 0700);
    ::setenv("HOME", home.getPath().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.pathOf("config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", home.getPath().c_str(), 1);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ::benchmark::RunSpecifiedBenchmarks();
    endBenchProgram();
    ::benchmark::Shutdown();
    return 0;
}
