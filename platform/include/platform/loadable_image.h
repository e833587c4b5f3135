// Whether a shared library's file holds everything the system's loader will map from it, found
// from the file's own headers before it is loaded. The loader maps each loadable segment of the
// file and clears the end of the last page of each; when the file is shorter than its headers
// say (a copy that was interrupted, a disk that filled up during an update), that page lies
// past the end of the file and the program is killed with SIGBUS instead of the load failing.
//
// Only what this build loads is accepted: a 64-bit little-endian shared object for the
// processor the program runs on. Every field is read at its own offset and width, in the
// file's byte order, whatever the host's structures look like.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Reads exactly `count` bytes at `offset` of the file into `out`; false when they are not all
// there.
using ImageReader = std::function<bool(std::uint64_t offset, std::size_t count, std::uint8_t* out)>;

// What keeps an image from being loaded, as the user is told it.
enum class ImageFault : std::uint8_t {
    None,
    Incomplete,  // the file ends before what its headers declare: it was cut short
    NotLoadable, // no shared library of this build, or headers that contradict themselves
};

struct ImageVerdict {
    ImageFault fault = ImageFault::None;
    std::string problem; // in a few words; empty with ImageFault::None
};

// Whether the image of `fileSize` bytes read through `read` can be loaded (see below).
ImageVerdict CheckLoadableImage(std::uint64_t fileSize, const ImageReader& read);

// Why the image of `fileSize` bytes read through `read` cannot be loaded, in a few words
// ("a loadable segment ends past the end of the file"); empty when it can. The image can be
// loaded when it is an ELF shared object of this build's class, byte order and processor,
// its program header table and its section header table lie in the file, it has a loadable
// segment, and the file bytes of every segment lie in the file.
std::string LoadableImageProblem(std::uint64_t fileSize, const ImageReader& read);

} // namespace platform
