// The independent ccTalk frame parser of the tests (the npm package @serialport/parser-cctalk,
// run with Node from FRAME_SPLITTER_DIR): captured traffic split into frames.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness/run_program.h"

namespace node_frames {

using Bytes = std::vector<std::uint8_t>;

inline bool OnPath(const std::string& program) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');) {
        if (access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// True when Node and the parser package are there (scripts/node-deps.sh installs it).
inline bool ParserInstalled(const std::string& splitterDir) {
    return std::filesystem::exists(std::filesystem::path(splitterDir) /
                                   "node_modules/@serialport/parser-cctalk");
}

// `stream` split by the parser; `file` is a scratch file for it.
inline std::vector<Bytes> SplitWithNode(const std::string& splitterDir, const Bytes& stream,
                                        const std::filesystem::path& file) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()),
               static_cast<std::streamsize>(stream.size()));
    const auto text = devsim::RunProgram({"node", splitterDir + "/split_frames.js", file.string()});
    EXPECT_TRUE(text.has_value()) << "node failed on " << file;
    std::vector<Bytes> frames;
    std::istringstream lines(text.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream values(line);
        Bytes frame;
        for (unsigned v; values >> v;) {
            frame.push_back(static_cast<std::uint8_t>(v));
        }
        frames.push_back(frame);
    }
    return frames;
}

inline unsigned SumModulo256(const Bytes& frame) {
    unsigned sum = 0;
    for (auto b : frame) {
        sum += b;
    }
    return sum % 256;
}

} // namespace node_frames
