/*
 * Feeds the line's bytes one at a time into the request being built, asks the bus's length
 * function how long it must grow, and reports each finished request, stray command byte or
 * abandoned partial request as an event in the caller's list.
 */
#include "emulator/request_parser.h"

#include "protocol/orbisk_protocol.h"

namespace orbsim {

int rs232RequestLength(unsigned firstByte) { return orb_request_length(firstByte); }

void RequestParser::expire(double t, std::vector<ParserEvent> &out)
{
    // Strictly greater: a byte that arrives exactly one gap after the previous one still joins the
    // request.
    if (!partial_.empty() && t - last_ > gap_) {
        out.push_back({ParserEvent::Dropped, partial_, "request cut short", tags_});
        reset();
    }
}

void RequestParser::feed(uint8_t byte, double t, std::vector<ParserEvent> &out, uint8_t tag)
{
    expire(t, out);
    last_ = t;
    if (partial_.empty()) {
        int need = length_(byte);
        if (need <= 0) {
            out.push_back({ParserEvent::Dropped, {byte}, "unknown command byte", {tag}});
            return;
        }
        need_ = need;
    }
    partial_.push_back(byte);
    tags_.push_back(tag);
    if (static_cast<int>(partial_.size()) == need_) {
        out.push_back({ParserEvent::Request, partial_, {}, tags_});
        reset();
    }
}

} // namespace orbsim
