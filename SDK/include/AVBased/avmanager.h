// The AV manager of libstelvor.so: the entry to reading media. It makes
// importers (media files, DVDs, edit timelines, HTML text), processing
// objects and codec objects, and holds the media libraries' options.
//
// One manager is made by CreateAVManager and owned by its caller until Free;
// every object it made must be released before that. It is driven from one
// thread (the GUI thread); the objects it makes state their own threads.
// Failures follow the convention of avbase_types.h.
#pragma once

#include <cstdint>

#include "TarvoRuntime.h"
#include "avimporter.h"
#include "avproc.h"

namespace AVBased {

// Option names of SetOption and GetOption.
// Decimal bit mask: bit 0 GPU decoding on, bit 1 GPU encoding with the first
// capability, bit 2 GPU encoding with the second.
constexpr const char* AVMANAGER_OPTION_GPU_ENABLED = "gpuenabled";
// Decimal bit mask of what this machine supports: 2 the first GPU encoding
// capability, 4 the second (read only).
constexpr const char* AVMANAGER_OPTION_GPU_SUPPORTED = "gpusupported";
// Path of the fontconfig file used for subtitles (UTF-8).
constexpr const char* AVMANAGER_OPTION_FONT_CONFIG = "mkvFontConfigPath";

// Prefix of IAVManager::GetVfwCodec names.
constexpr const char* VFW_CODEC_PREFIX = "VFW::";

struct VfwCodecState {
    int32_t size = 0;            // bytes
    const void* data = nullptr;  // owned by the codec object
};

// A Video-for-Windows codec's settings object. No such codecs exist on this
// platform; the interface is kept for the paths that ask for one.
class IVfwCodec {
public:
    virtual bool About(uintptr_t window) = 0;
    virtual bool Configure(uintptr_t window) = 0;
    // The codec's state, owned by the codec; null when it has none.
    virtual const VfwCodecState* GetState() = 0;
    virtual bool SetState(const void* data, int size) = 0;
    virtual void Release() = 0;
};

class IAVManager {
public:
    // Destroys the manager.
    virtual void Free() = 0;
    // A new, empty importer of a kind (IMPORTER_SIMPLE_EDIT, IMPORTER_DVD,
    // IMPORTER_HTML_TEXT), owned by the caller; null for an unknown name
    // (ERR_NOT_FOUND).
    virtual IAVImporter* CreateImporter(const char* name) = 0;
    // A new importer that has read the file at path (UTF-8): a media file, a
    // Blu-ray stream file or a ".seix" timeline; path may also be a source
    // locator text naming a media file with its movie and streams. Null when
    // the file cannot be read.
    virtual IAVImporter* CreateImporterByFile(const char* path) = 0;
    // Destroys the importers this manager made that no caller holds any more.
    // It never destroys an importer on which its caller has not yet called
    // Free; Free of the manager destroys every importer still left.
    virtual void ReleaseUselessImporters() = 0;
    // A new processing object of a name (AVPROC_* of avproc.h), owned by the
    // caller (Release); null for an unknown name (ERR_NOT_FOUND).
    virtual IAVFrameProc* CreateAVProc(const char* name) = 0;
    // The codec object for VFW_CODEC_PREFIX + codec name, owned by the caller
    // (Release); null when there is none.
    virtual IVfwCodec* GetVfwCodec(const char* name) = 0;
    virtual bool SetOption(const char* name, const char* value) = 0;
    // Writes the option's value as zero-terminated text into buffer; *size
    // is the buffer's size in bytes on entry and the text's length (without
    // the zero) on return. A buffer too small fails with
    // ERR_BUFFER_TOO_SMALL and *size set to the bytes needed (with the zero).
    virtual bool GetOption(const char* name, char* buffer, int* size) = 0;
};

}  // namespace AVBased

// appFolder: UTF-8 folder of the executable (resources beside it); reserved
// is 0. Null on failure.
TARVO_EXPORT AVBased::IAVManager* CreateAVManager(const char* appFolder, int reserved);
