// Device binding, the exchange routine and one function per sensor command.
#include "sensorlib/orbk.h"
#include "sensorlib/orbk_internal.h"

#include "protocol/orbisk_protocol.h"

#include <cstdio>
#include <cstring>

namespace {

int devicePort[ORBK_DEVICES];
bool deviceBound[ORBK_DEVICES];
int deviceGyroScale[ORBK_DEVICES];

const int kReplyBuffer = 128;

// Single-precision constants of the conversions.
const float kUnit = 8192.0f;
const float kTick = 0.0065536f;
const float kTemperatureStep = 0.12207f;
const float kDegreesPerCount = 0.0054931640625f; // 360 / 65536

bool validDevice(int device) { return device >= 0 && device < ORBK_DEVICES; }

// G * 8192 * 0.0065536, formed in extended precision and stored as a float.
float rateDivisor(int device)
{
    long double d = (long double)deviceGyroScale[device] * (long double)kUnit * (long double)kTick;
    return (float)d;
}

float sword(const unsigned char *p) { return (float)orbk_be16s(p); }

// One exchange into a local reply buffer (the longest reply is 31 bytes);
// on success decode reads the reply and the result is 1, otherwise the
// exchange's status and the outputs are left alone.
template <class Decode>
int exchange(int device, unsigned char command, int length, Decode decode)
{
    unsigned char r[kReplyBuffer];
    int rc = orbk_send(device, command, r, length);
    if (rc < 0) return rc;
    decode(static_cast<const unsigned char *>(r));
    return 1;
}

// The exchanges that carry angular rates. The device's rate divisor is
// formed first, so a device outside the table fails before it is used.
template <class Decode>
int rateExchange(int device, unsigned char command, int length, Decode decode)
{
    if (!validDevice(device)) return ORBK_ERR_DEVICE;
    float divisor = rateDivisor(device);
    return exchange(device, command, length, [&](const unsigned char *r) { decode(r, divisor); });
}

// Magnetic field, acceleration and angular rate, three signed words each,
// from p on.
void decodeVectors(const unsigned char *p, float divisor, float mag[3], float accel[3], float rate[3])
{
    for (int i = 0; i < 3; ++i) {
        mag[i] = sword(p + 2 * i) / kUnit;
        accel[i] = sword(p + 6 + 2 * i) / kUnit;
        rate[i] = sword(p + 12 + 2 * i) / divisor;
    }
}

// The unsigned word at offset of a reply, for the one-word commands.
int replyWord(int device, unsigned char command, int length, int offset, int *word)
{
    return exchange(device, command, length, [&](const unsigned char *r) { *word = orbk_be16(r + offset); });
}

// The short EEPROM commands: the request once device and address pass, then
// the word that answers it, which carries neither echo byte nor checksum.
int eepromExchange(int device, int16_t address, const unsigned char *request, int length, int16_t *word)
{
    if (!validDevice(device)) return ORBK_ERR_DEVICE;
    int port = devicePort[device];
    if (address < 0 || address > 255) return ORBK_ERR_EEPROM_ADDRESS;
    // These replies carry no checksum: a stray byte would pass as the word.
    orbk_internal::discardInput(port);
    int rc = orbk_com_write(port, request, length);
    if (rc != 0) return rc;
    unsigned char r[2];
    if (orbk_internal::readUncheckedReply(port, r, 2) != ORBK_OK) return ORBK_ERR_PORT_READ;
    *word = orbk_be16s(r);
    return 1;
}

const char *const kErrorText[] = {
    "Undefined error",
    "General failure",
    "Invalid port number",
    "Port write error",
    "Port read error",
    "Port read length error",
    "Port read timout error",
    "Checksum error",
    "Invalid device Number",
    "EEPROM data error",
    "EEPROM address error",
    "Unable to read gyro scale from EEPROM",
};

} // namespace

