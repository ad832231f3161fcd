// Names the import gives to tasks. Any thread.
#pragma once

#include <QString>

// The destination name of a chapter task of a media file: the file's base
// name, "_", and the chapter's name without its extension and without what
// follows its first "[" (a language or track tag); blanks stay as they are.
QString chapterDestName(const QString& fileBaseName, const QString& chapterName);
