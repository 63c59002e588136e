// The command end to end on a long script: `sigma400 run` reading, checking and running a
// million MoveTo lines, beside mawk summing the same numbers from the same file. Both run as
// processes, as a user runs them, with their output thrown away.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace sigma400::bench {
namespace {

constexpr int kLines = 1000000;

// The script, written once to the temporary folder and removed when the program ends.
const std::string& MoveToScript() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string p = std::string(folder && *folder ? folder : "/tmp") +
                        "/sigma400-bench-moveto-" + std::to_string(::getpid()) + ".s4";
        std::FILE* f = std::fopen(p.c_str(), "wb");
        if (!f) return std::string();
        std::mt19937 random(400);
        for (int i = 0; i < kLines; ++i)
            std::fprintf(f, "MoveTo %u %u\n", static_cast<unsigned>(random() % 640),
                         static_cast<unsigned>(random() % 400));
        std::fclose(f);
        static std::string removed = p;
        std::atexit([] { std::remove(removed.c_str()); });
        return p;
    }();
    return path;
}

// Runs `argv` with standard output on /dev/null; the exit status, or -1.
int Spawn(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw)) return -1;
    return WEXITSTATUS(raw);
}

void RunScript(benchmark::State& state, const std::vector<std::string>& argv) {
    if (MoveToScript().empty()) {
        state.SkipWithError("cannot write the script to the temporary folder");
        return;
    }
    for (auto _ : state) {
        if (Spawn(argv) != 0) {
            state.SkipWithError((argv[0] + " failed").c_str());
            return;
        }
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(kLines) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_ScriptCommand(benchmark::State& state) {
    RunScript(state, {SIGMA400_COMMAND, "run", MoveToScript()});
}
BENCHMARK(BM_ScriptCommand)
    ->Name("Script/MoveTo1M/sigma400")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ScriptMawk(benchmark::State& state) {
    RunScript(state, {"mawk", "{s+=$2+$3} END{print s}", MoveToScript()});
}
BENCHMARK(BM_ScriptMawk)
    ->Name("Script/MoveTo1M/mawk")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sigma400::bench