extern "C" {

int orbk_be16(const unsigned char *p) { return (int)orb_word(p); }

int16_t orbk_be16s(const unsigned char *p) { return (int16_t)(uint16_t)orb_word(p); }

int orbk_checksum(const unsigned char *p, int count)
{
    if (count < 4) return -1;
    return orb_checksum(p, (size_t)count);
}

const char *orbk_error_text(int status)
{
    if (status > 0 || status < ORBK_ERR_GYRO_SCALE) return kErrorText[0];
    return kErrorText[-status];
}

int orbk_map_device(int device, int port)
{
    if (!validDevice(device)) return ORBK_ERR_DEVICE;
    if (port < 0 || port >= ORBK_PORTS) return ORBK_ERR_PORT_NUMBER;
    devicePort[device] = port;
    deviceGyroScale[device] = 64;
    deviceBound[device] = true;
    return device;
}

void orbk_unmap_device(int device)
{
    // A device that was never bound (or is unbound already) has no port to
    // close; port 0 of the empty entry may be another device's.
    if (!validDevice(device) || !deviceBound[device]) return;
    int port = devicePort[device];
    deviceBound[device] = false;
    devicePort[device] = 0;
    for (int d = 0; d < ORBK_DEVICES; ++d)
        if (deviceBound[d] && devicePort[d] == port) return; // still in use
    orbk_com_close(port);
}

int orbk_send(int device, unsigned char command, unsigned char *reply, int replyLength)
{
    if (!validDevice(device)) return ORBK_ERR_DEVICE;
    int port = devicePort[device];
#ifdef ORBK_TRACE
    std::printf("orbk_send: port #: %d\n", port);
#endif
    // Whatever is waiting now belongs to no request of ours; read with the
    // reply, it would shift every later exchange.
    orbk_internal::discardInput(port);
    int rc = orbk_com_write(port, &command, 1);
#ifdef ORBK_TRACE
    std::printf("orbk_send: tx status : %d\n", rc);
#endif
    if (rc != 0) return rc;
    if (replyLength <= 0) return ORBK_OK;
    rc = orbk_com_read(port, reply, replyLength);
#ifdef ORBK_TRACE
    std::printf("orbk_send: rx status : %d\n", rc);
#endif
    if (rc != 0) return ORBK_ERR_PORT_READ;
    // A reply of fewer than 4 bytes holds no checksum word to compare.
    if (replyLength < 4) rc = ORBK_ERR_CHECKSUM;
    else if (orbk_be16(reply + replyLength - 2) != orbk_checksum(reply, replyLength)) rc = ORBK_ERR_CHECKSUM;
#ifdef ORBK_TRACE
    std::printf("orbk_send: final status : %d\n", rc);
#endif
    return rc;
}

int orbk_get_serial(int device, int *serial)
{
    int word = 0;
    int rc = replyWord(device, ORB_CMD_SERIAL, orb_reply_length(ORB_CMD_SERIAL), 1, &word);
    *serial = rc < 0 ? 0 : word;
    return rc;
}

int orbk_get_firmware(int device, char *text)
{
    int v = 0;
    int rc = replyWord(device, ORB_CMD_FIRMWARE, orb_reply_length(ORB_CMD_FIRMWARE), 1, &v);
    if (rc < 0) {
        std::strcpy(text, "UNK");
        return rc;
    }
    // A version word of 0 has no version text: leave an empty one rather
    // than whatever the caller's buffer held.
    if (v == 0) {
        text[0] = '\0';
    } else {
        // At most "65.5.35": seven characters and the terminator.
        char version[24];
        int n = std::snprintf(version, sizeof version, "%d.%d.%d", v / 1000, (v % 1000) / 100, v % 100);
        std::memcpy(text, version, (size_t)n + 1);
    }
    return 1;
}

int orbk_get_temperature(int device, float *celsius)
{
    int word = 0;
    int rc = replyWord(device, ORB_CMD_TEMPERATURE, orb_reply_length(ORB_CMD_TEMPERATURE), 1, &word);
    *celsius = rc < 0 ? 0 : (float)word * kTemperatureStep;
    return rc;
}

int orbk_get_timer(int device, float *seconds)
{
    // Its own exchange: never the ticks of the temperature's reply.
    int ticks = 0;
    int rc = replyWord(device, ORB_CMD_TEMPERATURE, orb_reply_length(ORB_CMD_TEMPERATURE), 3, &ticks);
    *seconds = rc < 0 ? 0 : (float)ticks * kTick;
    return rc;
}

int orbk_get_raw(int device, float mag[3], float accel[3], float rate[3])
{
    return exchange(device, ORB_CMD_RAW_BITS, orb_reply_length(ORB_CMD_RAW_BITS), [&](const unsigned char *r) {
        for (int i = 0; i < 3; ++i) {
            mag[i] = (float)orbk_be16(r + 1 + 2 * i);
            accel[i] = (float)orbk_be16(r + 7 + 2 * i);
            rate[i] = (float)orbk_be16(r + 13 + 2 * i);
        }
    });
}

int orbk_get_vectors(int device, float mag[3], float accel[3], float rate[3], int mode)
{
    unsigned char command = mode == 1 ? ORB_CMD_INST_VECTORS : ORB_CMD_STAB_VECTORS;
    return rateExchange(device, command, orb_reply_length(command), [&](const unsigned char *r, float divisor) {
        decodeVectors(r + 1, divisor, mag, accel, rate);
    });
}

int orbk_get_quaternion(int device, float q[4], int mode)
{
    unsigned char command = mode == 1 ? ORB_CMD_INST_QUATERNION : ORB_CMD_STAB_QUATERNION;
    return exchange(device, command, orb_reply_length(command), [&](const unsigned char *r) {
        for (int i = 0; i < 4; ++i) q[i] = sword(r + 1 + 2 * i) / 8192;
    });
}

int orbk_command06(int device)
{
    return exchange(device, ORB_CMD_CAPTURE_BIAS, orb_reply_length(ORB_CMD_CAPTURE_BIAS), [](const unsigned char *) {});
}

int orbk_get_matrix(int device, float m[3][3], int mode)
{
    unsigned char command = mode == 1 ? ORB_CMD_INST_MATRIX : ORB_CMD_STAB_MATRIX;
    return exchange(device, command, orb_reply_length(command), [&](const unsigned char *r) {
        // The wire sends the matrix column by column.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m[i][j] = sword(r + 1 + 2 * (3 * j + i)) / kUnit;
    });
}

int orbk_get_quat_vectors(int device, float q[4], float mag[3], float accel[3], float rate[3])
{
    return rateExchange(device, ORB_CMD_QUAT_VECTORS, orb_reply_length(ORB_CMD_QUAT_VECTORS), [&](const unsigned char *r, float divisor) {
        for (int i = 0; i < 4; ++i) q[i] = sword(r + 1 + 2 * i) / kUnit;
        decodeVectors(r + 9, divisor, mag, accel, rate);
    });
}

int orbk_get_euler(int device, float *pitch, float *roll, float *yaw, int mode)
{
    unsigned char command = mode == 1 ? ORB_CMD_INST_EULER : ORB_CMD_STAB_EULER;
    return exchange(device, command, orb_reply_length(command), [&](const unsigned char *r) {
        // Roll comes first on the wire.
        *roll = sword(r + 1) * kDegreesPerCount;
        *pitch = sword(r + 3) * kDegreesPerCount;
        *yaw = sword(r + 5) * kDegreesPerCount;
    });
}

int orbk_read_eeprom(int device, int16_t address, int16_t *value)
{
    const unsigned char req[ORB_REQ_EEPROM_READ_SHORT] = {ORB_CMD_EEPROM_READ_SHORT, (unsigned char)address};
    return eepromExchange(device, address, req, sizeof req, value);
}

int orbk_write_eeprom(int device, int16_t address, const int16_t *value)
{
    unsigned w = (uint16_t)*value;
    const unsigned char req[ORB_REQ_EEPROM_WRITE_SHORT] = {
        ORB_CMD_EEPROM_WRITE_SHORT, ORB_GUARD_A, (unsigned char)address,
        (unsigned char)(w >> 8), (unsigned char)(w & 0xFF), ORB_GUARD_B};
    int16_t echo = 0;
    int rc = eepromExchange(device, address, req, sizeof req, &echo);
    if (rc < 0) return rc;
#ifdef ORBK_TRACE
    std::printf("eeprom check returned: %d\n", echo);
#endif
    return echo == *value ? 1 : ORBK_ERR_EEPROM_DATA;
}

int orbk_read_gyro_scale(int device, int *scale)
{
    int16_t word = 0;
    int rc = orbk_read_eeprom(device, ORB_ADDR_GYRO_GAIN_SCALE, &word);
    if (rc == ORBK_ERR_DEVICE) return rc;
    if (rc < 0) {
        // No word to deliver: hand back the scale the conversions use.
        *scale = 64;
        return ORBK_ERR_GYRO_SCALE;
    }
    *scale = word;
    return 1;
}

} // extern "C"
