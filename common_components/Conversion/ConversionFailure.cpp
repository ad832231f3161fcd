#include "ConversionFailure.h"

#include "AVBased/converter.h"

QString ConversionFailure::shortText(int failure) {
    switch (failure) {
        case AVBased::CONVERT_FAILURE_BAD_JOB:
            return tr("cannot be done", "无法执行");
        case AVBased::CONVERT_FAILURE_SOURCE_UNREADABLE:
            return tr("source unreadable", "源文件无法读取");
        case AVBased::CONVERT_FAILURE_SOURCE_TRUNCATED:
            return tr("source truncated", "源文件不完整");
        case AVBased::CONVERT_FAILURE_NO_STREAM:
            return tr("stream missing", "缺少所选的流");
        case AVBased::CONVERT_FAILURE_ENCODER_MISSING:
            return tr("no encoder", "缺少编码器");
        case AVBased::CONVERT_FAILURE_CODEC_ERROR:
            return tr("codec error", "编解码错误");
        case AVBased::CONVERT_FAILURE_FILTER_ERROR:
            return tr("edits failed", "编辑效果失败");
        case AVBased::CONVERT_FAILURE_DISK_FULL:
            return tr("disk full", "磁盘已满");
        case AVBased::CONVERT_FAILURE_FILE_TOO_LARGE:
            return tr("file too large", "文件过大");
        case AVBased::CONVERT_FAILURE_OUTPUT_ERROR:
            return tr("cannot write", "无法写入");
        case AVBased::CONVERT_FAILURE_VERIFY_FAILED:
            return tr("output incomplete", "输出不完整");
        case AVBased::CONVERT_FAILURE_SPLIT_IMPOSSIBLE:
            return tr("cannot split", "无法分割");
        default:
            return QString();
    }
}

QString ConversionFailure::sentence(int failure) {
    switch (failure) {
        case AVBased::CONVERT_FAILURE_BAD_JOB:
            return tr("The task cannot be carried out with these settings.",
                      "无法按这些设置执行该任务。");
        case AVBased::CONVERT_FAILURE_SOURCE_UNREADABLE:
            return tr("The source file is missing or cannot be read.", "源文件不存在或无法读取。");
        case AVBased::CONVERT_FAILURE_SOURCE_TRUNCATED:
            return tr("The source file ends before its stated length: it is incomplete.",
                      "源文件在其声明的长度之前就结束了：文件不完整。");
        case AVBased::CONVERT_FAILURE_NO_STREAM:
            return tr("A chosen audio, video or subtitle stream does not exist in the source.",
                      "所选的音频、视频或字幕流在源文件中不存在。");
        case AVBased::CONVERT_FAILURE_ENCODER_MISSING:
            return tr("No encoder for the output format's codec is available.",
                      "没有可用于输出格式编码的编码器。");
        case AVBased::CONVERT_FAILURE_CODEC_ERROR:
            return tr("The source could not be decoded or the output could not be encoded.",
                      "无法解码源文件或无法编码输出文件。");
        case AVBased::CONVERT_FAILURE_FILTER_ERROR:
            return tr("The task's picture or sound edits could not be applied.",
                      "无法应用该任务的画面或声音编辑效果。");
        case AVBased::CONVERT_FAILURE_DISK_FULL:
            return tr("The disk is full: free some space or choose another output folder.",
                      "磁盘已满：请释放空间或选择其他输出文件夹。");
        case AVBased::CONVERT_FAILURE_FILE_TOO_LARGE:
            return tr(
                "The output folder's file system cannot hold a file this large: split the "
                "output or choose another folder.",
                "输出文件夹的文件系统无法容纳这么大的文件：请分割输出或选择其他文件夹。");
        case AVBased::CONVERT_FAILURE_OUTPUT_ERROR:
            return tr(
                "The output file could not be written: check that the output folder exists "
                "and may be written to.",
                "无法写入输出文件：请检查输出文件夹是否存在并且可写。");
        case AVBased::CONVERT_FAILURE_VERIFY_FAILED:
            return tr("The finished output lacks streams or length, so it was not kept.",
                      "完成的输出文件缺少流或长度不足，因此未保留。");
        case AVBased::CONVERT_FAILURE_SPLIT_IMPOSSIBLE:
            return tr("The output cannot be split into parts of the chosen size.",
                      "无法按所选大小分割输出文件。");
        default:
            return tr("The conversion failed.", "转换失败。");
    }
}

QString ConversionFailure::explain(int failure, const QString& detail) {
    const QString text = sentence(failure);
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}
