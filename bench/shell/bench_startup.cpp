// Program start to the ingredient tree shown, as a user waits for it: the
// program (bench_startup_program: `almanor` with a hook that ends it when the
// ingredient tree first paints) started afresh for every measurement, with a
// fresh settings file, on the data directory of four times a user's size,
// encrypted (the default pass phrase) and plain side by side. Each start is
// cold for the program: a new process derives every key it needs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "../scaled_data.h"

extern char** environ;

namespace {

constexpr int kScale = 4;

std::filesystem::path scratch() {
    static const std::filesystem::path path =
        almanor::bench::freshTempDirectory("almanor-bench-startup");
    return path;
}

// The key derivations the last encrypted start reported.
long long encryptedDerivations = -1;

// Starts the program on `directory` and waits until it says the tree is
// shown; the seconds that took. Stops the benchmark when it did not.
double startOnce(const std::filesystem::path& directory, long long& derivations) {
    static int run = 0;
    const auto folder = scratch() / ("run-" + std::to_string(++run));
    std::filesystem::create_directories(folder / "locks");
    const std::string program = ALMANOR_STARTUP_PROGRAM;
    const std::string dataDirectory = directory.string();
    const std::string settingsFile = (folder / "settings.ini").string();
    const std::string lockFolder = (folder / "locks").string();
    std::vector<char*> arguments{
        const_cast<char*>(program.c_str()), const_cast<char*>(dataDirectory.c_str()),
        const_cast<char*>(settingsFile.c_str()), const_cast<char*>(lockFolder.c_str()), nullptr};
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // What the program writes to its error output is shown only when it fails.
    const std::string errors = (folder / "errors.txt").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string said;
    char buffer[256];
    while (said.find('\n') == std::string::npos) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(got));
    }
    const auto shown = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (said.rfind("shown ", 0) != 0) {
        std::fprintf(stderr, "the program did not show the ingredient tree (it said \"%s\")\n",
                     said.c_str());
        std::ifstream in(errors);
        std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        std::exit(1);
    }
    std::filesystem::remove_all(folder);
    derivations = std::atoll(said.c_str() + 6);
    return std::chrono::duration<double>(shown - started).count();
}

void startUp(benchmark::State& state, bool encrypted) {
    const auto scaled = almanor::bench::scaledDirectory(kScale, encrypted);
    long long derivations = 0;
    for (auto _ : state) {
        state.SetIterationTime(startOnce(scaled.directory, derivations));
    }
    if (encrypted) {
        encryptedDerivations = derivations;
    }
}

void BM_StartUpEncrypted(benchmark::State& state) {
    startUp(state, true);
}
BENCHMARK(BM_StartUpEncrypted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15);

void BM_StartUpPlain(benchmark::State& state) {
    startUp(state, false);
}
BENCHMARK(BM_StartUpPlain)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Both directories exist before anything is timed.
    (void)almanor::bench::scaledDirectory(kScale, true);
    (void)almanor::bench::scaledDirectory(kScale, false);
    benchmark::Initialize(&argc, argv);
    almanor::bench::MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
    const auto encrypted = reporter.times.find("BM_StartUpEncrypted");
    const auto plain = reporter.times.find("BM_StartUpPlain");
    if (encrypted == reporter.times.end() || plain == reporter.times.end() || plain->second <= 0) {
        return 0;
    }
    std::printf(
        "\nstart-up to the ingredient tree shown (scale %d), encrypted: %.1f ms; plain:"
        " %.1f ms\n",
        kScale, encrypted->second, plain->second);
    std::printf("start-up encrypted / plain: %.2f (goal <= 1.3)\n",
                encrypted->second / plain->second);
    std::printf("key derivations at start-up: %lld (goal 1)\n", encryptedDerivations);
    return 0;
}
