/*
 * Copies a source stream's description into a record and picks by its type the texts that have to
 * be filled. A null description counts as STREAM_TYPE_NONE, which IsComplete accepts without
 * looking at a text.
 */
#include "QCMultiStreamInfo.h"

#include <memory>

QCMultiStreamInfo::QCMultiStreamInfo(const AVBased::StreamInfo* stream) {
    // The unique_ptr frees the new description should CopyStreamInfo throw; release then hands it
    // to the raw member, which the destructor deletes.
    auto copy = std::make_unique<AVBased::StreamInfo>();
    copy->CopyStreamInfo(stream);
    m_pStreamInfo = copy.release();
}

QCMultiStreamInfo::~QCMultiStreamInfo() {
    // The description's destructor frees its texts.
    delete m_pStreamInfo;
}

int QCMultiStreamInfo::GetStreamType() const {
    return m_pStreamInfo != nullptr ? m_pStreamInfo->type : AVBased::STREAM_TYPE_NONE;
}

bool QCMultiStreamInfo::IsComplete() const {
    switch (GetStreamType()) {
        case AVBased::STREAM_TYPE_VIDEO:
            return !videoCodec.isEmpty() && !videoSize.isEmpty() && !videoBitrate.isEmpty() &&
                   !videoFrameRate.isEmpty();
        case AVBased::STREAM_TYPE_AUDIO:
            return !audioCodec.isEmpty() && !audioSampleRate.isEmpty() &&
                   !audioChannels.isEmpty() && !audioBitrate.isEmpty();
        case AVBased::STREAM_TYPE_SUBTITLE:
            return !subtitleText.isEmpty();
        default:
            return true;
    }
}
