/* The orbk_ sensor library: a serial port layer on port numbers 0 to 9, device
 * binding, one function per sensor command, the short EEPROM commands and a
 * keyboard poll for the console tools. Usable from C and C++: link liborbk.a
 * and the C++ runtime (g++, or gcc with -lstdc++); nothing else is needed.
 * Only the orbk_ functions below are visible outside the library.
 *
 * Results: the port layer and orbk_send give 0 on success, the command
 * functions 1; every failure is one of the negative status codes below.
 *
 * Threads: the library keeps its port and device tables in plain module
 * state with no lock. Call it from one thread at a time (one caller at a
 * time for the whole library, not per device). Every call blocks until its
 * bytes have moved or its timeouts have run out.
 *
 * Ports: "COMn" is the entry COMn of the folder named by the environment
 * variable ORBISK_PORTS when it is set, else /dev/ttyS<n-1>. Before each
 * request the input waiting on the device's port is discarded, so a late or
 * extra byte of an earlier reply cannot be taken for the next answer. */
#ifndef ORBK_H
#define ORBK_H

#include <stdint.h>

#if defined(__GNUC__)
#define ORBK_API __attribute__((visibility("default")))
#else
#define ORBK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes; orbk_error_text gives their texts. */
#define ORBK_OK 0
#define ORBK_ERR_GENERAL (-1)
#define ORBK_ERR_PORT_NUMBER (-2)
#define ORBK_ERR_PORT_WRITE (-3)
#define ORBK_ERR_PORT_READ (-4)
#define ORBK_ERR_READ_LENGTH (-5) /* port layer only; the library passes it on as -4 */
#define ORBK_ERR_READ_TIMEOUT (-6)
#define ORBK_ERR_CHECKSUM (-7)
#define ORBK_ERR_DEVICE (-8)
#define ORBK_ERR_EEPROM_DATA (-9)
#define ORBK_ERR_EEPROM_ADDRESS (-10)
#define ORBK_ERR_GYRO_SCALE (-11)

#define ORBK_PORTS 10   /* port numbers 0 to 9, port n is "COMn" */
#define ORBK_DEVICES 17 /* device numbers 0 to 16 */

/* ---- Reply words and checksum ---- */

/* Unsigned big-endian word at p, 0 to 65535. */
ORBK_API int orbk_be16(const unsigned char *p);
/* The same word as a two's-complement signed value. */
ORBK_API int16_t orbk_be16s(const unsigned char *p);
/* Checksum of a reply of count bytes, 0 to 65535; -1 when count < 4. */
ORBK_API int orbk_checksum(const unsigned char *p, int count);

/* ---- Serial port layer ---- */

/* Opens "COMn" exclusively and prints "trying to open port: COMn # n".
 * Gives port, -2 for a number outside 0 to 9 (nothing printed), -1 when the
 * device cannot be opened or is held by another handle. */
ORBK_API int orbk_com_open(int port);
/* Line settings: baud in bits per second, data bits 5 to 8, parity code
 * 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 1 (one) or the stop-bits
 * code 0 (one) or 2 (two). 0, or -1. */
ORBK_API int orbk_com_settings(int port, int baud, int dataBits, int parity, int stopBits);
/* Timeouts in ms: a read of n bytes ends by 10 * n + readTimeout, or
 * readTimeout after the last byte; a write of n bytes by 10 * n + writeTimeout. */
ORBK_API int orbk_com_timeouts(int port, int readTimeout, int writeTimeout);
/* 0 when all count bytes were written within the timeout, else -3. */
ORBK_API int orbk_com_write(int port, const unsigned char *data, int count);
/* 0 when exactly count bytes arrived; -5 when fewer arrived before the
 * timeouts ran out; -4 on a failed read; 0 at once for count <= 0. */
ORBK_API int orbk_com_read(int port, unsigned char *buf, int count);
/* Closes the port; a closed port has no handle until it is opened again. */
ORBK_API void orbk_com_close(int port);
/* Open, line settings, timeouts 50/50: the port number or the first failing
 * step's status (the port stays open when settings or timeouts fail). */
