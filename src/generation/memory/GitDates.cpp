// SPDX-License-Identifier: GPL-3.0-or-later
#include "generation/memory/GitDates.h"

#include "base/Files.h"
#include "base/ProgramOutput.h"

#include <fmt/format.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <filesystem>
#include <future>
#include <set>
#include <string_view>
#include <vector>

namespace veldrin {

namespace {

constexpr std::int64_t kNoDate = INT64_MIN;
// The committed, unmodified files of the folder and their dates, pointing into the text of git's listing.
using TPathDates = std::unordered_map<std::string_view, std::int64_t>;

// Ends the reading: no dates, for the reason in Note (empty: the folder is no work tree).
struct TNoDates {
    std::string Note;
};

std::string NoteText(const std::string& AFolder, std::string_view AReason) {
    return fmt::format("Git-Datum nicht verwendet: git meldet für „{}“: {}", AFolder, AReason);
}

std::string_view FirstLine(std::string_view AText) {
    return AText.substr(0, AText.find('\n'));
}

// Calls AEach with every entry of a NUL-separated listing, empty ones included.
template <typename TEach> void ForEachEntry(std::string_view AText, TEach&& AEach) {
    std::size_t pos = 0;
    while (pos < AText.size()) {
        std::size_t end = AText.find('\0', pos);
        if (end == std::string_view::npos) end = AText.size();
        AEach(AText.substr(pos, end - pos));
        pos = end + 1;
    }
}

// git for one folder, run so that it changes nothing in the repository and starts no program that the
// repository names (file system monitor, signature check, filters, pager, credential prompt).
class TGit {
public:
    TGit(const std::string& AFolder, const std::function<void()>& ACheckCancel)
        : FFolder(AFolder), FCheckCancel(ACheckCancel) {}

    // The same git with another cancellation check (for a run on another thread).
    TGit WithCheck(std::function<void()> ACheckCancel) const {
        TGit copy = *this;
        copy.FCheckCancel = std::move(ACheckCancel);
        return copy;
    }

    // The output of a successful run; a failing one ends the reading with git's first line of errors.
    std::string Output(std::vector<std::string> AArguments) const {
        TProgramResult result = Run(std::move(AArguments));
        if (result.ExitCode != 0) throw TNoDates{FailureNote(result)};
        return std::move(result.Output);
    }

    TProgramResult Run(std::vector<std::string> AArguments) const {
        TProgramCall call;
        call.Arguments = {"git", "--no-pager", "--no-optional-locks", "-c", "core.fsmonitor=false",
                          "-c", "log.showSignature=false", "-c", "color.ui=false", "-C", FFolder};
        call.Arguments.insert(call.Arguments.end(), FOptions.begin(), FOptions.end());
        call.Arguments.insert(call.Arguments.end(), AArguments.begin(), AArguments.end());
        call.Environment = FEnvironment;
        call.DroppedPrefixes = {"GIT_"};   // GIT_DIR and the like would point git at another repository
        bool cancelled = false;
        std::function<void()> check;
        if (FCheckCancel) check = [&] {
            try {
                FCheckCancel();
            } catch (...) {
                cancelled = true;
                throw;
            }
        };
        try {
            return RunProgram(call, check);
        } catch (const ProgramMissingError&) {
            if (cancelled) throw;
            throw TNoDates{fmt::format("Git-Datum nicht verwendet: „{}“ liegt in einem Git-Arbeitsverzeichnis, aber "
                                       "das Programm git ist nicht installiert.", FFolder)};
        } catch (const Error& e) {
            if (cancelled) throw;
            throw TNoDates{NoteText(FFolder, e.what())};
        }
    }

    std::string FailureNote(const TProgramResult& AResult) const {
        const std::string_view line = FirstLine(AResult.ErrorOutput);
        if (line.empty()) return NoteText(FFolder, fmt::format("Exit-Status {}", AResult.ExitCode));
        return NoteText(FFolder, line);
    }

    // Filter programs named in the configuration: git would run a clean filter to compare a file whose
    // stat data changed (as after a copy). Switched off, such a file counts as modified.
    void DisableFilters() {
        const TProgramResult result = Run({"config", "-z", "--get-regexp", "^filter\\."});
        if (result.ExitCode == 1) return;   // no filter configured
        if (result.ExitCode != 0) throw TNoDates{FailureNote(result)};
        std::set<std::string_view> names;
        ForEachEntry(result.Output, [&](std::string_view entry) {
            const std::string_view key = FirstLine(entry);
            const std::size_t lastDot = key.rfind('.');
            if (key.starts_with("filter.") && lastDot > 7) names.insert(key.substr(7, lastDot - 7));
        });
        // As options, which every git version knows; an option cannot name a filter whose name holds "=".
        for (std::string_view name : names)
            if (name.find('=') != std::string_view::npos)
                throw TNoDates{fmt::format("Git-Datum nicht verwendet: Die Git-Einstellungen für „{}“ nennen einen "
                                           "Filter „{}“, der sich nicht abschalten lässt.", FFolder, name)};
        for (std::string_view name : names)
            for (const char* setting : {"clean=", "process=", "required=false"})
                FOptions.insert(FOptions.end(), {"-c", fmt::format("filter.{}.{}", name, setting)});
    }

private:
    std::string FFolder;
    std::function<void()> FCheckCancel;
    std::vector<std::string> FOptions;
    std::vector<std::string> FEnvironment = {"LC_ALL=C", "GIT_TERMINAL_PROMPT=0", "GIT_OPTIONAL_LOCKS=0"};
};

bool HasGitEntryAbove(const std::string& AFolder) {
    std::error_code ec;
    for (std::filesystem::path folder = PathOf(AFolder).parent_path();; folder = folder.parent_path()) {
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / ".git", ec))) return true;
        if (folder == folder.parent_path()) return false;
    }
}

