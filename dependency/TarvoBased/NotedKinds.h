// The kinds of work the program notes making (AbandonedEntries.h), each
// with the form of the names it gives what it makes. A sweep removes an
// entry that a run which has ended noted only where its kind is one of
// these and its path has that kind's form: a record holds whatever lines
// it is given, and a line added to one by hand (naming a file of the
// user's by its very identity) must take nothing.
//
// A kind's form is the form of the name of what it makes; for the kinds
// whose folder holds files of any name (a disc copy's partial folder, a
// benchmark's work folder), an entry that lies anywhere inside a folder of
// that form has it too. A kind the program writes joins the table
// (NotedKinds.cpp) with its word and its form.
//
// Free functions; any thread.
#pragma once

#include <cstddef>
#include <string>

namespace TarvoBased {
namespace noted {

// An unfinished output: ".<name>.XXXXXX.part". What follows ".<name>" in
// the name, as mkstemp is given it (kRandomLetters letters for "XXXXXX"),
// and the end after the letters.
inline constexpr char kOutput[] = "output";
inline constexpr std::size_t kRandomLetters = 6;
inline constexpr char kOutputPattern[] = ".XXXXXX.part";
inline constexpr char kOutputTail[] = ".part";
// A disc copy's partial folder, ".<disc>.partial-<process id>" (with
// "-<n>" when that name was taken), and what it holds.
inline constexpr char kDiscCopy[] = "copy";
// A file saved whole before it takes its name: "<name>.XXXXXX".
inline constexpr char kSaving[] = "saving";
// A temporary file: "XXXXXX.tmp<suffix>".
inline constexpr char kTemporary[] = "temporary";
// The folder of a window's run: "<kRunFolderPrefix>XXXXXX".
inline constexpr char kRunFolder[] = "run-folder";
inline constexpr char kRunFolderPrefix[] = "VideoConverter-run-";
// The folder made for the parts of an output split by number or by time,
// named after the output (any name): taken only while empty.
inline constexpr char kPartsFolder[] = "parts-folder";
// The work folders of the benchmarks, "<kind>-XXXXXX", and what they hold.
inline constexpr char kBenchmark[] = "convert-bench";
inline constexpr char kBenchmarkRun[] = "convert-bench-run";
inline constexpr char kDiscCopyBench[] = "disc_copy_bench";
// What a commit notes while it gives a file or folder its name (OwnedPath.h):
// - the placeholder it takes the name with, of any name (the output's, the
//   copy's, or a hidden name a file given up is moved to); a sweep takes it
//   only while it is the empty file or folder made and its record notes the
//   commit's source in that folder (an unfinished output, a disc copy's
//   partial folder, a file given up);
inline constexpr char kPlaceholder[] = "placeholder";
// - a file given up under the Overwrite rule, where it was moved:
//   ".given-up-XXXXXX", or an unfinished output's name where the two names
//   were exchanged; a sweep only moves it back to its name;
inline constexpr char kGivenUp[] = "given-up";
inline constexpr char kGivenUpPrefix[] = ".given-up-";
// - the name that file had, of any name; never acted on;
inline constexpr char kGivenUpName[] = "given-up-name";
// - beside a placeholder, at its name, the source the commit gives that
//   name (the identity of the unfinished output, partial copy or file given
//   up noted in the same record); never acted on.
inline constexpr char kPlaceholderFor[] = "placeholder-for";
// What a series of parts notes before its parts take their names
// (noteSeries), each never acted on: for each part, the series' name with
// the part's file, and the name the part takes with the part's file.
inline constexpr char kSeries[] = "series";
inline constexpr char kSeriesPart[] = "series-part";

// Whether path (full) has the form of kind; false for a kind not in the
// table.
bool hasForm(const std::string& kind, const std::string& path);

// The forms of an unfinished output's name and of a disc copy's partial
// folder's name.
bool isOutputName(const std::string& name);
bool isPartialCopyName(const std::string& name);
// The form of the hidden name a file given up is moved aside to.
bool isGivenUpName(const std::string& name);

}  // namespace noted
}  // namespace TarvoBased
