// Which task items hold which shared importer, for the whole run: the items
// made from one file or disc share its importer, and the last one to let
// go of it frees it. One registry serves every kind of item.
//
// GUI thread only.
#pragma once

namespace AVBased {
class IAVImporter;
}

class SharedImporters {
public:
    // Records (item, importer) unless that pair is there. Null is ignored.
    static void hold(const void* item, AVBased::IAVImporter* importer);
    // Forgets every importer item holds, and frees each that no other item
    // holds any more.
    static void release(const void* item);
    // How many items hold importer.
    static int holders(AVBased::IAVImporter* importer);
};
