#include "StopConvertThread.h"

#include "AVBased/converter.h"

void StopConvertThread::run() {
    if (converter != nullptr) {
        converter->Stop(true);
        converter->RemoveAllTasks();
    }
    madeFolders.removeEmptied();
}
