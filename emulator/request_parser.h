// Cuts the byte stream from the line into requests. Unknown bytes are
// skipped, and a request cut short is dropped once the line has been quiet
// for longer than the gap.
#ifndef ORBSIM_REQUEST_PARSER_H
#define ORBSIM_REQUEST_PARSER_H

#include <cstdint>
#include <string>
#include <vector>

namespace orbsim {

struct ParserEvent {
    enum Kind { Request, Dropped } kind;
    std::vector<uint8_t> bytes;
    std::string why; // for Dropped
};

class RequestParser {
public:
    explicit RequestParser(double gapSeconds = 0.05) : gap_(gapSeconds) {}

    // One byte received at time t (seconds).
    void feed(uint8_t byte, double t, std::vector<ParserEvent> &out);
    // Drops a partial request when the gap has passed by time t.
    void expire(double t, std::vector<ParserEvent> &out);
    void reset() { partial_.clear(); }
    bool pending() const { return !partial_.empty(); }
    // When a partial request will be dropped.
    double deadline() const { return last_ + gap_; }

private:
    double gap_;
    std::vector<uint8_t> partial_;
    int need_ = 0;
    double last_ = 0;
};

} // namespace orbsim

#endif
