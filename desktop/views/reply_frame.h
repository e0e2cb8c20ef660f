#pragma once

#include <QByteArray>

// The decoder frame every view's decoder follows, on the shared state.
namespace orbisk::views {

// Which reply frame a decoder fills: the gyro-stabilized (and single-mode)
// decoders fill ReplyHeader, ReplyTicks, ReplyChecksum, ReplySum; the
// instantaneous ones the Instant... fields. The save gate of a mode takes
// the ticks of the mode's frame.
enum class Frame { Gyro, Instant };

struct FrameFields {
    double& header;
    double& ticks;
    double& checksum;
    double& sum;
};

// The shared fields of a frame.
FrameFields frameFields(Frame frame);

// Reads a reply of 2n + 5 bytes: header := byte 0; word k (k = 1..n) :=
// bytes 2k-1, 2k, unsigned, into *words[k-1]; ticks and the received
// checksum from the last four bytes; the sum of header, words and ticks
// modulo 65536 into the frame's sum. Everything is stored before the
// checksum is tested, so a reply that fails leaves its raw words in the set.
// True when the sum equals the received checksum; false also for a reply too
// short for its words (nothing is stored then).
bool readReply(const QByteArray& reply, Frame frame, double* const words[], int n);

// A vector word as the views show it: the signed word times the gain scale,
// divided by 32768000 (product first), rounded half to even.
double vectorValue(double word, double gainScale, int decimals);

} // namespace orbisk::views
