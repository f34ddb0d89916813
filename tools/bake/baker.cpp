/*
 * Brings the output folder in line with the content folder. Run loads the previous record, matches
 * every source with a step, and then either carries its old entry over or bakes it into a new one.
 * The new record decides what stays: RemoveStale deletes output files that no entry in it names,
 * so it must come after all jobs and before the record is saved. A job that fails adds an error
 * and no entry, which both clears its files away and makes it run next time.
 */
#include "bake/baker.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace bake {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so "/a/bc" does not lie inside "/a/b". A folder counts as inside
// itself, which lets Run refuse equal roots too.
bool Inside(const fs::path& inner, const fs::path& outer) {
    const auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return end == outer.end();
}

// A trailing slash leaves an empty last component, which is cut off here. Inside would otherwise
// fail to match it, and DescribeSource would find no folder name to start with.
fs::path Absolute(const fs::path& folder) {
    fs::path whole = fs::weakly_canonical(fs::absolute(folder));
    return whole.filename().empty() ? whole.parent_path() : whole;
}

/// Only a folder that the baker made may be cleaned by it: a mistaken --output must not empty the build.
void PrepareOutput(const fs::path& output, const fs::path& recordFile) {
    std::error_code error;
    // A missing or empty folder passes, and so does one that holds a record, the mark of an
    // earlier run.
    if (fs::exists(output, error) && !fs::is_empty(output, error) && !fs::exists(recordFile, error))
        throw std::runtime_error(
            fmt::format("{} holds files that were not baked; give an empty or new folder", output.generic_string()));
    fs::create_directories(output);
}

std::vector<JobRecord::File> StatesOf(const fs::path& root, const std::vector<std::string>& files) {
    std::vector<JobRecord::File> states;
    for (const std::string& file : files) {
        const fs::path whole = fs::path(file).is_absolute() ? fs::path(file) : root / file;
        // A file that vanished while the job ran gets a state that matches nothing, so the job runs again.
        states.push_back({file, ReadFileState(whole).value_or(FileState{})});
    }
    return states;
}

// UpToDate hashes these strings against the hash of the names that the job's listing gave, so both
// sides must spell a path alike.
std::vector<std::string> Names(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    names.reserve(files.size());
    for (const fs::path& file : files)
        names.push_back(file.generic_string());
    return names;
}

} // namespace

std::string StepName(const BakeStep& step) {
    return step.folder + "/*" + step.suffix;
}

Baker::Baker(fs::path sourceRoot, fs::path outputRoot, std::vector<BakeStep> steps, std::uint64_t formsStamp)
    : sourceRoot(Absolute(sourceRoot)), outputRoot(Absolute(outputRoot)), steps(std::move(steps)),
      formsStamp(formsStamp) {}

BakeResult Baker::Run() {
    if (Inside(outputRoot, sourceRoot) || Inside(sourceRoot, outputRoot))
        throw std::runtime_error(fmt::format("the content {} and its output {} must lie apart",
                                             sourceRoot.generic_string(), outputRoot.generic_string()));
    PrepareOutput(outputRoot, RecordFile());

    BakeResult result;
    BakeRecord previous;
    try {
        // When Load throws, `previous` is still empty, so no source is found in it and all are
        // baked.
        previous = BakeRecord::Load(RecordFile());
    } catch (const std::exception& error) {
        fmt::print(stderr, "{}; baking everything again\n", error.what());
    }
    record = {};
    // Output paths taken so far in this run, by kept and baked jobs alike; Bake turns down a job
    // that writes one of them again.
    std::set<std::string> claimed;
    for (const Source& source : FindSources(result)) {
        // Such files are found only so that they are not reported as unknown. They get no record
        // entry of their own.
        if (!source.step->bake)
            continue;
        const auto found = previous.jobs.find(source.path);
        if (found != previous.jobs.end() && UpToDate(source, found->second)) {
            for (const auto& output : found->second.outputs)
                claimed.insert(output.path);
            // The old entry is emptied by the move, which does no harm as a source comes up once
            // per run.
            record.jobs[source.path] = std::move(found->second);
            ++result.kept;
        } else {
            Bake(source, result, claimed);
        }
    }
    RemoveStale(result);
    // The stamp is carried over only if nothing was baked or removed and nothing failed. Otherwise
    // it stays unset until MarkChecked is called.
    if (!result.Changed() && result.errors.empty())
        record.checkedBy = previous.checkedBy;
    record.Save(RecordFile());
    return result;
}

std::vector<Baker::Source> Baker::FindSources(BakeResult& result) const {
    std::vector<std::pair<std::size_t, Source>> found;
    for (const fs::path& file : FindFiles(sourceRoot, ".", "")) {
        const std::string path = file.generic_string();
        if (path.find_first_of("\t\n\r") != std::string::npos) {
            result.errors.push_back(
                fmt::format("{}: a content file's name may hold no tab or line break", DescribeSource(path)));
            continue;
        }
        // The first component must equal the step's folder, so "sprites2/A.svg" does not fit
        // "sprites". A file directly in the content folder has no slash, fits no step and is
        // reported.
        const std::size_t slash = path.find('/');
        const auto fits = [&](const BakeStep& step) {
            return slash != std::string::npos && path.compare(0, slash, step.folder) == 0 &&
                   file.filename().string().ends_with(step.suffix);
        };
        const auto step = std::find_if(steps.begin(), steps.end(), fits);
        if (step == steps.end()) {
            result.errors.push_back(fmt::format("{}: no step bakes this file", DescribeSource(path)));
            continue;
        }
        // The index is kept for the sort below. The pointer leads into `steps`, which must not
        // change while sources are in use.
        found.push_back({static_cast<std::size_t>(step - steps.begin()), Source{path, &*step}});
    }
    // The steps run in their order, and each takes its files in the order of their paths.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Source> sources;
    sources.reserve(found.size());
    for (auto& [_, source] : found)
        sources.push_back(std::move(source));
    return sources;
}

