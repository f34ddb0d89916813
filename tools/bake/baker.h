#pragma once

#include "bake/bake_record.h"
#include "bake/bake_step.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace bake {

struct BakeResult {
    int baked = 0;   ///< Jobs that ran.
    int kept = 0;    ///< Jobs whose outputs were still up to date.
    int removed = 0; ///< Baked files whose source or job is gone.
    /// Each names the source file: "content/templates/Crate.json: ...".
    std::vector<std::string> errors;

    bool Changed() const { return baked > 0 || removed > 0; }
};

/// Turns a content folder into an output folder, running only the jobs whose inputs, outputs or step changed since the
/// record in the output folder was written. Files whose names start with "." are no content and are passed over.
class Baker {
public:
    /// `formsStamp` stands for the stored forms of every type (see `FormsStamp`); the outputs of steps that hold
    /// stored values are made again when it differs from the one they were made with.
    Baker(std::filesystem::path sourceRoot, std::filesystem::path outputRoot, std::vector<BakeStep> steps,
          std::uint64_t formsStamp = 0);

    /// Bakes what changed, removes what is stale and saves the record. A failed job leaves no output behind and runs
    /// again next time; the others go on. Throws only when the output folder cannot be used at all.
    BakeResult Run();

    /// The baked files, as resource paths with their extensions, in order.
    std::vector<std::string> Outputs() const;
    /// How errors name the source of a baked file: "content/templates/Crate.json".
    std::string DescribeOutput(std::string_view output) const;
    std::string DescribeSource(std::string_view source) const;

    /// Whether the content was last found sound by a baker with this stamp; `MarkChecked` says it was.
    bool CheckedBy(std::uint64_t stamp) const { return record.checkedBy == stamp; }
    void MarkChecked(std::uint64_t stamp);

private:
    struct Source {
        std::string path; ///< Relative to the content folder.
        const BakeStep* step;
    };

    std::vector<Source> FindSources(BakeResult& result) const;
    bool UpToDate(const Source& source, JobRecord& job) const;
    void Bake(const Source& source, BakeResult& result, std::set<std::string>& claimed);
    void RemoveStale(BakeResult& result) const;
    std::filesystem::path RecordFile() const { return outputRoot / BakeRecord::fileName; }
    std::uint64_t FormsOf(const BakeStep& step) const { return step.storedForms ? formsStamp : 0; }

    std::filesystem::path sourceRoot;
    std::filesystem::path outputRoot;
    std::vector<BakeStep> steps;
    std::uint64_t formsStamp;
    BakeRecord record;
};

/// The step's identity in the record: "templates/*.json".
std::string StepName(const BakeStep& step);

} // namespace bake
