// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/measured_data.h"

#include "analysis/data_fields.h"
#include "model/failure.h"
#include "model/number_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace corvane::analysis {

namespace {

struct TextLine {
    std::string_view text;
    std::size_t number = 0;
};

bool isSkipped(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string_view::npos || line[first] == '#';
}

// The lines that are read, with their numbers in the file.
std::vector<TextLine> contentLines(std::string_view text) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(byteOrderMark)) {
        text.remove_prefix(byteOrderMark.size());
    }
    std::vector<TextLine> lines;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!isSkipped(line)) {
            lines.push_back({line, number});
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

[[noreturn]] void failAt(const TextLine& line, const std::string& why) {
    throw Failure(FailureKind::Data, "line " + std::to_string(line.number) + ", " +
                                         quotedLine(line.text) + ": " + why);
}

bool startsLikeNumber(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\"");
    if (first == std::string_view::npos) {
        return false;
    }
    const char c = line[first];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
}

FieldSeparator fileSeparator(const std::vector<TextLine>& lines) {
    const auto numeric = std::find_if(lines.begin(), lines.end(), [](const TextLine& line) {
        return startsLikeNumber(line.text);
    });
    return separatorOf(numeric != lines.end() ? numeric->text : lines.front().text);
}

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return result;
}

// The leading run of letters, lower case: "ph" of "pH (meter)", "v" of "V/mL".
std::string firstWord(std::string_view name) {
    std::string word;
    for (char c : name) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

bool namesVolume(std::string_view name) {
    const std::string word = firstWord(name);
    return word == "v" || word == "vol" || word == "volume" ||
           lowered(name).find("volume") != std::string::npos;
}

bool namesPh(std::string_view name) {
    return firstWord(name) == "ph";
}

std::optional<std::size_t> onlyIndex(const std::vector<std::string_view>& names,
                                     bool (*matches)(std::string_view)) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (matches(names[i])) {
            if (found) {
                return std::nullopt;
            }
            found = i;
        }
    }
    return found;
}

struct Layout {
    std::optional<TextLine> header;
    std::vector<std::string_view> names;
    std::size_t fieldCount = 0;
    std::size_t volume = 0;
    std::size_t pH = 1;
};

std::string listOfNames(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::string_view name : names) {
        text += text.empty() ? "\"" : ", \"";
        text += name;
        text += '"';
    }
    return text;
}

// The column `wanted` names: a number from 1, or a header name in any letter case.
std::size_t namedColumn(const std::string& wanted, const char* role, const Layout& layout) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
    if (error == std::errc() && end == wanted.data() + wanted.size()) {
        if (number < 1 || number > layout.fieldCount) {
            throw Failure(FailureKind::Data,
                          std::string("the ") + role + " column " + wanted + " is not among the " +
                              std::to_string(layout.fieldCount) + " columns of the file");
        }
        return number - 1;
    }
    if (!layout.header) {
        throw Failure(FailureKind::Data, std::string("the ") + role + " column \"" + wanted +
                                             "\" was asked for by name, but the file has no "
                                             "header line");
    }
    const std::string key = lowered(wanted);
    for (std::size_t i = 0; i < layout.names.size(); ++i) {
        if (lowered(layout.names[i]) == key) {
            return i;
        }
    }
    throw Failure(FailureKind::Data, std::string("the ") + role + " column \"" + wanted +
                                         "\" is not in the header, which names " +
                                         listOfNames(layout.names));
}

Layout chooseColumns(const std::vector<TextLine>& lines, std::size_t firstData,
                     FieldSeparator separator, const ColumnChoice& choice) {
    Layout layout;
    const TextLine& data = lines[firstData];
    const std::vector<std::string_view> fields = splitFields(data.text, separator);
    layout.fieldCount = fields.size();
    if (firstData > 0) {
        layout.header = lines.front();
        layout.names = splitFields(lines.front().text, separator);
    }
    const bool namesUsable = layout.header && layout.names.size() == layout.fieldCount;
    const bool named = !choice.volume.empty() || !choice.pH.empty();
    if (layout.header && !namesUsable && (named || layout.fieldCount > 2)) {
        failAt(*layout.header, "the header names " + std::to_string(layout.names.size()) +
                                   " columns where the data lines have " +
                                   std::to_string(layout.fieldCount));
    }

    std::vector<std::size_t> numeric;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fieldNumber(fields[i], separator)) {
            numeric.push_back(i);
        }
    }
    std::optional<std::size_t> volume;
    std::optional<std::size_t> pH;
    if (!choice.volume.empty()) {
        volume = namedColumn(choice.volume, "volume", layout);
    }
    if (!choice.pH.empty()) {
        pH = namedColumn(choice.pH, "pH", layout);
    }
    if (!volume && !pH && namesUsable && layout.fieldCount > 2) {
        const auto byNameVolume = onlyIndex(layout.names, namesVolume);
        const auto byNamePh = onlyIndex(layout.names, namesPh);
        if (byNameVolume && byNamePh && *byNameVolume != *byNamePh) {
            volume = byNameVolume;
            pH = byNamePh;
        }
    }
    // What is not named: the first numeric columns not taken yet.
    for (std::size_t index : numeric) {
        if (!volume && index != pH) {
            volume = index;
        } else if (!pH && index != volume) {
            pH = index;
        }
    }
    if (!volume || !pH) {
        failAt(data, "the first data line holds " + std::to_string(numeric.size()) +
                         " numeric field(s); a volume and a pH column are needed");
    }
    if (*volume == *pH) {
        throw Failure(FailureKind::Data,
                      "the volume and the pH were asked for from the same column");
    }
    layout.volume = *volume;
    layout.pH = *pH;
    return layout;
}

