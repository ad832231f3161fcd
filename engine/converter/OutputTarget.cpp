/*
 * Reads a task's finished files back under their temporary names before committing them, and hands
 * a single output's packets to its writer.
 */
#include "OutputTarget.h"

namespace kovrane {

void OutputTarget::verifyAndCommit(const VerifyExpectation& expected,
                                   const ReplaceableFiles& replaceable) {
    std::vector<std::string> temporary;
    for (TemporaryOutput* file : files()) {
        temporary.push_back(file->path());
    }
    VerifyExpectation ofFiles = expected;
    ofFiles.fileStreams = streamsGiven();
    // A throw here skips commit(), so no final name is taken or file replaced.
    verifyOutputs(temporary, ofFiles);
    commit(replaceable);
}

// file_ is declared before writer_, so the descriptor is open before the writer gets it and
// outlives the writer.
SingleOutput::SingleOutput(const std::string& finalPath, const AVOutputFormat* format)
    : file_(finalPath), writer_(file_.descriptor(), file_.path(), finalPath, format) {}

void SingleOutput::open(const std::vector<OutputStreamParams>& streams) {
    writer_.open(streams);
}

void SingleOutput::write(int stream, enginecommon::PacketPtr packet) {
    writer_.write(stream, packet.get());
}

void SingleOutput::finish() {
    writer_.finish();
}

int64_t SingleOutput::bytesWritten() const {
    return writer_.bytes();
}

}  // namespace kovrane
