/*
 * Turns a BakeRecord into lines of tab-separated text and back. Load checks the header, then hands
 * the other lines one by one to ParseLine, which opens an entry at a "job" line and adds what
 * follows to it until the next one. Save writes the lines in the order that this reading needs, so
 * the two must change together. Parse errors rise as plain messages, to which Load adds the file
 * and the line number.
 */
#include "bake/bake_record.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace bake {

namespace {

constexpr std::string_view header = "holdvane-bake record 1";

// Two tabs in a row give an empty field, and an empty line gives one empty field, so ParseLine can
// look at the first element without a check. The views point into the text of `line` and must not
// outlive it.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

template <class Number>
Number ParseNumber(std::string_view text) {
    Number number{};
    // from_chars stops at the first character that does not fit, so the end is compared too: "12"
    // passes, "12x" does not. A value too large for the type comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        throw std::runtime_error(fmt::format("\"{}\" is no number", text));
    return number;
}

JobRecord::File ParseFile(const std::vector<std::string_view>& fields) {
    if (fields.size() != 5)
        throw std::runtime_error("a file needs a path, size, time and hash");
    return {std::string(fields[1]),
            {ParseNumber<std::uintmax_t>(fields[2]), ParseNumber<std::int64_t>(fields[3]),
             ParseNumber<std::uint64_t>(fields[4])}};
}

void ParseLine(BakeRecord& record, JobRecord*& job, std::string_view line) {
    const auto fields = SplitFields(line);
    const std::string_view kind = fields[0];
    if (kind == "checked" && fields.size() == 2) {
        record.checkedBy = ParseNumber<std::uint64_t>(fields[1]);
        return;
    }
    if (kind == "job") {
        if (fields.size() != 4)
            throw std::runtime_error("a job needs a source, a step and a version");
        // The pointer stays good while more jobs are added, because a map does not move its
        // elements. A second line for the same source starts its entry afresh. The forms are 0
        // until a "forms" line follows, since Save leaves a 0 out.
        job = &record.jobs[std::string(fields[1])];
        *job = {std::string(fields[2]), ParseNumber<int>(fields[3]), {}, {}, {}, 0};
        return;
    }
    if (!job)
        throw std::runtime_error(fmt::format("\"{}\" before any job", kind));
    if (kind == "in")
        job->inputs.push_back(ParseFile(fields));
    else if (kind == "out")
        job->outputs.push_back(ParseFile(fields));
    else if (kind == "forms" && fields.size() == 2)
        job->forms = ParseNumber<std::uint64_t>(fields[1]);
    else if (kind == "list" && fields.size() == 4)
        job->listings.push_back(
            {std::string(fields[1]), std::string(fields[2]), ParseNumber<std::uint64_t>(fields[3])});
    else
        throw std::runtime_error(fmt::format("unknown entry \"{}\"", kind));
}

} // namespace

BakeRecord BakeRecord::Load(const std::filesystem::path& file) {
    BakeRecord record;
    const auto text = ReadWholeFile(file);
    if (!text)
        return record;
    std::string_view rest = *text;
    JobRecord* job = nullptr;
    for (int number = 1; !rest.empty(); ++number) {
        // Save ends every line with a line break, so a last line without one is taken as a file
        // that was not written to its end.
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            throw std::runtime_error(fmt::format("{}: line {} is cut short", file.generic_string(), number));
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        try {
            if (number == 1) {
                if (line != header)
                    throw std::runtime_error("this is no record of this baker");
            } else {
                ParseLine(record, job, line);
            }
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(fmt::format("{}: line {}: {}", file.generic_string(), number, error.what()));
        }
    }
    // The loop does not run for an empty text, which would otherwise pass for a record without
    // jobs.
    if (text->empty())
        throw std::runtime_error(fmt::format("{}: the file is empty", file.generic_string()));
    return record;
}

void BakeRecord::Save(const std::filesystem::path& file) const {
    std::string text = fmt::format("{}\n", header);
    if (checkedBy)
        text += fmt::format("checked\t{}\n", *checkedBy);
    const auto appendFile = [&](std::string_view kind, const JobRecord::File& entry) {
        text += fmt::format("{}\t{}\t{}\t{}\t{}\n", kind, entry.path, entry.state.size, entry.state.modified,
                            entry.state.hash);
    };
    // The "job" line goes first, as ParseLine gives the lines after it to the job opened last.
    // Fields are not escaped, which is why FindSources turns away source names with tabs or line
    // breaks.
    for (const auto& [source, job] : jobs) {
        text += fmt::format("job\t{}\t{}\t{}\n", source, job.step, job.version);
        if (job.forms)
            text += fmt::format("forms\t{}\n", job.forms);
        for (const auto& input : job.inputs)
            appendFile("in", input);
        for (const auto& listing : job.listings)
            text += fmt::format("list\t{}\t{}\t{}\n", listing.folder, listing.suffix, listing.names);
        for (const auto& output : job.outputs)
            appendFile("out", output);
    }
    WriteWholeFile(file, text);
}

std::uint64_t HashNames(const std::vector<std::string>& names) {
    std::uint64_t hash = HashBytes({});
    // The closing zero byte is hashed with each name, so that "ab", "c" and "a", "bc" give
    // different hashes. The order of the names counts as well.
    for (const std::string& name : names)
        hash = HashBytes(std::string_view(name.c_str(), name.size() + 1), hash);
    return hash;
}

} // namespace bake
