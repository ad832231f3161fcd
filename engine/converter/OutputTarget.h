// Where the writer thread puts a task's packets: one file (SingleOutput) or
// a series of "_Part<n>" files under a size limit (SizeSplitter). All files
// stay under temporary names until commit(). Used by the writer thread, then
// by the pipeline's controller after that thread ended.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AvHandles.h"
#include "OutputFiles.h"
#include "OutputVerifier.h"
#include "Writer.h"

namespace kovrane {

class OutputTarget {
public:
    virtual ~OutputTarget() = default;

    // Creates the (first) file and writes its header. Throws StageError.
    virtual void open(const std::vector<OutputStreamParams>& streams) = 0;
    // packet->time_base set; timestamps relative to the task's time zero.
    virtual void write(int stream, enginecommon::PacketPtr packet) = 0;
    // The stream's last packet has been written. Throws StageError.
    virtual void endStream(int /*stream*/) {}
    // Writes what is held back and finishes every file. Throws StageError.
    virtual void finish() = 0;
    // Bytes in the files so far.
    virtual int64_t bytesWritten() const = 0;
    // The finished files in order (temporary names).
    virtual std::vector<TemporaryOutput*> files() = 0;
    // Gives every file its final name, replacing none but the files
    // replaceable gives up; where another file is at a name, the output takes
    // the next free one (nextOutputName); the files given up go once every
    // file has its name. A failure throws naming where the finished files
    // stay: none is removed for it, and they are the user's from then on.
    virtual void commit(const ReplaceableFiles& replaceable) = 0;
    // The final names of the files, in order.
    virtual std::vector<std::string> finalPaths() const = 0;
    // The name the output was written under: the final path asked for, or
    // the free name taken instead; a series of parts is named by it.
    virtual std::string writtenPath() const = 0;
    // Per file, in order: which streams it was given packets of (as
    // VerifyExpectation::fileStreams); empty: every file every stream.
    virtual std::vector<std::vector<bool>> streamsGiven() const { return {}; }

    // Reads the finished files back (verifyOutputs) and, when they hold what
    // was expected, commits them. Throws StageError.
    void verifyAndCommit(const VerifyExpectation& expected, const ReplaceableFiles& replaceable);
};

class SingleOutput : public OutputTarget {
public:
    SingleOutput(const std::string& finalPath, const AVOutputFormat* format);

    void open(const std::vector<OutputStreamParams>& streams) override;
    void write(int stream, enginecommon::PacketPtr packet) override;
    void finish() override;
    int64_t bytesWritten() const override;
    std::vector<TemporaryOutput*> files() override { return {&file_}; }
    void commit(const ReplaceableFiles& replaceable) override { file_.commit(replaceable); }
    std::vector<std::string> finalPaths() const override { return {file_.finalPath()}; }
    std::string writtenPath() const override { return file_.finalPath(); }

private:
    TemporaryOutput file_;
    Writer writer_;
};

}  // namespace kovrane
