/*
 * Turns seven fields into one line of csv, tsv or JSON Lines, and builds the matching header line.
 * HeaderLine takes the export column headers and passes them through RowLine. RowLine joins the
 * fields with CsvField, the local TsvField or JSON escaping, and ends each line with a newline.
 */
#include "cli/RowFormat.h"

#include <cstdio>

#include "export/ExportTexts.h"
#include "export/RowFile.h"
#include "export/SafeCells.h"

namespace tarvolin::cli {

namespace {

constexpr std::array<std::string_view, 7> kJsonNames = {"company", "contact", "telephone", "mobile",
                                                        "fax",     "email",   "address"};

// A tab or a line break inside a field would split it; a space keeps the columns. A field that
// begins with a quote is quoted as csv does, or quote-aware readers would run on into the next fields.
std::string TsvField(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    // Separators are replaced before SafeCell is applied.
    field = SafeCell(field);
    return field.starts_with('"') ? CsvQuoted(field) : field;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

template <class Field>
std::string Joined(const RowFields& fields, char separator, Field field) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += separator;
        // The field function formats each cell on its own; the separator goes only between cells.
        line += field(fields[i]);
    }
    return line + '\n';
}

}  // namespace

std::optional<RowFormat> RowFormatNamed(std::string_view name) {
    if (name == "csv") return RowFormat::Csv;
    if (name == "tsv") return RowFormat::Tsv;
    if (name == "jsonl") return RowFormat::Jsonl;
    return std::nullopt;
}

std::string HeaderLine(RowFormat format) {
    // JSON Lines has no header line, since each object names its own keys. The empty result prints
    // nothing.
    if (format == RowFormat::Jsonl) return {};
    std::array<std::string, 7> headers;
    RowFields fields;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i] = TextToUtf8(export_texts::AllColumnHeaders()[i]);
        fields[i] = headers[i];
    }
    return RowLine(format, fields);
}

std::string RowLine(RowFormat format, const RowFields& fields) {
    switch (format) {
        case RowFormat::Csv:
            return Joined(fields, ',', CsvField);
        case RowFormat::Tsv:
            return Joined(fields, '\t', TsvField);
        case RowFormat::Jsonl:
            // Jsonl falls out of the switch to the object-building code below.
            break;
    }
    std::string line = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        // Keys are taken from kJsonNames by position, so field 0 is "company" and field 6 is
        // "address".
        line += JsonString(kJsonNames[i]) + ':' + JsonString(fields[i]);
    }
    return line + "}\n";
}

}  // namespace tarvolin::cli
