// What the library's own files share and nobody outside sees (the library is
// built with hidden visibility and only the orbk_ functions are exported).
#pragma once

namespace orbk_internal {

// Drops whatever input is waiting on the port: a late, split or extra reply
// of an earlier exchange must not be read as the answer to the next request.
void discardInput(int port);

// Reads a reply that carries no checksum to catch a shifted word: exactly
// count bytes, then silence for a few character times. A short reply or a
// byte too many gives ORBK_ERR_PORT_READ once the line has gone quiet, so
// its late tail is not taken for the next reply. Otherwise ORBK_OK.
int readUncheckedReply(int port, unsigned char *buf, int count);

} // namespace orbk_internal
