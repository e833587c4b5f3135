// The normalisation file: its data size per model class and the zero-filled block buffer.
#include "files/NrxFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv4hd {
namespace {

// Fills n bytes with the values 1..251 in a repeating cycle. No data byte is ever zero, so any
// zero in the decoded buffer past the data must come from padding.
std::vector<std::uint8_t> Bytes(std::size_t n) {
    std::vector<std::uint8_t> b(n);
    for (std::size_t i = 0; i < n; ++i) {
        b[i] = static_cast<std::uint8_t>(i % 251 + 1);
    }
    return b;
}

TEST(NrxFile, SizesPerModelClass) {
    struct Case {
        std::uint8_t modelClass;
        std::size_t size;
        bool ok;
        std::uint8_t firstBlock;
    };
    // Class 1 fails at 815 bytes and passes at 816, so the file must hold the data plus one byte
    // more. Class 4 needs 819 bytes, and class 3 refuses an empty file.
    const Case cases[] = {
        {1, 815, false, 0}, {1, 816, true, 10}, {2, 900, true, 10},
        {3, 0, false, 0},   {4, 818, false, 0}, {4, 819, true, 8},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file = Bytes(c.size);
        const auto image = DecodeNrxFile(file, c.modelClass);
        ASSERT_EQ(image.has_value(), c.ok) << int(c.modelClass) << " " << c.size;
        if (!image) {
            continue;
        }
        const std::size_t n = NrxDataSize(c.modelClass);
        EXPECT_EQ(image->firstBlock, c.firstBlock);
        // The channel type is the byte just after the data. It is not copied into the buffer,
        // which holds only the first n bytes and then zeros.
        EXPECT_EQ(image->channelType, file[n]);
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + n, image->buffer.begin()));
        for (std::size_t i = n; i < kNrxBufferSize; ++i) {
            EXPECT_EQ(image->buffer[i], 0) << i;
        }
    }
}

} // namespace
} // namespace qv4hd