std::string columnName(const Layout& layout, std::size_t index) {
    if (layout.header && layout.names.size() == layout.fieldCount && !layout.names[index].empty()) {
        return std::string(layout.names[index]);
    }
    return "column " + std::to_string(index + 1);
}

// The first line is a header when it holds a text where the next line holds a number: a
// column of time stamps beside the numbers does not make every first line a header.
bool isHeader(const std::vector<TextLine>& lines, FieldSeparator separator) {
    const std::vector<std::string_view> first = splitFields(lines.front().text, separator);
    const std::vector<std::string_view> next =
        lines.size() > 1 ? splitFields(lines[1].text, separator) : std::vector<std::string_view>{};
    for (std::size_t i = 0; i < first.size(); ++i) {
        const bool nextIsNumber =
            lines.size() < 2 || (i < next.size() && fieldNumber(next[i], separator));
        if (nextIsNumber && !fieldNumber(first[i], separator)) {
            return true;
        }
    }
    return false;
}

} // namespace

MeasuredData readMeasuredData(std::string_view text, const ColumnChoice& columns) {
    const std::vector<TextLine> lines = contentLines(text);
    if (lines.empty()) {
        throw Failure(FailureKind::Data, "the file holds no data lines");
    }
    const FieldSeparator separator = fileSeparator(lines);
    const bool hasHeader = isHeader(lines, separator);
    const std::size_t firstData = hasHeader ? 1 : 0;
    if (firstData >= lines.size()) {
        throw Failure(FailureKind::Data, "the file holds a header line but no data lines");
    }
    if (lines.size() - firstData > maxMeasuredPoints) {
        throw Failure(FailureKind::Length, "the file holds " +
                                               std::to_string(lines.size() - firstData) +
                                               " data lines; at most " +
                                               std::to_string(maxMeasuredPoints) + " are read");
    }
    const Layout layout = chooseColumns(lines, firstData, separator, columns);

    MeasuredData data;
    data.volumeColumn = columnName(layout, layout.volume);
    data.pHColumn = columnName(layout, layout.pH);
    data.points.reserve(lines.size() - firstData);
    for (std::size_t i = firstData; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::vector<std::string_view> fields = splitFields(line.text, separator);
        if (fields.size() != layout.fieldCount) {
            failAt(line, "it has " + std::to_string(fields.size()) +
                             " field(s) where the first "
                             "data line has " +
                             std::to_string(layout.fieldCount));
        }
        const auto volume = fieldNumber(fields[layout.volume], separator);
        if (!volume) {
            failAt(line,
                   "the volume " + quotedLine(fields[layout.volume]) + " is not a finite number");
        }
        const auto pH = fieldNumber(fields[layout.pH], separator);
        if (!pH) {
            failAt(line, "the pH " + quotedLine(fields[layout.pH]) + " is not a finite number");
        }
        if (*volume < 0) {
            failAt(line, "the volume " + shortestText(*volume) + " mL is negative");
        }
        if (!data.points.empty() && *volume < data.points.back().volume) {
            const MeasuredPoint& before = data.points.back();
            failAt(line, "the volume " + shortestText(*volume) + " mL is below the " +
                             shortestText(before.volume) + " mL of line " +
                             std::to_string(before.line) +
                             " before it; the volumes of a titration never decrease");
        }
        data.points.push_back({*volume, *pH, line.number});
    }
    return data;
}

MeasuredData readMeasuredFile(const std::string& path, const ColumnChoice& columns) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw Failure(FailureKind::File, "cannot open \"" + path + "\" for reading");
    }
    std::string text;
    char buffer[65536];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        if (text.size() > maxMeasuredFileBytes) {
            throw Failure(FailureKind::File, "\"" + path + "\" is larger than " +
                                                 std::to_string(maxMeasuredFileBytes >> 20) +
                                                 " MiB; no measured titration is that long");
        }
    }
    if (file.bad()) {
        throw Failure(FailureKind::File, "reading \"" + path + "\" failed");
    }
    try {
        return readMeasuredData(text, columns);
    } catch (const Failure& failure) {
        throw Failure(failure.kind(), "\"" + path + "\", " + failure.message());
    }
}

void requirePoints(const MeasuredData& data, std::size_t needed, std::string_view task) {
    if (data.points.size() < needed) {
        throw Failure(FailureKind::Data, std::string(task) + " needs at least " +
                                             std::to_string(needed) + " points; the data hold " +
                                             std::to_string(data.points.size()));
    }
}

std::string columnsText(const MeasuredData& data) {
    return "volume \"" + data.volumeColumn + "\" in mL, pH \"" + data.pHColumn + "\"";
}

std::vector<double> volumesOf(const MeasuredData& data) {
    std::vector<double> volumes;
    volumes.reserve(data.points.size());
    for (const MeasuredPoint& point : data.points) {
        volumes.push_back(point.volume);
    }
    return volumes;
}

} // namespace corvane::analysis
