/*
 * Compares UTF-8 strings through one ICU collator per thread, opened at that thread's first
 * comparison and closed when the thread ends.
 */
#include "grid/Collation.h"

#include <unicode/ucol.h>

#include <memory>
#include <stdexcept>

namespace tabulon {

namespace {

struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

std::unique_ptr<UCollator, CollatorCloser> openCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("", &status);
    // ICU's warning codes are negative and pass this test; only real errors throw.
    if (U_FAILURE(status))
        throw std::runtime_error("cannot open the root collation");
    // Accents still count at this strength: "a" ties with "A" but not with "á".
    ucol_setStrength(c, UCOL_SECONDARY);
    return std::unique_ptr<UCollator, CollatorCloser>(c);
}

// A collator is not safe to share between threads; runs may go on a worker.
UCollator* collator()
{
    // If opening throws, the variable stays uninitialized and the thread's next call tries again.
    thread_local auto c = openCollator();
    return c.get();
}

}  // namespace

int collate(std::string_view a, std::string_view b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(collator(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                static_cast<int32_t>(b.size()), &status);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace tabulon