ORBK_API int orbk_open_port(int port, int baud, int dataBits, int parity, int stopBits);
/* Why the last of the calls above that failed did so, in words ("COM4 does
 * not exist", "COM1 is already in use", "COM1 cannot run at 0 baud"): their
 * status alone is -1 or -2. Never empty. */
ORBK_API const char *orbk_com_failure(void);

/* ---- Devices ---- */

/* Binds a device number 0 to 16 to a port 0 to 9; gives the device, -8 or -2.
 * Several devices may share one port. */
ORBK_API int orbk_map_device(int device, int port);
/* Clears the device's binding and closes its port unless another bound device
 * still uses it. A device that is not bound is left alone: nothing is closed. */
ORBK_API void orbk_unmap_device(int device);

/* One exchange: discards waiting input, sends the command byte and reads
 * replyLength bytes into reply, then checks the checksum. 0, -3, -4, -7 or -8.
 * The echo byte is not checked. */
ORBK_API int orbk_send(int device, unsigned char command, unsigned char *reply, int replyLength);

/* ---- Sensor commands: 1 on success, else a negative status ---- */

ORBK_API int orbk_get_serial(int device, int *serial);
/* text: at least 8 bytes; "UNK" on failure, "" for a version word of 0. */
ORBK_API int orbk_get_firmware(int device, char *text);
ORBK_API int orbk_get_temperature(int device, float *celsius);
ORBK_API int orbk_get_timer(int device, float *seconds);
ORBK_API int orbk_get_raw(int device, float mag[3], float accel[3], float rate[3]);
/* mode 1: instantaneous; any other value: gyro-stabilized. */
ORBK_API int orbk_get_vectors(int device, float mag[3], float accel[3], float rate[3], int mode);
ORBK_API int orbk_get_quaternion(int device, float q[4], int mode);
ORBK_API int orbk_command06(int device);
/* m[i][j] is the element in row i + 1, column j + 1. */
ORBK_API int orbk_get_matrix(int device, float m[3][3], int mode);
ORBK_API int orbk_get_quat_vectors(int device, float q[4], float mag[3], float accel[3], float rate[3]);
ORBK_API int orbk_get_euler(int device, float *pitch, float *roll, float *yaw, int mode);
/* The short EEPROM replies carry no checksum: a reply counts only as its two
 * bytes followed by a few character times of silence (at least 1 ms). A
 * byte more, or a reply cut short, gives -4 once the line has been quiet
 * for the read's timeout (at most a second), so its tail is not taken for
 * the next word. */
ORBK_API int orbk_read_eeprom(int device, int16_t address, int16_t *value);
ORBK_API int orbk_write_eeprom(int device, int16_t address, const int16_t *value);
/* The gyro gain scale word; on a failed read it delivers 64 and gives -11. */
ORBK_API int orbk_read_gyro_scale(int device, int *scale);

/* ---- Other ---- */

ORBK_API const char *orbk_error_text(int status);
/* 1 and the key in *key when a key press is waiting on standard input,
 * otherwise 0 at once with *key unchanged.
 * When standard input is a terminal: the first call made while this process
 * is in the terminal's foreground switches it to single keys without echo
 * (no Enter needed) and installs handlers that put the terminal back at
 * exit and on every signal that would end the process (SIGINT, SIGTERM,
 * SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1/2, the fault signals...); a
 * signal the program already handles or ignores is left alone, and the
 * handler re-raises the signal with its default action after the restore.
 * A process in the background (`orbkdual 1 > log &`) gets 0 and leaves the
 * terminal's mode alone, so it is never stopped by SIGTTIN or SIGTTOU.
 * A pipe or file on standard input is read as it is. */
ORBK_API int orbk_poll_key(int *key);

#ifdef __cplusplus
}
#endif

#endif
