/* Timing of the replies that carry no checksum (the short EEPROM read and
 * write): a stray or late byte cannot be told from the word itself, only by
 * when it comes. The library and orbnet take such a reply by one rule:
 * exactly its bytes, then silence for a few character times; a reply cut
 * short or followed by more is refused once the line has gone quiet, so its
 * tail is not read as the next reply. Plain C, like the protocol header. */
#ifndef ORBISK_UNCHECKED_REPLY_H
#define ORBISK_UNCHECKED_REPLY_H

/* Silence after the last byte, in character times, and never less than a
 * USB frame, in which an adapter may hold back what follows. */
#define ORB_TRAILING_CHARS 4
#define ORB_TRAILING_FLOOR_US 1000
/* How long a refused reply's tail is waited out at most: a line that never
 * goes quiet (a sensor in continuous mode) is given up on. */
#define ORB_QUIET_LIMIT_MS 1000

/* Microseconds of silence that end a good reply, at a line rate and a
 * character of bitsPerChar (start, data, parity and stop bits). */
static inline long orb_trailing_us(long baud, int bitsPerChar)
{
    long us = baud > 0 ? (ORB_TRAILING_CHARS * bitsPerChar * 1000000L + baud - 1) / baud : 0;
    return us > ORB_TRAILING_FLOOR_US ? us : ORB_TRAILING_FLOOR_US;
}

#endif
