// What the library's own files share and nobody outside sees (the library is
// built with hidden visibility and only the orbk_ functions are exported).
#pragma once

namespace orbk_internal {

// Drops whatever input is waiting on the port: a late, split or extra reply
// of an earlier exchange must not be read as the answer to the next request.
void discardInput(int port);

} // namespace orbk_internal
