// Baud-rate changer: writes the code of a new line rate into EEPROM word 44.
// The sensor takes it up after its power has been cycled.
#include "sensorlib/orbk.h"
#include "protocol/orbisk_protocol.h"
#include "tools/toolkit.h"

#include <cstdio>
#include <cstdlib>

using namespace orbktool;

namespace {

int rateCode(int rate)
{
    switch (rate) {
    case 19200: return ORB_BAUD_CODE_19200;
    case 38400: return ORB_BAUD_CODE_38400;
    case 115200: return ORB_BAUD_CODE_115200;
    default: return 0;
    }
}

} // namespace

int main(int argc, char **argv)
{
    lineBuffered();
    std::printf("Orbel Baud Rate Change\n");
    if (argc < 3) {
        std::printf("usage: orbkbaud <oldrate> <newrate> [portNumber]\n");
        std::printf("       port number is optional (defaults to 1)\n");
        return -1;
    }
    int oldRate = number(argv[1]);
    int newRate = number(argv[2]);
    std::printf("From: %d to %d\n", oldRate, newRate);
    // The old rate is the one the sensor runs at now, so only a rate a sensor
    // can run at is worth an open.
    int code = rateCode(newRate);
    if (code == 0 || rateCode(oldRate) == 0) {
        std::printf("Only these rates are supported: 19200, 38400, 115200\n");
        return -1;
    }
    int port = 1;
    if (argc == 4) {
        port = number(argv[3]);
        if (!validPort(port)) {
            usage("usage: orbkbaud <oldrate> <newrate> [portNumber]\n");
            return 1;
        }
    }

    if (openPort(port, oldRate) < 0) return -1;
    if (bindDevice(1, port, "Could not map the Device to a Port\n", nullptr) <= 0) return -1;

    if (printSerial(1) < 0) return -1;
    char *firmware = newFirmwareBuffer();
    printFirmware(1, firmware);

    int16_t word = (int16_t)code;
    int rc = orbk_write_eeprom(1, ORB_ADDR_BAUD, &word);
    std::printf("Set baud rate: %d code: %d\n", newRate, code);
    if (rc < 0) {
        printError(rc);
    } else {
        std::printf("The new baud rate only takes effect\n");
        std::printf("after the sensor power is cycled. (off->on)\n");
    }

    std::printf("\n");
    std::free(firmware);
    orbk_unmap_device(1);
    return 0;
}
