// The one exception type of the core: a broken internal invariant. The
// binding layer turns it into the module's internal-error exception.
#pragma once

#include <stdexcept>

namespace qalamor {

struct InternalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qalamor
