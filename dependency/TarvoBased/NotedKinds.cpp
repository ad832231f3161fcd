#include "NotedKinds.h"

#include <cstddef>

namespace TarvoBased {
namespace noted {
namespace {

// "." + the letters + the tail.
static_assert(sizeof kOutputPattern == 1 + kRandomLetters + sizeof kOutputTail);
constexpr char kPartialTail[] = ".partial-";
constexpr char kTemporaryTail[] = ".tmp";

bool endsWith(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether name holds, from at, the letters mkstemp puts for "XXXXXX".
bool randomLettersAt(const std::string& name, std::size_t at) {
    if (at + kRandomLetters > name.size()) {
        return false;
    }
    for (std::size_t i = at; i < at + kRandomLetters; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

bool digitsIn(const std::string& name, std::size_t from, std::size_t to) {
    return from < to && name.find_first_not_of("0123456789", from) >= to;
}

// "<before>XXXXXX", nothing after the letters.
bool endsInRandomLetters(const std::string& name, const std::string& before) {
    return name.size() == before.size() + kRandomLetters &&
           name.compare(0, before.size(), before) == 0 && randomLettersAt(name, before.size());
}

bool outputNamed(const std::string&, const std::string& name) {
    return isOutputName(name);
}

bool partialCopyNamed(const std::string&, const std::string& name) {
    return isPartialCopyName(name);
}

// "<name>.XXXXXX"
bool savingNamed(const std::string&, const std::string& name) {
    if (name.size() < kRandomLetters + 2) {
        return false;
    }
    const std::size_t dot = name.size() - kRandomLetters - 1;
    return name[dot] == '.' && randomLettersAt(name, dot + 1);
}

// "XXXXXX.tmp<suffix>"
bool temporaryNamed(const std::string&, const std::string& name) {
    return randomLettersAt(name, 0) &&
           name.compare(kRandomLetters, sizeof kTemporaryTail - 1, kTemporaryTail) == 0;
}

bool runFolderNamed(const std::string&, const std::string& name) {
    return endsInRandomLetters(name, kRunFolderPrefix);
}

// "<kind>-XXXXXX"
bool workFolderNamed(const std::string& kind, const std::string& name) {
    return endsInRandomLetters(name, kind + "-");
}

bool anyName(const std::string&, const std::string&) {
    return true;
}

// ".given-up-XXXXXX", or an unfinished output's name
bool givenUpNamed(const std::string&, const std::string& name) {
    return endsInRandomLetters(name, kGivenUpPrefix) || isOutputName(name);
}

struct Form {
    const char* kind;
    bool (*named)(const std::string& kind, const std::string& name);
    bool holdsAnyName;  // what lies inside a folder so named is of the kind
};

// Every kind the program notes, one a line, with who notes it.
constexpr Form kForms[] = {
    {kOutput, outputNamed, false},            // OutputFiles
    {kDiscCopy, partialCopyNamed, true},      // PartialFolder
    {kSaving, savingNamed, false},            // FileSave
    {kTemporary, temporaryNamed, false},      // TmpFile
    {kRunFolder, runFolderNamed, false},      // RunTemporaries
    {kPartsFolder, anyName, false},           // BatchFolders (taken only while empty)
    {kBenchmark, workFolderNamed, true},      // convert_bench (AbandonedFolders)
    {kBenchmarkRun, workFolderNamed, true},   // convert_bench's conversion runs
    {kDiscCopyBench, workFolderNamed, true},  // disc_copy_bench
    {kPlaceholder, anyName, false},           // OwnedPath (taken only while empty)
    {kGivenUp, givenUpNamed, false},          // OwnedPath (only moved back)
    {kGivenUpName, anyName, false},           // OwnedPath (never acted on)
    {kPlaceholderFor, anyName, false},        // OwnedPath (never acted on)
    {kSeries, anyName, false},                // SizeSplitter (never acted on)
    {kSeriesPart, anyName, false},            // SizeSplitter (never acted on)
};

}  // namespace

bool hasForm(const std::string& kind, const std::string& path) {
    for (const Form& form : kForms) {
        if (kind != form.kind) {
            continue;
        }
        // The name, then the name of each folder above it.
        for (std::size_t end = path.size(); end > 0;) {
            const std::size_t slash = path.rfind('/', end - 1);
            const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
            if (form.named(kind, path.substr(start, end - start))) {
                return true;
            }
            if (!form.holdsAnyName || slash == std::string::npos) {
                return false;
            }
            end = slash;
        }
        return false;
    }
    return false;
}

// "." + at least one character + "." + the random letters + ".part"
bool isOutputName(const std::string& name) {
    const std::size_t tail = sizeof kOutputTail - 1;
    if (name.size() < 3 + kRandomLetters + tail || name[0] != '.' || !endsWith(name, kOutputTail)) {
        return false;
    }
    const std::size_t dot = name.size() - tail - kRandomLetters - 1;
    return name[dot] == '.' && randomLettersAt(name, dot + 1);
}

bool isGivenUpName(const std::string& name) {
    return endsInRandomLetters(name, kGivenUpPrefix);
}

// "." + at least one character + ".partial-" + the process id, and "-<n>"
// when that name was taken
bool isPartialCopyName(const std::string& name) {
    const std::size_t at = name.rfind(kPartialTail);
    if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) {
        return false;
    }
    const std::size_t digits = at + sizeof kPartialTail - 1;
    const std::size_t dash = name.find('-', digits);
    return dash == std::string::npos
               ? digitsIn(name, digits, name.size())
               : digitsIn(name, digits, dash) && digitsIn(name, dash + 1, name.size());
}

}  // namespace noted
}  // namespace TarvoBased