// Where the folder lies: returns its path below the work tree's root ("" for the root, "sub/" below it);
// ends the reading when it is no work tree, a shallow clone or has no commit yet.
std::string WorkTreePrefix(const TGit& AGit, const std::string& AFolder) {
    const TProgramResult probe = AGit.Run({"rev-parse", "--is-inside-work-tree", "--is-shallow-repository",
                                           "--show-prefix", "--verify", "-q", "HEAD"});
    if (probe.ExitCode == 128 && probe.ErrorOutput.starts_with("fatal: not a git repository")) throw TNoDates{};
    if (probe.ExitCode != 0 && probe.ExitCode != 1) throw TNoDates{AGit.FailureNote(probe)};
    std::string_view text = probe.Output;
    const std::size_t second = text.find('\n', text.find('\n') + 1);
    if (!text.starts_with("true\n") || second == std::string_view::npos) throw TNoDates{};
    if (text.substr(5, second - 5) == "true")
        throw TNoDates{fmt::format("Git-Datum nicht verwendet: „{}“ ist ein flacher Klon (git clone --depth), dessen "
                                   "Verlauf unvollständig ist.", AFolder)};
    if (probe.ExitCode == 1) throw TNoDates{};   // no commit yet
    // What follows is the prefix line and the commit's name; the prefix itself may hold line breaks.
    text = text.substr(second + 1);
    if (text.ends_with('\n')) text.remove_suffix(1);
    const std::size_t lastBreak = text.rfind('\n');
    return lastBreak == std::string_view::npos ? std::string() : std::string(text.substr(0, lastBreak));
}

// The files of the index that `git status --porcelain -z` does not list (its paths are from the root of
// the work tree, those of the index listing from the folder): those that are committed and unmodified.
TPathDates UnchangedFiles(std::string_view AIndex, std::string_view AStatus, std::string_view APrefix) {
    TPathDates files;
    ForEachEntry(AIndex, [&](std::string_view path) {
        if (!path.empty()) files.emplace(path, kNoDate);
    });
    ForEachEntry(AStatus, [&](std::string_view entry) {
        if (entry.size() < 4) return;
        std::string_view path = entry.substr(3);
        if (!path.starts_with(APrefix)) return;
        path.remove_prefix(APrefix.size());
        files.erase(path);
    });
    return files;
}

// Takes the dates from `git log -z --name-only --format=%x00%ct`: per commit an empty entry, the committer
// time, then the names, the first one behind a line break.
void TakeDates(std::string_view ALog, TPathDates& AFiles) {
    std::int64_t time = kNoDate;
    enum { Name, Time, FirstName } next = Name;
    ForEachEntry(ALog, [&](std::string_view entry) {
        if (entry.empty()) {
            next = Time;
            return;
        }
        if (next == Time) {
            const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), time);
            if (ec != std::errc() || end != entry.data() + entry.size()) time = kNoDate;
            next = FirstName;
            return;
        }
        if (next == FirstName && entry.front() == '\n') entry.remove_prefix(1);
        next = Name;
        if (time == kNoDate) return;
        const auto found = AFiles.find(entry);
        if (found != AFiles.end() && found->second < time) found->second = time;
    });
}

// Stops the history run when the rest of the reading ends early.
struct TStopped {};

std::string WaitFor(std::future<std::string>& AOutput, const std::function<void()>& ACheckCancel) {
    while (AOutput.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (ACheckCancel) ACheckCancel();
    return AOutput.get();
}

TGitDates ReadDates(const std::string& AFolder, const std::function<void()>& ACheckCancel) {
    TGit git(AFolder, ACheckCancel);
    const std::string prefix = WorkTreePrefix(git, AFolder);
    git.DisableFilters();
    // The history takes longest: it is read meanwhile the files and their status are.
    std::atomic<bool> stop = false;
    std::future<std::string> history =
        std::async(std::launch::async, [historyGit = git.WithCheck([&stop] {
                                            if (stop) throw TStopped{};
                                        })] {
            return historyGit.Output({"log", "--no-renames", "--root", "--no-color",
                                      "--no-textconv", "--no-ext-diff", "--relative", "--name-only", "-z",
                                      "--format=%x00%ct", "HEAD", "--"});
        });
    std::string index, log;
    TPathDates files;
    try {
        index = git.Output({"ls-files", "-z"});
        files = UnchangedFiles(index,
                               git.Output({"status", "--porcelain=v1", "-z", "--untracked-files=no", "--no-renames",
                                           "--ignore-submodules=all", "--", "."}),
                               prefix);
        log = WaitFor(history, ACheckCancel);
    } catch (...) {
        stop = true;
        history.wait();
        throw;
    }
    TakeDates(log, files);
    TGitDates result;
    result.Dates.reserve(files.size());
    for (const auto& [path, time] : files)
        if (time != kNoDate) result.Dates.emplace(path, time);
    return result;
}

} // namespace

TGitDates ReadGitDates(const std::string& ALocalFolder, const std::function<void()>& ACheckCancel) {
    // Without a .git on the way up there is no work tree: no need to start git for every run of a plain folder.
    if (!HasGitEntryAbove(ALocalFolder)) return {};
    try {
        return ReadDates(ALocalFolder, ACheckCancel);
    } catch (TNoDates& no) {
        TGitDates result;
        result.Note = std::move(no.Note);
        return result;
    }
}

} // namespace veldrin
