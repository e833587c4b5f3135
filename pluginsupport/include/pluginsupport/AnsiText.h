// Texts written as single-byte "ANSI" text are Windows-1252 on disk and UTF-8 inside the
// program.
#pragma once

#include <string>
#include <string_view>

// Converts UTF-8 text to Windows-1252 bytes. A character that Windows-1252 cannot hold, or a
// byte sequence that is not valid UTF-8, becomes one "?".
std::string Utf8ToWindows1252(std::string_view utf8);

// True when Windows-1252 holds every character of `utf8` (it converts without a "?" put in).
bool FitsWindows1252(std::string_view utf8);

// Converts Windows-1252 bytes to UTF-8. The five bytes Windows-1252 leaves undefined become
// U+FFFD.
std::string Windows1252ToUtf8(std::string_view cp1252);
