/*
 * Looks a failure number up in one constant table and hands back the words of the matching row in
 * the interface language. wordsOf does the search for both shortText and sentence, which differ in
 * what they return when no row matches: an empty string or a general sentence. explain builds on
 * sentence and so inherits that fallback. The table holds only source texts; they are translated
 * on each call, so no call has to come first.
 */
#include "ConversionFailure.h"

#include "AVBased/converter.h"
#include "TranslatedName.h"

namespace {

// What the window says of each failure kind the converter reports. A kind
// the converter learns gets its row here, or the window says only "The
// conversion failed."
struct FailureWords {
    // An int, like the callers' parameter, so a number without an enumerator can be compared as
    // well and simply finds no row.
    int failure;
    TranslatableText shortText;
    TranslatableText sentence;
};

// QT_TRANSLATE_NOOP3 only marks a text for Qt's extraction tool and leaves a brace pair of text
// and comment, which initialises a TranslatableText. The context must stay a literal in each row,
// because the tool reads the source and does not evaluate constants. Row order does not affect the
// result while each kind has one row; of two, the first would win.
const FailureWords kFailureWords[] = {
    {AVBased::CONVERT_FAILURE_BAD_JOB,
     QT_TRANSLATE_NOOP3("ConversionFailure", "cannot be done", "无法执行"),
     QT_TRANSLATE_NOOP3("ConversionFailure", "The task cannot be carried out with these settings.",
                        "无法按这些设置执行该任务。")},
    {AVBased::CONVERT_FAILURE_SOURCE_UNREADABLE,
     QT_TRANSLATE_NOOP3("ConversionFailure", "source unreadable", "源文件无法读取"),
     QT_TRANSLATE_NOOP3("ConversionFailure", "The source file is missing or cannot be read.",
                        "源文件不存在或无法读取。")},
    {AVBased::CONVERT_FAILURE_SOURCE_TRUNCATED,
     QT_TRANSLATE_NOOP3("ConversionFailure", "source truncated", "源文件不完整"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The source file ends before its stated length: it is incomplete.",
                        "源文件在其声明的长度之前就结束了：文件不完整。")},
    {AVBased::CONVERT_FAILURE_SOURCE_DAMAGED,
     QT_TRANSLATE_NOOP3("ConversionFailure", "source damaged", "源文件损坏"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The source file is damaged: part of it cannot be decoded.",
                        "源文件已损坏：其中一部分无法解码。")},
    {AVBased::CONVERT_FAILURE_NO_STREAM,
     QT_TRANSLATE_NOOP3("ConversionFailure", "stream missing", "缺少所选的流"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "A chosen audio, video or subtitle stream does not exist in the source.",
                        "所选的音频、视频或字幕流在源文件中不存在。")},
    {AVBased::CONVERT_FAILURE_ENCODER_MISSING,
     QT_TRANSLATE_NOOP3("ConversionFailure", "no encoder", "缺少编码器"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "No encoder for the output format's codec is available.",
                        "没有可用于输出格式编码的编码器。")},
    {AVBased::CONVERT_FAILURE_CODEC_ERROR,
     QT_TRANSLATE_NOOP3("ConversionFailure", "codec error", "编解码错误"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The source could not be decoded or the output could not be encoded.",
                        "无法解码源文件或无法编码输出文件。")},
    {AVBased::CONVERT_FAILURE_FILTER_ERROR,
     QT_TRANSLATE_NOOP3("ConversionFailure", "edits failed", "编辑效果失败"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The task's picture or sound edits could not be applied.",
                        "无法应用该任务的画面或声音编辑效果。")},
    {AVBased::CONVERT_FAILURE_DISK_FULL,
     QT_TRANSLATE_NOOP3("ConversionFailure", "disk full", "磁盘已满"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The disk is full: free some space or choose another output folder.",
                        "磁盘已满：请释放空间或选择其他输出文件夹。")},
    {AVBased::CONVERT_FAILURE_FILE_TOO_LARGE,
     QT_TRANSLATE_NOOP3("ConversionFailure", "file too large", "文件过大"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The output folder's file system cannot hold a file this large: split the "
                        "output or choose another folder.",
                        "输出文件夹的文件系统无法容纳这么大的文件：请分割输出或选择其他文件夹。")},
    {AVBased::CONVERT_FAILURE_OUTPUT_ERROR,
     QT_TRANSLATE_NOOP3("ConversionFailure", "cannot write", "无法写入"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The output file could not be written: check that the output folder exists "
                        "and may be written to.",
                        "无法写入输出文件：请检查输出文件夹是否存在并且可写。")},
    {AVBased::CONVERT_FAILURE_VERIFY_FAILED,
     QT_TRANSLATE_NOOP3("ConversionFailure", "output incomplete", "输出不完整"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The finished output lacks streams or length, so it was not kept.",
                        "完成的输出文件缺少流或长度不足，因此未保留。")},
    {AVBased::CONVERT_FAILURE_SPLIT_IMPOSSIBLE,
     QT_TRANSLATE_NOOP3("ConversionFailure", "cannot split", "无法分割"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The output cannot be split into parts of the chosen size.",
                        "无法按所选大小分割输出文件。")},
    {AVBased::CONVERT_FAILURE_SOURCE_EMPTY,
     QT_TRANSLATE_NOOP3("ConversionFailure", "empty", "没有内容"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The source holds no pictures or sound to convert in the chosen range.",
                        "源文件在所选范围内没有可转换的画面或声音。")},
    {AVBased::CONVERT_FAILURE_DISC_INCOMPLETE,
     QT_TRANSLATE_NOOP3("ConversionFailure", "incomplete", "光盘不完整"),
     QT_TRANSLATE_NOOP3("ConversionFailure",
                        "The disc is not whole: a file it needs is missing, damaged or cut short, "
                        "so it was not copied.",
                        "光盘不完整：它所需的文件缺失、损坏或被截短，因此未复制。")},
};

// Compares row by row from the top and returns a pointer into the static table, which callers must
// not free. CONVERT_FAILURE_DISK_FULL, for example, is found at the ninth row.
const FailureWords* wordsOf(int failure) {
    for (const FailureWords& words : kFailureWords) {
        if (words.failure == failure) {
            return &words;
        }
    }
    // CONVERT_FAILURE_NONE ends here too, having no row, so callers must test the pointer before
    // using it.
    return nullptr;
}

// Must equal the context named in the table's macros, or the lookup would search a context in
// which these texts were not entered.
constexpr char kContext[] = "ConversionFailure";

}  // namespace

// The empty result is a signal: the task list then shows its plain error word without a reason.
QString ConversionFailure::shortText(int failure) {
    const FailureWords* words = wordsOf(failure);
    return words != nullptr ? translated(kContext, words->shortText) : QString();
}

QString ConversionFailure::sentence(int failure) {
    const FailureWords* words = wordsOf(failure);
    // The fallback goes through tr(), whose context Q_DECLARE_TR_FUNCTIONS sets to the same name,
    // so it is filed with the table's texts.
    return words != nullptr ? translated(kContext, words->sentence)
                            : tr("The conversion failed.", "转换失败。");
}

// For the disk-full kind with detail "/out/a.mp4" the result is the disk-full sentence, a line
// break and that path. The detail is appended as given, untranslated; an empty one leaves no
// trailing line break.
QString ConversionFailure::explain(int failure, const QString& detail) {
    const QString text = sentence(failure);
    return detail.isEmpty() ? text : text + QLatin1Char('\n') + detail;
}
