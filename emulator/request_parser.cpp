#include "emulator/request_parser.h"

#include "protocol/orbisk_protocol.h"

namespace orbsim {

void RequestParser::expire(double t, std::vector<ParserEvent> &out)
{
    if (!partial_.empty() && t - last_ > gap_) {
        out.push_back({ParserEvent::Dropped, partial_, "request cut short"});
        partial_.clear();
    }
}

void RequestParser::feed(uint8_t byte, double t, std::vector<ParserEvent> &out)
{
    expire(t, out);
    last_ = t;
    if (partial_.empty()) {
        int need = orb_request_length(byte);
        if (need <= 0) {
            out.push_back({ParserEvent::Dropped, {byte}, "unknown command byte"});
            return;
        }
        need_ = need;
    }
    partial_.push_back(byte);
    if (static_cast<int>(partial_.size()) == need_) {
        out.push_back({ParserEvent::Request, partial_, {}});
        partial_.clear();
    }
}

} // namespace orbsim
