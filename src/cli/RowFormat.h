#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tarvolin::cli {

// How rows go to standard output: one line each, UTF-8.
enum class RowFormat { Csv, Tsv, Jsonl };

std::optional<RowFormat> RowFormatNamed(std::string_view name);

using RowFields = std::array<std::string_view, 7>;

// The header line (with its line end); empty for JSON lines, whose objects name their fields.
std::string HeaderLine(RowFormat format);
// One row as a line, with its line end.
std::string RowLine(RowFormat format, const RowFields& fields);

}  // namespace tarvolin::cli
