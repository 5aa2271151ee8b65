// Process start to the main window's first paint (all eleven pages), and the peak memory of
// that start. The program is started offscreen and ends itself after its first paint.
// links: toolbox_platform
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

std::string program_path() {
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "run" / "墨舟编程助手").string();
}

void BM_StartToFirstPaint(benchmark::State& state) {
    std::string program = program_path();
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("build the program first (target toolbox_app)");
        return;
    }
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TOOLBOX_QUIT_AFTER_FIRST_PAINT=1"};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    long peak_kb = 0;
    for (auto _ : state) {
        char* argv[] = {program.data(), nullptr};
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start the program");
            return;
        }
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        peak_kb = std::max(peak_kb, ru.ru_maxrss);
    }
    state.counters["peak_MiB"] = double(peak_kb) / 1024.0;
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
