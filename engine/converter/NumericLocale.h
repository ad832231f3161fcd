// libavfilter reads the numbers of a filter description with strtod, which
// follows the calling thread's locale: a program whose locale writes a
// decimal comma would have "1.5" read as 1. Filter descriptions are built
// and parsed while one of these holds the C locale for this thread only.
#pragma once

#include <locale.h>

namespace kovrane {

class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (c_) {
            previous_ = uselocale(c_);
        }
    }
    ~CNumericLocale() {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace kovrane
