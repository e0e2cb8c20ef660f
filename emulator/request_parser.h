// Cuts the byte stream from the line into requests. The framing rule (how
// long a request is, given its first byte) belongs to the bus. Bytes that
// start no request are skipped, and a request cut short is dropped once the
// line has been quiet for longer than the gap while a client had the port
// open: a request that spans a close and reopen of the port survives.
#ifndef ORBSIM_REQUEST_PARSER_H
#define ORBSIM_REQUEST_PARSER_H

#include <cstdint>
#include <string>
#include <vector>

namespace orbsim {

struct ParserEvent {
    enum Kind { Request, Dropped } kind;
    std::vector<uint8_t> bytes;
    std::string why;            // for Dropped
    std::vector<uint8_t> tags;  // the tag each byte was fed with
};

// Length in bytes of the request that starts with this byte; 0 when no
// request starts with it.
using RequestLength = int (*)(unsigned firstByte);

// The RS-232 form: the command byte and its arguments.
int rs232RequestLength(unsigned firstByte);

class RequestParser {
public:
    explicit RequestParser(double gapSeconds = 0.05, RequestLength length = rs232RequestLength)
        : gap_(gapSeconds), length_(length)
    {
    }

    // One byte received at time t (seconds); the tag (for example the
    // parity the line had) comes back with the request.
    void feed(uint8_t byte, double t, std::vector<ParserEvent> &out, uint8_t tag = 0);
    // Drops a partial request when the gap has passed by time t.
    void expire(double t, std::vector<ParserEvent> &out);
    void reset()
    {
        partial_.clear();
        tags_.clear();
    }
    // The port was opened again at time t: the gap of a partial request
    // counts from now, not from its last byte.
    void resume(double t)
    {
        if (!partial_.empty() && t > last_) last_ = t;
    }
    bool pending() const { return !partial_.empty(); }
    // When a partial request will be dropped.
    double deadline() const { return last_ + gap_; }
    double gap() const { return gap_; }

private:
    double gap_;
    RequestLength length_;
    std::vector<uint8_t> partial_;
    std::vector<uint8_t> tags_;
    int need_ = 0;
    double last_ = 0;
};

} // namespace orbsim

#endif
