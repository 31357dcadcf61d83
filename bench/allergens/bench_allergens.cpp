// The automatic marking of a declaration: rebuildstring over a 2,000-character
// text with a 500-word table, against a naive marking that scans the text
// once for every word of the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "allergens/core/bolding.h"

using namespace almanor::allergens;

namespace {

// Times two ways of marking the same generated text and prints their ratio. A single fixture,
// built on first use, holds the words both as a plain list for the naive scan and as a table for
// rebuildstring, so the two sides work from the same entries. The program first requires equal
// results from both, which also builds the fixture before any timing starts. The reporter then
// gathers the times in seconds, from which the closing summary is computed.
struct Fixture {
    std::vector<std::string> words;  // the table's words, lower case
    WordTable table;
    std::string text;
};

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        // The fixed seed and the plain remainders of engine output give the same words and text at
        // every run.
        std::mt19937 engine(42);
        auto letters = [&](std::size_t n) {
            std::string w;
            for (std::size_t i = 0; i < n; ++i) {
                w += static_cast<char>('a' + engine() % 26);
            }
            return w;
        };
        while (f.words.size() < 500) {
            std::string w = letters(4 + engine() % 7);
            // A word the table refuses is left out of the list as well, so both keep the same
            // entries and the loop draws another.
            if (f.table.add(w, WordAction::Bold, "")) {
                f.words.push_back(w);
            }
        }
        // One word in five is an allergen, some capitalised or plural.
        while (f.text.size() < 2000) {
            std::string w;
            if (engine() % 5 == 0) {
                w = f.words[engine() % f.words.size()];
                if (engine() % 3 == 0) {
                    w[0] = static_cast<char>(w[0] - 'a' + 'A');
                }
                if (engine() % 4 == 0) {
                    w += 's';
                }
            } else {
                w = letters(3 + engine() % 8);
            }
            f.text += w;
            static const char* const breaks[] = {" ", ", ", " (", ") ", ". "};
            f.text += breaks[engine() % 5];
        }
        // The last word or break may overshoot 2,000 characters. After the cut the final character
        // is forced to a letter, so the text ends inside a word and both markings must handle a
        // word with no break after it.
        f.text.resize(2000);
        f.text.back() = 'x';
        return f;
    }();
    return made;
}

// Marks the text by going over it once for every word of the table, as a
// marking without a keyed lookup would.
std::string naiveMarking(const std::string& text, const std::vector<std::string>& words) {
    // Offsets found in the lower-case copy are applied to the original text, so lowering must not
    // change its length.
    const std::string lower = lowerCase(text);
    std::vector<char> bold(text.size(), 0);  // 1 at the start of a word to mark
    std::vector<std::size_t> lengths(text.size(), 0);
    for (const std::string& w : words) {
        std::size_t start = 0;
        // The index goes one past the end, so that the last word is closed too; the size test
        // comes first to keep that step from reading a character.
        for (std::size_t i = 0; i <= lower.size(); ++i) {
            if (i < lower.size() && !isBreak(lower[i])) {
                continue;
            }
            const std::size_t length = i - start;
            if (length > 0) {
                const std::string_view word(lower.data() + start, length);
                // Besides an exact match, one trailing s counts: for the entry "milk", "milks" has
                // 4 + 1 characters and matches, "milky" does not.
                if (word == w || (word.size() == w.size() + 1 && word.back() == 's' &&
                                  word.substr(0, w.size()) == w)) {
                    bold[start] = 1;
                    lengths[start] = length;
                }
            }
            start = i + 1;
        }
    }
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        // A marked word has a length above zero, so the index moves on. Copying from the original
        // text keeps its capitals.
        if (bold[i]) {
            out += '^';
            out.append(text, i, lengths[i]);
            out += '^';
            i += lengths[i];
        } else {
            out += text[i++];
        }
    }
    return out;
}

void BM_Rebuildstring(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(rebuildstring(f.text, f.table));
    }
}
BENCHMARK(BM_Rebuildstring);

void BM_NaiveScan(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(naiveMarking(f.text, f.words));
    }
}
BENCHMARK(BM_NaiveScan);

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // The adjusted time is in the run's own unit: 1,500 ns divided by 1e9 gives
                // 0.0000015 s.
                const double seconds =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                const auto [it, added] = times.try_emplace(run.run_name.function_name, seconds);
                if (!added && seconds < it->second) {
                    it->second = seconds;
                }
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Both markings agree on the fixture.
    const Fixture& f = fixture();
    if (rebuildstring(f.text, f.table) != naiveMarking(f.text, f.words)) {
        std::fprintf(stderr, "the two markings differ\n");
        return 1;
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark left out by a filter has no entry; the lookup then yields 0 and the summary is
    // skipped, which also avoids a division by zero.
    const double fast = reporter.times["BM_Rebuildstring"];
    const double naive = reporter.times["BM_NaiveScan"];
    if (fast > 0 && naive > 0) {
        std::printf("\nrebuildstring: %.1f µs per text; naive per-word scan: %.1f µs; ratio %.1f\n",
                    fast * 1e6, naive * 1e6, naive / fast);
        std::printf(
            "(2,000-character declaration, 500-word table; goal: under 200 µs and faster "
            "than the naive scan)\n");
    }
    return 0;
}
