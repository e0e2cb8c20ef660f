/* Facts of the Orbisk serial protocol shared by the library, the desktop
 * programs and the emulator. Plain C so that every part can include it. */
#ifndef ORBISK_PROTOCOL_H
#define ORBISK_PROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Command codes (RS-232 form; on RS-485 the first byte is code * 16 + node). */
enum {
    ORB_CMD_RAW_BITS = 0x01,
    ORB_CMD_STAB_VECTORS = 0x02,
    ORB_CMD_INST_VECTORS = 0x03,
    ORB_CMD_INST_QUATERNION = 0x04,
    ORB_CMD_STAB_QUATERNION = 0x05,
    ORB_CMD_CAPTURE_BIAS = 0x06,
    ORB_CMD_TEMPERATURE = 0x07,
    ORB_CMD_EEPROM_READ_SHORT = 0x08,
    ORB_CMD_EEPROM_WRITE_SHORT = 0x09,
    ORB_CMD_INST_MATRIX = 0x0A,
    ORB_CMD_STAB_MATRIX = 0x0B,
    ORB_CMD_QUAT_VECTORS = 0x0C,
    ORB_CMD_INST_EULER = 0x0D,
    ORB_CMD_STAB_EULER = 0x0E,
    ORB_CMD_TARE = 0x0F,
    ORB_CMD_REMOVE_TARE = 0x11,
    ORB_CMD_QUAT_INST_VECTORS = 0x12,
    ORB_CMD_SET_GAINS = 0x24,
    ORB_CMD_READ_GAINS = 0x25,
    ORB_CMD_SELF_TEST = 0x27,
    ORB_CMD_EEPROM_READ = 0x28,
    ORB_CMD_EEPROM_WRITE = 0x29,
    ORB_CMD_EULER_ACC_RATE = 0x31,
    ORB_CMD_HARD_IRON_INIT = 0x40,
    ORB_CMD_HARD_IRON_COLLECT = 0x41,
    ORB_CMD_HARD_IRON_COMPUTE = 0x42,
    ORB_CMD_FIRMWARE = 0xF0,
    ORB_CMD_SERIAL = 0xF1
};

/* Request lengths of the commands that carry argument bytes. */
enum {
    ORB_REQ_EEPROM_READ_SHORT = 2,  /* 0x08, address */
    ORB_REQ_EEPROM_WRITE_SHORT = 6, /* 0x09, A, address, hi, lo, B */
    ORB_REQ_EEPROM_READ = 3,        /* 0x28, 0, address */
    ORB_REQ_EEPROM_WRITE = 7,       /* 0x29, A, 0, address, hi, lo, B */
    ORB_REQ_TARE = 4,               /* 0x0F or 0x11, three confirmation bytes */
    ORB_REQ_SELF_TEST = 2,          /* 0x27, shift byte */
    ORB_REQ_SET_GAINS = 7,          /* 0x24, three words */
    ORB_REQ_HARD_IRON_INIT = 3,     /* 0x40, A, C */
    ORB_REQ_HARD_IRON_COMPUTE = 6   /* 0x42, A, C, mode, field hi, field lo */
};

/* Guard bytes: every EEPROM write carries A right after the command byte and
 * B at its end; the hard-iron initialize and compute requests carry A and C. */
#define ORB_GUARD_A 0xA5u
#define ORB_GUARD_B 0x5Au
#define ORB_GUARD_HARD_IRON 0xC3u

/* The three confirmation bytes sent after tare and remove tare. */
#define ORB_TARE_CONFIRM_0 0x54u
#define ORB_TARE_CONFIRM_1 0x41u
#define ORB_TARE_CONFIRM_2 0x52u

