// Replays a fuzz target's seed corpus and regression inputs as a plain test, so that every build
// runs them without clang or libFuzzer. A broken invariant ends the process, naming the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tarvolin::fuzz {
namespace {

std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Replay, SeedsAndRegressions) {
    int replayed = 0;
    for (const char* folder : {TARVOLIN_FUZZ_SEEDS, TARVOLIN_FUZZ_REGRESSIONS}) {
        for (const std::filesystem::path& file : InputsIn(folder)) {
            const std::string bytes = Contents(file);
            SetInputName(file.string());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    SetInputName("");
    EXPECT_GT(replayed, 0) << "no inputs in " << TARVOLIN_FUZZ_SEEDS;
}

}  // namespace
}  // namespace tarvolin::fuzz
