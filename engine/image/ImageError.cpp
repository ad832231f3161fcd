/*
 * Sorts the exception being handled by type, by throwing it again, and writes its code and message
 * to the thread's error object.
 */
#include "ImageError.h"

namespace medabri {

void recordFailure(int line, const char* file) {
    ITarvoException* error = GetTarvoException();
    try {
        // With no exception being handled, this would end the process through std::terminate. The
        // handlers run from derived to base, as ImageFailure and std::bad_alloc are both
        // std::exceptions.
        throw;
    } catch (const ImageFailure& failure) {
        error->Set(failure.code(), failure.what(), line, file);
    } catch (const std::bad_alloc&) {
        error->Set(ERR_NO_MEMORY, "No enough memory", line, file);
    } catch (const std::exception& e) {
        error->Set(ERR_STD_EXCEPTION, e.what(), line, file);
    } catch (...) {
        error->Set(ERR_UNEXPECTED, "Unknown exception", line, file);
    }
}

}  // namespace medabri