bool Baker::UpToDate(const Source& source, JobRecord& job) const {
    // These comparisons need no file access, so they come before the ones that do.
    if (job.step != StepName(*source.step) || job.version != source.step->version)
        return false;
    if (job.forms != FormsOf(*source.step))
        return false;
    for (auto& input : job.inputs) {
        const fs::path whole = fs::path(input.path).is_absolute() ? fs::path(input.path) : sourceRoot / input.path;
        if (!Unchanged(whole, input.state))
            return false;
    }
    // Lists the folder anew: a file added, removed or renamed changes the hash. A change within a
    // listed file shows only if the job also read it.
    for (const auto& listing : job.listings)
        if (HashNames(Names(FindFiles(sourceRoot, listing.folder, listing.suffix))) != listing.names)
            return false;
    // A baked file that was edited or deleted by hand makes its job run again.
    for (auto& output : job.outputs)
        if (!Unchanged(outputRoot / output.path, output.state))
            return false;
    return true;
}

void Baker::Bake(const Source& source, BakeResult& result, std::set<std::string>& claimed) {
    const BakeStep& step = *source.step;
    // With the folder "templates" and the suffix ".json", "templates/Props/Crate.json" loses 10
    // characters in front and 5 at the end, leaving "Props/Crate". FindSources has made sure that
    // both parts are there.
    std::string resourcePath = source.path.substr(step.folder.size() + 1);
    resourcePath.resize(resourcePath.size() - step.suffix.size());
    BakeJob job(sourceRoot, outputRoot, source.path, std::move(resourcePath));
    try {
        step.bake(job);
        for (const std::string& output : job.Outputs())
            if (claimed.contains(output))
                throw std::runtime_error(fmt::format("\"{}\" is also baked from another file", output));
    } catch (const std::exception& error) {
        // Whatever it wrote is no output of any recorded job now, so it is removed below.
        result.errors.push_back(fmt::format("{}: {}", DescribeSource(source.path), error.what()));
        return;
    }

    // The source counts as an input even if the step did not read it through the job, and it is
    // listed once.
    std::vector<std::string> inputs{source.path};
    for (const std::string& input : job.Inputs())
        if (input != source.path)
            inputs.push_back(input);
    JobRecord entry{StepName(step), step.version, StatesOf(sourceRoot, inputs), {}, StatesOf(outputRoot, job.Outputs()),
                    FormsOf(step)};
    for (const auto& listing : job.Listings())
        entry.listings.push_back({listing.folder, listing.suffix, HashNames(listing.files)});
    claimed.insert(job.Outputs().begin(), job.Outputs().end());
    record.jobs[source.path] = std::move(entry);
    ++result.baked;
}

void Baker::RemoveStale(BakeResult& result) const {
    // The record lies in the output folder too and would be deleted as stale if it were not named
    // here.
    std::set<std::string> wanted{BakeRecord::fileName};
    for (const auto& [_, job] : record.jobs)
        for (const auto& output : job.outputs)
            wanted.insert(output.path);

    // Paths are gathered first and removed later, so that the folder does not change under the
    // iterator.
    std::vector<fs::path> stale;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(outputRoot)) {
        if (entry.is_directory())
            folders.push_back(entry.path());
        else if (!wanted.contains(entry.path().lexically_relative(outputRoot).generic_string()))
            stale.push_back(entry.path());
    }
    for (const fs::path& file : stale) {
        fs::remove(file);
        ++result.removed;
    }
    // Deepest first, so that a folder emptied of folders goes too.
    std::sort(folders.begin(), folders.end(), std::greater<>());
    for (const fs::path& folder : folders)
        if (fs::is_empty(folder))
            fs::remove(folder);
}

std::vector<std::string> Baker::Outputs() const {
    std::vector<std::string> outputs;
    for (const auto& [_, job] : record.jobs)
        for (const auto& output : job.outputs)
            outputs.push_back(output.path);
    // The map is ordered by source, which need not be the order of the outputs.
    std::sort(outputs.begin(), outputs.end());
    return outputs;
}

std::string Baker::DescribeOutput(std::string_view output) const {
    // Searches all jobs for the file; a path that none of them wrote comes back as it is.
    for (const auto& [source, job] : record.jobs)
        for (const auto& file : job.outputs)
            if (file.path == output)
                return DescribeSource(source);
    return std::string(output);
}

std::string Baker::DescribeSource(std::string_view source) const {
    // With the root "/game/content", "templates/Crate.json" becomes
    // "content/templates/Crate.json".
    return (sourceRoot.filename() / source).generic_string();
}

// Writes the whole record again, so it must follow Run: before that the record holds no jobs, and
// saving it would forget them all.
void Baker::MarkChecked(std::uint64_t stamp) {
    record.checkedBy = stamp;
    record.Save(RecordFile());
}

} // namespace bake