/* EEPROM: 128 words at even byte addresses 0..254. */
#define ORB_EEPROM_WORDS 128
#define ORB_ADDR_BAUD 44
#define ORB_ADDR_COMM_MODE 46
#define ORB_ADDR_NODE_ADDRESS 64
#define ORB_ADDR_VG_120 120
#define ORB_ADDR_VG_126 126
#define ORB_ADDR_GYRO_GAIN_SCALE 130
#define ORB_ADDR_CONTINUOUS_MODE 132
#define ORB_ADDR_SERIAL_NUMBER 134
#define ORB_ADDR_FIRMWARE_VERSION 198
#define ORB_ADDR_ACCEL_GAIN_SCALE 230
#define ORB_ADDR_MAG_GAIN_SCALE 232
#define ORB_ADDR_TIMER_PRESCALER 238
#define ORB_ADDR_TIMER_POSTSCALER 240
#define ORB_ADDR_TIMER_COMPARE 242
#define ORB_ADDR_TIMER_UNUSED 244
#define ORB_ADDR_TIMER_TICKS_INTERVAL 246

/* Baud-rate codes of word 44. */
#define ORB_BAUD_CODE_19200 129
#define ORB_BAUD_CODE_38400 64
#define ORB_BAUD_CODE_115200 21

/* Default calculation cycle: 16 * 16 * 256 * 1 * 0.1 us = 6.5536 ms a tick. */
#define ORB_DEFAULT_PRESCALER 16
#define ORB_DEFAULT_POSTSCALER 16
#define ORB_DEFAULT_COMPARE 256
#define ORB_DEFAULT_TICKS_INTERVAL 1
#define ORB_TICK_SECONDS 0.0065536

/* Vectors: signed counts x gain scale / ORB_VECTOR_DIVISOR. */
#define ORB_VECTOR_DIVISOR 32768000.0

/* C++ may size buffers and checks by the lengths at compile time. */
#ifdef __cplusplus
#define ORB_CONSTEXPR constexpr
#else
#define ORB_CONSTEXPR
#endif

/* Reply length in bytes of an RS-232 command, or 0 for no reply / unknown. */
static ORB_CONSTEXPR inline int orb_reply_length(unsigned cmd)
{
    switch (cmd) {
    case ORB_CMD_RAW_BITS: case ORB_CMD_STAB_VECTORS: case ORB_CMD_INST_VECTORS:
    case ORB_CMD_INST_MATRIX: case ORB_CMD_STAB_MATRIX:
    case ORB_CMD_EULER_ACC_RATE: case ORB_CMD_HARD_IRON_COLLECT:
        return 23;
    case ORB_CMD_INST_QUATERNION: case ORB_CMD_STAB_QUATERNION:
        return 13;
    case ORB_CMD_CAPTURE_BIAS: case ORB_CMD_FIRMWARE: case ORB_CMD_SERIAL:
    case ORB_CMD_TARE: case ORB_CMD_REMOVE_TARE: case ORB_CMD_SET_GAINS:
    case ORB_CMD_HARD_IRON_INIT:
        return 5;
    case ORB_CMD_TEMPERATURE: case ORB_CMD_EEPROM_READ: case ORB_CMD_EEPROM_WRITE:
        return 7;
    case ORB_CMD_EEPROM_READ_SHORT: case ORB_CMD_EEPROM_WRITE_SHORT:
        return 2;
    case ORB_CMD_QUAT_VECTORS: case ORB_CMD_QUAT_INST_VECTORS:
        return 31;
    case ORB_CMD_INST_EULER: case ORB_CMD_STAB_EULER: case ORB_CMD_READ_GAINS:
    case ORB_CMD_HARD_IRON_COMPUTE:
        return 11;
    default:
        return 0;
    }
}

