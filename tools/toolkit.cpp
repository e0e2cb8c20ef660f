/*
 * Gives the console tools their shared start-up and printing steps, all written to stdout with
 * printf. startOnePort chains number, validPort, usage, openPort and bindDevice. printSensorInfo
 * combines printSerial, newFirmwareBuffer and printFirmware, and it hands the firmware buffer to
 * the caller, who frees it.
 */
#include "tools/toolkit.h"

#include "sensorlib/orbk.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace orbktool {

void lineBuffered() { std::setvbuf(stdout, nullptr, _IOLBF, 0); }

int number(const char *text)
{
    if (!text) return 0;
    // strtol returns a long, which can be wider than int. With a 64-bit long, "5000000000" clamps
    // to INT_MAX and then fails validPort.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

bool validPort(int port) { return port >= 1 && port <= 9; }

void usage(const char *first)
{
    std::printf("%s", first);
    std::printf("        valid ports are 1..9, default is 1\n");
}

int openPort(int port, int baud, const char *failLine, const char *okFormat)
{
    int rc = orbk_open_port(port, baud, 8, 0, 1);
    if (rc < 0) {
        std::printf("%s", failLine);
        std::printf("Comm error %d, %s: %s\n", rc, orbk_error_text(rc), orbk_com_failure());
        return rc;
    }
    // okFormat receives the port number, not the open's status.
    std::printf(okFormat, port);
    return rc;
}

int bindDevice(int device, int port, const char *failLine, const char *okFormat)
{
    int rc = orbk_map_device(device, port);
    // A success is a positive device number, which okFormat prints. Zero is treated as a failure,
    // like a negative status.
    if (rc <= 0) {
        std::printf("%s", failLine);
        std::printf("%s\n", orbk_error_text(rc));
        return rc;
    }
    if (okFormat) std::printf(okFormat, rc);
    return rc;
}

bool startOnePort(int argc, char **argv, const char *banner, const char *usageLine, int *status)
{
    std::printf("%s", banner);
    int port = 1;
    if (argc > 1) {
        port = number(argv[1]);
        if (!validPort(port)) {
            usage(usageLine);
            *status = 1;
            return false;
        }
    }
    // Because of short-circuit evaluation, the bind is not tried when the open fails.
    if (openPort(port, 38400) < 0 || bindDevice(1, port) <= 0) {
        *status = -1;
        return false;
    }
    return true;
}

char *printSensorInfo(int device)
{
    // The serial status is ignored, so the firmware is read and printed even after a serial error.
    printSerial(device);
    std::printf("\n");
    char *firmware = newFirmwareBuffer();
    printFirmware(device, firmware);
    std::printf("\n");
    return firmware;
}

int printSerial(int device)
{
    int serial = 0;
    int rc = orbk_get_serial(device, &serial);
    if (rc < 0) std::printf("S/N Error - : %s\n", orbk_error_text(rc));
    else std::printf("Serial #: %d\n", serial);
    return rc;
}

int printFirmware(int device, char *text)
{
    std::printf("Firmware ");
    int rc = orbk_get_firmware(device, text);
    if (rc < 0) printError(rc);
    else std::printf("#: %s\n", text);
    return rc;
}

void printError(int status) { std::printf("Error - : %s\n", orbk_error_text(status)); }

void printQuaternion(const float q[4])
{
    for (int i = 0; i < 4; ++i) std::printf("  %d : %6.4f\n", i, q[i]);
}

void printVectors(const float mag[3], const float accel[3], const float rate[3])
{
    static const char *const label[3] = {"X", "Y", "Z"};
    std::printf("\tMag\t\tAccel\t\tAng Rate\n");
    for (int i = 0; i < 3; ++i) std::printf("  %s\t: %f\t%f\t%f\n", label[i], mag[i], accel[i], rate[i]);
}

void printMatrix(const float m[3][3])
{
    std::printf("-M-\t1\t\t2\t\t3\n");
    for (int r = 0; r < 3; ++r) {
        std::printf("  %d :", r + 1);
        for (int c = 0; c < 3; ++c) std::printf("\t%f", m[r][c]);
        std::printf("\n");
    }
}

void printEuler(float pitch, float roll, float yaw)
{
    std::printf("Pitch : %4.2f\n", pitch);
    std::printf("Roll  : %4.2f\n", roll);
    std::printf("Yaw   : %4.2f\n", yaw);
}

// The buffer holds 12 zeroed bytes. The caller releases it with free.
char *newFirmwareBuffer() { return static_cast<char *>(std::calloc(12, 1)); }

} // namespace orbktool
