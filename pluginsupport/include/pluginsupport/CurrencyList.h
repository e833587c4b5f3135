// The currency list "currencies.txt" beside the plug-ins: one currency code per line, the
// 0-based line number being the currency number that readers and data keys store. The file is
// Windows-1252 text; lines may end in CR LF or LF and the last one need not end at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Every line of the file as UTF-8, without its line end (the CR of a CR LF is removed,
// nothing else is trimmed). Empty when the file cannot be read.
std::vector<std::string> ReadCurrencyList(const std::string& path);

// Line `index` of the file, or an empty text when the file cannot be read or is shorter.
std::string ReadTextLine(const std::string& path, std::size_t index);