/* Request length in bytes of an RS-232 command, or 0 when unknown. */
static inline int orb_request_length(unsigned cmd)
{
    switch (cmd) {
    case ORB_CMD_EEPROM_READ_SHORT: return ORB_REQ_EEPROM_READ_SHORT;
    case ORB_CMD_EEPROM_WRITE_SHORT: return ORB_REQ_EEPROM_WRITE_SHORT;
    case ORB_CMD_EEPROM_READ: return ORB_REQ_EEPROM_READ;
    case ORB_CMD_EEPROM_WRITE: return ORB_REQ_EEPROM_WRITE;
    case ORB_CMD_TARE: case ORB_CMD_REMOVE_TARE: return ORB_REQ_TARE;
    case ORB_CMD_SELF_TEST: return ORB_REQ_SELF_TEST;
    case ORB_CMD_SET_GAINS: return ORB_REQ_SET_GAINS;
    case ORB_CMD_HARD_IRON_INIT: return ORB_REQ_HARD_IRON_INIT;
    case ORB_CMD_HARD_IRON_COMPUTE: return ORB_REQ_HARD_IRON_COMPUTE;
    default: return orb_reply_length(cmd) ? 1 : 0;
    }
}

/* RS-485 network form: the first byte of a request is code * 16 + node
 * address (1..15); codes 1..14 are in use, 0 and 15 never. The reply echoes
 * the plain code. Code 8 (short EEPROM read) is followed by the byte
 * address, code 9 (short EEPROM write) by guard A, address, value hi, lo,
 * guard B. */
#define ORB_NET_MAX_NODE 15
static inline unsigned orb_net_request_byte(unsigned code, unsigned node)
{
    return ((code & 0x0Fu) << 4) | (node & 0x0Fu);
}
static inline unsigned orb_net_code(unsigned first_byte) { return (first_byte >> 4) & 0x0Fu; }
static inline unsigned orb_net_node(unsigned first_byte) { return first_byte & 0x0Fu; }

/* Request length in bytes of the network request starting with this byte,
 * whichever node it addresses; 0 when no request starts with it. */
static inline int orb_net_request_length(unsigned first_byte)
{
    unsigned code = orb_net_code(first_byte);
    if (code == 0 || code == 15) return 0;
    if (code == ORB_CMD_EEPROM_READ_SHORT) return ORB_REQ_EEPROM_READ_SHORT;
    if (code == ORB_CMD_EEPROM_WRITE_SHORT) return ORB_REQ_EEPROM_WRITE_SHORT;
    return 1;
}

/* Reply length in bytes of a network command code; the short EEPROM write
 * is not answered. */
static inline int orb_net_reply_length(unsigned code)
{
    if (code == 0 || code >= 15 || code == ORB_CMD_EEPROM_WRITE_SHORT) return 0;
    return orb_reply_length(code);
}

/* Big-endian word at p. */
static inline unsigned orb_word(const unsigned char *p)
{
    return ((unsigned)p[0] << 8) | (unsigned)p[1];
}

static inline void orb_put_word(unsigned char *p, unsigned w)
{
    p[0] = (unsigned char)((w >> 8) & 0xFF);
    p[1] = (unsigned char)(w & 0xFF);
}

/* Checksum of a framed reply of n bytes: byte 0 plus every word between it
 * and the last two bytes, modulo 65536; -1 when n < 4. */
static inline int orb_checksum(const unsigned char *p, size_t n)
{
    if (n < 4) return -1;
    unsigned long sum = p[0];
    for (size_t i = 1; i + 2 < n; i += 2) sum += orb_word(p + i);
    return (int)(sum & 0xFFFFu);
}

/* A framed reply passes when its last word equals its checksum. */
static inline int orb_checksum_ok(const unsigned char *p, size_t n)
{
    return n >= 4 && (int)orb_word(p + n - 2) == orb_checksum(p, n);
}

/* Fill in the checksum of a framed reply of n bytes. */
static inline void orb_seal(unsigned char *p, size_t n)
{
    if (n >= 4) orb_put_word(p + n - 2, (unsigned)orb_checksum(p, n));
}

/* Tare test word: byte 0 plus the word of bytes 1-2, not reduced. */
static inline int orb_tare_reply_ok(const unsigned char *p, size_t n)
{
    return n == 5 && (unsigned long)p[0] + orb_word(p + 1) == orb_word(p + 3);
}

#ifdef __cplusplus
}
#endif

#endif
