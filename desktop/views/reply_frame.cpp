/*
 * Gives decoders the shared header, ticks, checksum and sum fields of either frame, reads a
 * reply's words into them, and scales a vector word for display.
 */
#include "desktop/views/reply_frame.h"

#include "desktop/shell/communication.h"
#include "desktop/shell/number_text.h"
#include "protocol/orbisk_protocol.h"
#include "desktop/shell/shared_state.h"

namespace orbisk::views {

// The fields are references into the shared state, so whatever a caller writes through them is
// stored there at once.
FrameFields frameFields(Frame frame)
{
    SharedState& s = shared();
    if (frame == Frame::Instant)
        return {s.InstantReplyHeader, s.InstantReplyTicks, s.InstantReplyChecksum, s.InstantReplySum};
    return {s.ReplyHeader, s.ReplyTicks, s.ReplyChecksum, s.ReplySum};
}

bool readReply(const QByteArray& reply, Frame frame, double* const words[], int n)
{
    // For n = 4 the reply is 13 bytes: header at 0, words at 1 to 8, ticks at 9 and 10, checksum
    // at 11 and 12.
    const int length = 2 * n + 5;
    if (n < 0 || reply.size() < length) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(reply.constData());
    FrameFields f = frameFields(frame);
    f.header = p[0];
    for (int k = 1; k <= n; ++k) *words[k - 1] = orb_word(p + 2 * k - 1);
    f.ticks = orb_word(p + 2 * n + 1);
    f.checksum = orb_word(p + length - 2);
    f.sum = orb_checksum(p, size_t(length));
    return f.sum == f.checksum;
}

double vectorValue(double word, double gainScale, int decimals)
{
    // The product comes first: a signed word of 16384 with gain scale 2000 gives 32768000 /
    // 32768000 = 1.
    return NumberText::RoundHalfEven(Communication::UnsignedToSigned(word) * gainScale / 32768000.0,
                                     decimals);
}

} // namespace orbisk::views
