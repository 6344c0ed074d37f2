#pragma once
// One pass of mutated inputs through one parser. A parser's refusal (its typed exception, or
// false from an entry that reports failure so) is a clean error; anything else that escapes
// is a fault, and so is an input that runs longer than the watchdog allows. The input of a
// fault is written beside the program, so that it can become a fixture.
#include "Mutator.h"
#include "StructureMutator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

enum class Outcome { Clean, Success };

struct Driver {
    const char* name;
    std::vector<Bytes> (*seeds)();
    // Feeds the bytes through the parser's public entry; catches the parser's own exceptions
    // and answers Clean for them.
    Outcome (*feed)(const Bytes& input);
    // For a structure-aware driver: the fields of a seed's structures (StructureMutator.h),
    // which its inputs are made by setting; null for the byte mutator.
    Layout (*layout)(const Bytes& seed) = nullptr;
};

struct PassResult {
    std::uint64_t inputs = 0;
    std::uint64_t clean = 0;
    std::uint64_t successes = 0;
    // An escaped exception of another kind, or an allocation past the bound for the input's
    // size; a real crash ends the process.
    std::uint64_t crashes = 0;
    std::uint64_t hangs = 0;    // only reported by the watchdog, which ends the process
    double slowestMs = 0;
    std::uint64_t slowestIndex = 0;
    // The largest single allocation one input made, and that input.
    std::size_t largestAllocation = 0;
    std::uint64_t largestIndex = 0;
    std::vector<std::string> faults;
};

// count inputs from step first on; seed picks the sequence.
PassResult runPass(const Driver& driver, std::uint64_t seed, std::uint64_t first, std::uint64_t count);

// "name inputs clean successes crashes hangs slowestMs largestBytes" for the long-pass table.
std::string tableRow(const Driver& driver, const PassResult& result);

// A file of the shared test data below its folder ("libcdio/joliet.iso"); empty when absent.
Bytes testData(const std::string& relative);
// A file of the source tree ("tests/tavu/data/utf8-sample.txt").
Bytes sourceFile(const std::string& relative);

} // namespace fuzz
