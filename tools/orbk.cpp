// Command test: every data command of one sensor once, then one EEPROM read.
#include "sensorlib/orbk.h"
#include "tools/toolkit.h"

#include <cstdio>
#include <cstdlib>

using namespace orbktool;

// The steps run in a fixed order; each prints its title, then either the values or an error line,
// and the next step runs even after a failure, so the exit status is 0 whenever startup succeeded.
int main(int argc, char **argv)
{
    lineBuffered();
    int status = 0;
    // On a refused command line or a port that fails to open this returns false with the exit
    // status already set, 1 for usage and 255 for an open failure in the transcripts above.
    if (!startOnePort(argc, argv, "Orbel C-Serial port test\n", "usage:  orbk <portNumber>\n", &status))
        return status;
    // The returned string is released with std::free just before exit.
    char *firmware = printSensorInfo(1);

    float value = 0;
    int rc;
    std::printf("Temperature ");
    // A negative rc is an error code handed to printError in place of the value; the blank line
    // after each step separates the blocks of output.
    rc = orbk_get_temperature(1, &value);
    if (rc < 0) printError(rc);
    else std::printf("%3.2f degrees C.\n", value);
    std::printf("\n");

    std::printf("Timer seconds since last rollover\n");
    rc = orbk_get_timer(1, &value);
    if (rc < 0) printError(rc);
    else std::printf(" -> %f\n", value);
    std::printf("\n");

    // The same arrays are reused by every vector step, so each step overwrites what the one before
    // it left.
    float mag[3] = {0, 0, 0}, accel[3] = {0, 0, 0}, rate[3] = {0, 0, 0};
    std::printf("Raw sensor data\n");
    rc = orbk_get_raw(1, mag, accel, rate);
    if (rc < 0) printError(rc);
    else printVectors(mag, accel, rate);
    std::printf("\n");

    // Mode 1 asks for instantaneous data and mode 2 for stabilized data, matching the titles.
    static const struct { int mode; const char *title; } vectorSteps[] = {
        {1, "Instantaneous Vectors\n"}, {2, "Stabilized Vectors\n"}};
    for (const auto &s : vectorSteps) {
        std::printf("%s", s.title);
        rc = orbk_get_vectors(1, mag, accel, rate, s.mode);
        if (rc < 0) printError(rc);
        else printVectors(mag, accel, rate);
        std::printf("\n");
    }

    float q[4] = {0, 0, 0, 0};
    static const struct { int mode; const char *title; } quaternionSteps[] = {
        {1, "Instantaneous Quaternions\n"}, {2, "Stabilized Quaternions\n"}};
    for (const auto &s : quaternionSteps) {
        std::printf("%s", s.title);
        rc = orbk_get_quaternion(1, q, s.mode);
        if (rc < 0) printError(rc);
        else printQuaternion(q);
        std::printf("\n");
    }

    float m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    std::printf("Instantaneous orientation matrix\n");
    rc = orbk_get_matrix(1, m, 1);
    if (rc < 0) printError(rc);
    else printMatrix(m);
    std::printf("\n");

    float pitch = 0, roll = 0, yaw = 0;
    static const struct { int mode; const char *title; } eulerSteps[] = {
        {1, "Instantaneous Euler angles\n"}, {2, "Stabilized Euler angles\n"}};
    for (const auto &s : eulerSteps) {
        std::printf("%s", s.title);
        rc = orbk_get_euler(1, &pitch, &roll, &yaw, s.mode);
        if (rc < 0) printError(rc);
        else printEuler(pitch, roll, yaw);
        std::printf("\n");
    }

    std::printf("Stabilized Quaternions & Vectors\n");
    rc = orbk_get_quat_vectors(1, q, mag, accel, rate);
    if (rc < 0) {
        printError(rc);
    } else {
        printQuaternion(q);
        printVectors(mag, accel, rate);
    }
    std::printf("\n");

    std::printf("Stabilized orientation matrix\n");
    rc = orbk_get_matrix(1, m, 2);
    if (rc < 0) printError(rc);
    else printMatrix(m);
    std::printf("\n");

    std::printf("EEPROM read \n");
    int16_t word = 0;
    rc = orbk_read_eeprom(1, 134, &word);
    if (rc < 0) printError(rc);
    else std::printf("value at addr. %d : %u \n", 134, (unsigned)(uint16_t)word);

    std::free(firmware);
    // The device mapped at startup is released; no step failure changes the status returned.
    orbk_unmap_device(1);
    return 0;
}
