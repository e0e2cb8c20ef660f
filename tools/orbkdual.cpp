// Two-sensor poller: the stabilized quaternion with vectors of one or two
// sensors, over and over, until the key s.
#include "sensorlib/orbk.h"
#include "tools/toolkit.h"

#include <cstdio>
#include <cstdlib>

using namespace orbktool;

namespace {

// Fills the quaternion and the three vectors in one call, then prints the title followed by either
// the error line or the values.
void pollDevice(int device, const char *title)
{
    float q[4] = {0, 0, 0, 0}, mag[3] = {0, 0, 0}, accel[3] = {0, 0, 0}, rate[3] = {0, 0, 0};
    int rc = orbk_get_quat_vectors(device, q, mag, accel, rate);
    std::printf("%s", title);
    if (rc < 0) {
        printError(rc);
        return;
    }
    printQuaternion(q);
    printVectors(mag, accel, rate);
}

} // namespace

int main(int argc, char **argv)
{
    lineBuffered();
    std::printf("Orbel C-Serial port test\n");
    int port = 1;
    int port2 = 0;
    // A second sensor is used only when a second port argument is given; any further arguments are
    // ignored.
    bool second = argc > 2;
    if (argc > 1) port = number(argv[1]);
    if (second) port2 = number(argv[2]);
    if (!validPort(port) || (second && !validPort(port2))) {
        usage("usage:  orbk <portNumber> <portNumber2>\n");
        return 1;
    }

    // Both ports open at 38400. Port 2 gets its own failure and success lines, so the output shows
    // which of the two opens failed.
    if (openPort(port, 38400) < 0) return -1;
    if (second && openPort(port2, 38400, "port 2 open failed.\n", "Port 2 is open as #%d - OK.\n") < 0)
        return -1;

    // Device 1 is bound to the first port and device 2 to the second. A result of 0 counts as
    // failure, as does a negative one.
    if (bindDevice(1, port) <= 0) return -1;
    if (second && bindDevice(2, port2, "Could not map the Device to a Port port #2\n",
                             "Device Number 2 is #: %d\n\n") <= 0)
        return -1;

    // Serial number and firmware are printed for device 1 only.
    char *firmware = printSensorInfo(1);

    std::printf("Reading streaming data (hit s to Stop streaming).\n");
    int passes = 0;
    for (;;) {
        pollDevice(1, "Stabilized Quaternions & Vectors\n");
        if (second) pollDevice(2, "Stabilized Quaternions & Vectors from device 2\n");
        // The keyboard is looked at on every 52nd pass; one key per look.
        if (passes++ > 50) {
            int key = 0;
            // Any other key is read and dropped, and the counter restarts, so the next look comes
            // 52 passes later.
            if (orbk_poll_key(&key) == 1 && (key == 's' || key == 'S')) break;
            passes = 0;
        }
    }

    std::printf("\n");
    std::free(firmware);
    orbk_unmap_device(1);
    if (second) orbk_unmap_device(2);
    return 0;
}
